// Errors travel as values: success, or one message text ready to show behind a caller's prefix.
#pragma once

#include <string>
#include <utility>

namespace kz {

class [[nodiscard]] Error {
 public:
  Error() = default;
  static Error fail(std::string text) {
    Error e;
    e.failed_ = true;
    e.text_ = std::move(text);
    return e;
  }

  bool ok() const { return !failed_; }
  // True when this is a failure, so `if (auto err = f()) ...` reads naturally.
  explicit operator bool() const { return failed_; }
  const std::string& text() const { return text_; }

 private:
  bool failed_ = false;
  std::string text_;
};

}  // namespace kz
