/*
 * Walks the login from the node's first question to its command prompt, and works out the call to
 * log in with. Line and Unfinished both go to Answer, which compares trimmed lower-case text with
 * a few known phrases, moves state_ and returns the text to send, if any. The caller must look at
 * state() after each call, since success and failure both return an empty string.
 */
#include "cluster/node_login.h"

#include <algorithm>

#include "cluster/node_text.h"
#include "common/callsign.h"

namespace spotwright {

namespace {

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lowered;
}

// The casts to unsigned matter: where char is signed, bytes from 128 up are negative and would be
// stripped as blanks.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool IsLoginPrompt(std::string_view lowered) {
  return EndsWith(lowered, "login:") || lowered.find("enter your call") != std::string_view::npos;
}

bool IsPrompt(std::string_view lowered) {
  return EndsWith(lowered, ">") && lowered.find(" de ") != std::string_view::npos;
}

}  // namespace

std::optional<std::string> DefaultLoginCall(std::string_view my_call) {
  const auto base = BaseCallsign(my_call);
  if (!base) return std::nullopt;
  return *base + "-7";
}

std::optional<std::string> LoginCall(std::string_view setting, std::string_view my_call) {
  if (auto call = LoginCallSetting(setting)) return call;
  return DefaultLoginCall(my_call);
}

// Example: "dl1abc-2" splits at the dash into "dl1abc" and "2", and the suffix is put back after
// the callsign is normalized. "-0", "-07" and "-16" make the whole setting unusable, and LoginCall
// then falls back to the default.
std::optional<std::string> LoginCallSetting(std::string_view setting) {
  const std::string_view text = Trimmed(setting);
  const std::size_t dash = text.find('-');
  const std::string_view call = text.substr(0, dash);
  bool usable = !call.empty() && call.find('/') == std::string_view::npos;
  if (usable && dash != std::string_view::npos) {
    const std::string_view ssid = text.substr(dash + 1);
    usable = (ssid.size() == 1 && ssid[0] >= '1' && ssid[0] <= '9') ||
             (ssid.size() == 2 && ssid[0] == '1' && ssid[1] >= '0' && ssid[1] <= '5');
  }
  const auto normalized = usable ? NormalizeCallsign(call) : std::nullopt;
  if (!normalized) return std::nullopt;
  return *normalized + std::string(dash == std::string_view::npos ? "" : text.substr(dash));
}

std::string NodeLogin::Line(std::string_view line) { return Answer(line, true); }

std::string NodeLogin::Unfinished(std::string_view text) { return Answer(text, false); }

std::string NodeLogin::Fail(std::string reason) {
  state_ = State::Failed;
  failure_ = std::move(reason);
  return {};
}

std::string NodeLogin::Answer(std::string_view text, bool finished) {
  const std::string lowered = Lowered(Trimmed(text));
  if (lowered.empty()) return {};
  // A prompt answered while it had no line end comes again, unfinished or with its line end.
  if (!answered_.empty() && lowered == answered_) {
    // The line end closes the prompt, so the same words seen after that count as a new prompt.
    // That is how a second "password:" gets past this test and fails the login below.
    if (finished) answered_.clear();
    return {};
  }
  answered_.clear();
  switch (state_) {
    case State::AwaitingCall:
      if (!IsLoginPrompt(lowered)) return {};
      state_ = State::CallSent;
      answered_ = lowered;
      return credentials_.call + "\r\n";
    case State::CallSent:
    case State::PasswordSent:
      // Tested in both states, because a node may show its prompt without asking for a password.
      if (IsPrompt(lowered)) {
        state_ = State::LoggedIn;
        return {};
      }
      if (EndsWith(lowered, "password:")) {
        if (state_ == State::PasswordSent) return Fail("the node refused the password");
        if (credentials_.password.empty()) {
          return Fail("the node asks for a password, and none is set");
        }
        state_ = State::PasswordSent;
        answered_ = lowered;
        return credentials_.password + "\r\n";
      }
      // Refusals are looked for in finished lines only, as part of a line could give the operator
      // the node's words cut short.
      if (finished && (lowered.find("invalid callsign") != std::string::npos ||
                       lowered.find("need to be registered") != std::string::npos ||
                       lowered.find("not allowed") != std::string::npos ||
                       lowered.find("incorrect") != std::string::npos)) {
        return Fail("the node said: " + PlainNodeText(text));
      }
      return {};
    case State::LoggedIn:
    case State::Failed: return {};
  }
  return {};
}

}  // namespace spotwright
