// One session with a DX cluster node, as a state machine without sockets or clocks of its own:
// the connection tells it what happened (connected, bytes, dropped) and the time, and it says
// what to send, when to connect next, and what became of each spot. So the whole of its
// behaviour is tested natively; the Windows side only moves bytes.
//
// - Connects at once, and after a drop or a failed login again after 30 s, 1, 2 and 4 minutes,
//   then every 4 minutes; a login that reached the prompt starts the pauses over.
// - Logs in (NodeLogin) within 30 s of connecting, or gives the line up as a failed login.
// - Sends one spot command at a time, at most one every 2 s, and waits up to 20 s for its echo
//   or a refusal; no word in 20 s, or the line dropping meanwhile, leaves it "may have arrived",
//   and it is never sent again.
// - A spot waits while the node cannot be reached or the login fails (it surely did not arrive)
//   and goes once a login reaches the prompt, while it is news: 10 minutes from when it first fell
//   due; then it is given up.
// - Sends one CR LF after 5 idle minutes, so that the node keeps the line.
// - Sends a command only once its owner has written ahead that it may leave (Leaving, Cleared);
//   a spot that waits through a drop is surely unsent, and is written ahead again before it goes.
#pragma once

#include <cstdint>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cluster/node_line_reader.h"
#include "cluster/node_login.h"
#include "cluster/node_reply.h"

namespace spotwright {

struct ClusterSpot {
  std::uint64_t id = 0;
  std::string command;  // as DxCommand gives it
  ExpectedEcho echo;
  std::int64_t first_due_ms = 0;  // when it first fell due (earlier for one handed over again)
  bool cleared = false;           // written ahead as leaving: it may be sent
};

struct ClusterVerdict {
  enum class Kind {
    Confirmed,       // the node echoed it: detail is the echo
    Refused,         // detail is the node's refusal
    MayHaveArrived,  // the command left and no word came (or the line dropped)
    Waiting,         // it surely did not arrive yet and waits for the node: detail says why
    GaveUp,          // it surely did not arrive and is no longer news: detail says why
    // Not an outcome: the command is next to go. The owner writes that it may leave from now on
    // (the outbox, ahead) and then says Cleared, and only then it goes.
    Leaving,
  };
  std::uint64_t spot = 0;
  Kind kind = Kind::Waiting;
  std::string detail;
  std::int64_t retry_in_seconds = 0;  // Waiting: until the next try to reach the node
  bool operator==(const ClusterVerdict&) const = default;
};

class ClusterSession {
 public:
  static constexpr std::int64_t kCommandSpacingMs = 2'000;
  static constexpr std::int64_t kEchoWaitMs = 20'000;
  static constexpr std::int64_t kLoginWaitMs = 30'000;
  static constexpr std::int64_t kKeepaliveIdleMs = 5 * 60'000;
  static constexpr std::int64_t kNewsMs = 10 * 60'000;
  // The pauses before the second, third, fourth connection; every later one waits the last.
  static constexpr std::int64_t kReconnectPausesMs[] = {30'000, 60'000, 120'000, 240'000};

  explicit ClusterSession(NodeCredentials credentials) : credentials_(std::move(credentials)) {}

  // When to open a connection (at once at the start); nothing while one is open or opening.
  std::optional<std::int64_t> ConnectAt() const;
  void Connecting();  // a connection is being opened
  void Connected(std::int64_t now);
  // A connection that could not be opened, or that broke or closed; `reason` in plain words.
  void Dropped(std::int64_t now, std::string_view reason);
  void Received(std::string_view bytes, std::int64_t now);
  // Times the waits out (login, echo, news) and sends what is due.
  void Tick(std::int64_t now);
  // The next moment Tick has something to do.
  std::optional<std::int64_t> NextTick() const;

  void Add(ClusterSpot spot, std::int64_t now);
  // The owner has written that spot `id` may leave (after a Leaving verdict): it goes when due.
  void Cleared(std::uint64_t id, std::int64_t now);

  // Bytes to write to the node now.
  std::string TakeOutgoing();
  std::vector<ClusterVerdict> TakeVerdicts();
  // The connection should be closed (a failed or timed-out login); Dropped follows.
  bool WantsClose() const { return wants_close_; }
  // "bye" for the close, when logged in.
  std::string Bye() const;

  bool LoggedIn() const { return link_ == Link::LoggedIn; }
  // The spots that surely did not arrive yet: what the close keeps for the next start.
  std::vector<std::uint64_t> Unsent() const;

 private:
  enum class Link { Down, Opening, LoggingIn, LoggedIn };
  struct OutCommand {
    ClusterSpot spot;
    std::int64_t sent_ms = 0;
  };

  void Line(std::string_view line, std::int64_t now);
  void Send(std::string text, std::int64_t now);
  void SendDue(std::int64_t now);
  void Verdict(std::uint64_t spot, ClusterVerdict::Kind kind, std::string detail,
               std::int64_t retry_in_seconds = 0);
  void LoginMoved(std::int64_t now);

  NodeCredentials credentials_;
  Link link_ = Link::Down;
  std::optional<NodeLogin> login_;
  NodeLineReader reader_;
  std::int64_t connect_at_ = 0;
  int failures_ = 0;  // connections in a row that did not reach the prompt
  std::int64_t connected_ms_ = 0;
  std::int64_t last_sent_ms_ = 0;
  std::optional<std::int64_t> last_command_ms_;
  bool wants_close_ = false;
  std::string close_reason_;  // why the session wants the line closed
  std::string last_failure_;  // why the last connection did not serve, for the spots waiting
  std::vector<ClusterSpot> waiting_;  // in order; a few at most
  bool asked_ = false;  // the first waiting spot was told Leaving and is not cleared yet
  std::optional<OutCommand> out_;
  std::string outgoing_;
  std::vector<ClusterVerdict> verdicts_;
};

}  // namespace spotwright
