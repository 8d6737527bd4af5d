// Message box styles and answers, with the values Windows gives them, for the code that decides
// which box to show and also builds on Linux for its tests.
#pragma once

namespace kz {

inline constexpr unsigned mbYesNo = 4;
inline constexpr unsigned mbIconErr = 16;
inline constexpr unsigned mbIconQ = 32;
inline constexpr unsigned mbIconWarn = 48;
inline constexpr unsigned mbIconInfo = 64;
inline constexpr unsigned mbDefButton2 = 0x100;
inline constexpr int idYes = 6;

}  // namespace kz
