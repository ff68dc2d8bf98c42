// An error whose message is meant for the operator. Handlers throw it; the window's dispatch
// catches it once and shows its text in the error box, skipping the rest of the handler.
#pragma once

#include <stdexcept>
#include <string>

namespace spotwright {

class UserError : public std::runtime_error {
 public:
  // `message_utf8` is the text the error box shows, UTF-8 encoded.
  explicit UserError(const std::string& message_utf8) : std::runtime_error(message_utf8) {}
};

}  // namespace spotwright
