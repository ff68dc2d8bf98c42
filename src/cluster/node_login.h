// Logging in to a DX cluster node, from the first byte it sends to its prompt. The only words of
// the node Spotwright acts on are these: DX Spider's "login: " (sent with no line end),
// AR-Cluster's "Please enter your call:", "password: " when the node asks for one, and the prompt
// line that ends the welcome ("DL1ABC-7 de GB7XYZ  3-Jan-2027 1500Z dxspider >"). A node that
// refuses the call, asks for a password none is set for, or wants the operator registered ends
// the login as failed, with its words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace spotwright {

// The login call an operator gets by default: My Call's callsign proper with the SSID "-7"
// ("DL1ABC-7" for DL1ABC/P), so that the operator's own logger, logged in as the base call,
// stays connected. Nothing when My Call is no callsign.
std::optional<std::string> DefaultLoginCall(std::string_view my_call);

// A login call as the operator may set it: a callsign without "/" and with an optional SSID
// of 1 to 15 ("DL1ABC", "dl1abc-2"), in capitals; nothing for any other text.
std::optional<std::string> LoginCallSetting(std::string_view setting);

// The login call to use: `setting` in capitals when it is a callsign without "/" and with an
// optional SSID of 1 to 15 ("DL1ABC", "DL1ABC-2"), else the default of My Call.
std::optional<std::string> LoginCall(std::string_view setting, std::string_view my_call);

struct NodeCredentials {
  std::string call;      // as LoginCall gives it
  std::string password;  // empty: none
};

class NodeLogin {
 public:
  enum class State { AwaitingCall, CallSent, PasswordSent, LoggedIn, Failed };

  explicit NodeLogin(NodeCredentials credentials) : credentials_(std::move(credentials)) {}

  // A finished line from the node; gives what to send back (with its CR LF), or "".
  std::string Line(std::string_view line);
  // What the node has sent since its last line end (a prompt without a line end); gives what
  // to send back, or "". The same unfinished text may be shown more than once: it is answered
  // once.
  std::string Unfinished(std::string_view text);

  State state() const { return state_; }
  // Why the login failed, in words for the operator (the node's own where it gave any).
  const std::string& failure() const { return failure_; }

 private:
  std::string Answer(std::string_view text, bool finished);
  std::string Fail(std::string reason);

  NodeCredentials credentials_;
  State state_ = State::AwaitingCall;
  std::string failure_;
  std::string answered_;  // the prompt last answered, in lower case
};

}  // namespace spotwright
