// The game archive built from uygulama/ and compiled into the program's data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kz {

struct ByteView {
  const uint8_t* data;
  size_t size;
};

// The embedded ZIP archive, read in place from the program's memory.
ByteView payload();

}  // namespace kz
