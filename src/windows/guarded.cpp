#include "windows/guarded.h"

#include <exception>

namespace spotwright {

bool RunGuarded(const std::function<void()>& handle,
                const std::function<void(const std::string& message_utf8)>& report) noexcept {
  std::string message;
  try {
    handle();
    return true;
  } catch (const std::exception& error) {
    try {
      message = error.what();
    } catch (...) {
      message.clear();
    }
  } catch (...) {
  }
  try {
    report(message.empty() ? std::string(kUnexpectedErrorText) : message);
  } catch (...) {
    // Nothing more can be done from inside a window procedure.
  }
  return false;
}

}  // namespace spotwright
