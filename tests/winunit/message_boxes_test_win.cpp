// The one home of boxes with real message boxes: what is asked for while a box is up (from
// the box's own message loop, as a timer or an answer would) is shown after it, each text once.
#include "windows/message_boxes_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box_reader_win.h"

namespace spotwright::wintest {
namespace {

// What the timer asks for while the first box is up; it runs once, inside that box's loop.
struct WhileUp {
  MessageBoxes* boxes = nullptr;
  BoxReader* reader = nullptr;
  bool mute = false;
  bool asked = false;
  bool question_answer = true;
};
WhileUp* g_while_up = nullptr;

void CALLBACK AskWhileUp(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  WhileUp& up = *g_while_up;
  if (up.asked) return;
  up.asked = true;
  up.boxes->Warning(u"Second: the journal cannot be written.");
  up.boxes->Warning(u"First: the settings could not be saved.");  // the one up
  up.boxes->Error("Second: the journal cannot be written.");      // the one waiting
  up.question_answer = up.boxes->Ask(u"Spot it again?");          // needs its answer now
  up.boxes->Error("Third: the library's outcome could not be read.");
  if (up.mute) up.boxes->Mute();
  up.reader->may_press = true;
}

std::vector<std::wstring> BoxesShown(bool mute_while_up, bool* question_answer) {
  MessageBoxes boxes;
  BoxReader reader(/*press_at_once=*/false);
  WhileUp up{&boxes, &reader, mute_while_up};
  g_while_up = &up;
  SetTimer(nullptr, 0, 100, AskWhileUp);
  boxes.Warning(u"First: the settings could not be saved.");
  g_while_up = nullptr;
  EXPECT_TRUE(up.asked) << "the timer did not run while the box was up";
  *question_answer = up.question_answer;
  // A box asked for later, with none up, is shown as ever.
  if (!mute_while_up) boxes.Warning(u"First: the settings could not be saved.");
  return reader.texts();
}

TEST(MessageBoxes, ABoxAskedForWhileAnotherIsUpFollowsItAndEachTextComesOnce) {
  bool answer = true;
  const std::vector<std::wstring> shown = BoxesShown(false, &answer);
  const std::vector<std::wstring> expected = {
      L"First: the settings could not be saved.",
      L"Second: the journal cannot be written.",
      L"Third: the library's outcome could not be read.",
      L"First: the settings could not be saved.",
  };
  EXPECT_EQ(shown, expected);
  EXPECT_FALSE(answer) << "a question asked while a box is up is No";
}

TEST(MessageBoxes, NothingWaitingIsShownOnceTheSessionEnds) {
  bool answer = true;
  const std::vector<std::wstring> shown = BoxesShown(true, &answer);
  const std::vector<std::wstring> expected = {L"First: the settings could not be saved."};
  EXPECT_EQ(shown, expected);
}

}  // namespace
}  // namespace spotwright::wintest
