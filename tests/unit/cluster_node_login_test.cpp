/*
 * Covers how the session signs on to a node. DefaultLoginCall and LoginCall choose the name to log
 * in with, and NodeLogin then follows the dialogue: finished lines go in through Line, text still
 * without a line end through Unfinished, and both return the bytes to send back, empty when
 * nothing is due. The dialogue ends as LoggedIn or Failed, with the reason in failure(), or stays
 * in AwaitingCall while the node has not asked for a call.
 */
#include "cluster/node_login.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spotwright {
namespace {

using State = NodeLogin::State;

TEST(NodeLoginTest, TheLoginCallIsTheBaseCallWithSsid7AndNeverHoldsASlash) {
  EXPECT_EQ(DefaultLoginCall("DL1ABC"), "DL1ABC-7");
  EXPECT_EQ(DefaultLoginCall("dl1abc/p"), "DL1ABC-7");
  EXPECT_EQ(DefaultLoginCall("F/G0ABC"), "G0ABC-7");
  EXPECT_EQ(DefaultLoginCall("TEST"), std::nullopt);
  // An empty entry falls back to the default made from the station's own call, while a valid entry
  // is kept with its own SSID or with none.
  EXPECT_EQ(LoginCall("", "DL1ABC"), "DL1ABC-7");
  EXPECT_EQ(LoginCall(" dl1abc-2 ", "DL1ABC"), "DL1ABC-2");
  EXPECT_EQ(LoginCall("DL1ABC", "DL1ABC"), "DL1ABC");
  EXPECT_EQ(LoginCall("DL1ABC-15", "DL1ABC"), "DL1ABC-15");
  // Refused are a slash, an SSID outside 1 to 15, an empty SSID, a missing or unreal call, and
  // text after the call. The second argument is a different station, so the result G0XYZ-7 can
  // only come from the fallback.
  for (const char* refused : {"DL1ABC/P", "DL1ABC/P-7", "DL1ABC-16", "DL1ABC-0", "DL1ABC-", "-7",
                              "TEST-7", "DL1ABC-7 x"}) {
    EXPECT_EQ(LoginCall(refused, "G0XYZ/M"), "G0XYZ-7") << refused;
  }
}

// One step of a dialogue: what the node sends (a finished line, or an unfinished text) and what
// the login answers.
struct Step {
  bool finished;
  std::string node;
  std::string answer;
};

struct Dialogue {
  const char* name;
  std::string password;
  std::vector<Step> steps;
  State end;
  std::string failure;
};

TEST(NodeLoginTest, FollowsTheNodesPromptsToItsPromptLine) {
  // A prompt can be seen twice, first unfinished and then again as a finished line, so the repeat
  // must not count as a new question. With a wrong password, the finished "password: " is only the
  // end of the prompt already answered; the fresh one after it is the refusal. In the last
  // dialogue a prompt line that names our call does not count as a login, because no call has been
  // sent yet.
  const std::vector<Dialogue> dialogues = {
      {"DX Spider",
       "",
       {{true, "Welcome to GB7XYZ", ""},
        {false, "login: ", "DL1ABC-7\r\n"},
        {false, "login: ", ""},  // the same unfinished prompt shown again is answered once
        {true, "login: ", ""},   // and so is its line end
        {true, "Hello Op, this is GB7XYZ in London", ""},
        {true, "DL1ABC-7 de GB7XYZ  3-Jan-2027 1500Z dxspider >", ""}},
       State::LoggedIn,
       ""},
      {"AR-Cluster with a password",
       "secret",
       {{true, "Please enter your call:", "DL1ABC-7\r\n"},
        {false, "password: ", "secret\r\n"},
        {true, "password: ", ""},
        {false, "DL1ABC-7 de K1TTT-2 03-Jan 1500Z >", ""}},
       State::LoggedIn,
       ""},
      {"a password asked for and none set",
       "",
       {{false, "login: ", "DL1ABC-7\r\n"}, {false, "password: ", ""}},
       State::Failed,
       "the node asks for a password, and none is set"},
      {"a wrong password",
       "wrong",
       {{false, "login: ", "DL1ABC-7\r\n"},
        {false, "password: ", "wrong\r\n"},
        {true, "password: ", ""},
        {false, "password: ", ""}},
       State::Failed,
       "the node refused the password"},
      {"an invalid call",
       "",
       {{false, "login: ", "DL1ABC-7\r\n"}, {true, "Sorry DL1ABC-7 is an invalid callsign", ""}},
       State::Failed,
       "the node said: Sorry DL1ABC-7 is an invalid callsign"},
      {"not registered",
       "",
       {{false, "login: ", "DL1ABC-7\r\n"}, {true, "Sorry, you need to be registered", ""}},
       State::Failed,
       "the node said: Sorry, you need to be registered"},
      {"nothing is answered before the node asks",
       "",
       {{true, "DL1ABC-7 de GB7XYZ >", ""}, {true, "password: ", ""}},
       State::AwaitingCall,
       ""},
  };
  for (const Dialogue& d : dialogues) {
    // The login keeps its state between steps, so each dialogue starts with a new one.
    NodeLogin login({"DL1ABC-7", d.password});
    for (const Step& step : d.steps) {
      const std::string answer =
          step.finished ? login.Line(step.node) : login.Unfinished(step.node);
      EXPECT_EQ(answer, step.answer) << d.name << ": " << step.node;
    }
    // The end state is checked apart from the answers, since a failed login and a finished one
    // both answer with nothing.
    EXPECT_EQ(login.state(), d.end) << d.name;
    EXPECT_EQ(login.failure(), d.failure) << d.name;
  }
}

}  // namespace
}  // namespace spotwright
