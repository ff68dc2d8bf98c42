// Every window procedure of Spotwright runs what handles a message through RunGuarded. An
// exception must never leave a window procedure: it would unwind through the system's code
// between the procedure and the message loop, which ends the program.
#pragma once

#include <functional>
#include <string>

namespace spotwright {

// The text shown for something thrown that carries no text of its own.
inline constexpr char kUnexpectedErrorText[] =
    "Something unexpected went wrong inside Spotwright. It goes on running.";

// Runs `handle`. Whatever it throws is caught there, and its text (UTF-8: a UserError's or
// another exception's own, else kUnexpectedErrorText) goes to `report`; anything `report`
// throws in turn is dropped. True when `handle` ran to its end.
bool RunGuarded(const std::function<void()>& handle,
                const std::function<void(const std::string& message_utf8)>& report) noexcept;

}  // namespace spotwright
