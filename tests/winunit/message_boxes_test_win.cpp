// The one home of boxes with real message boxes: what is asked for while a box is up (from
// the box's own message loop, as a timer or an answer would) is shown after it, each text once.
#include "windows/message_boxes_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace spotwright::wintest {
namespace {

// Watches on a thread of its own for this process's boxes titled "Spotwright", writes down the
// text of each and presses its first button, once `may_press` is set.
class BoxReader {
 public:
  BoxReader() : thread_([this] { Run(); }) {}
  ~BoxReader() {
    stop_ = true;
    thread_.join();
  }
  BoxReader(const BoxReader&) = delete;
  BoxReader& operator=(const BoxReader&) = delete;

  std::vector<std::wstring> texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
  }

  std::atomic<bool> may_press{false};

 private:
  static BOOL CALLBACK CollectText(HWND control, LPARAM into) {
    wchar_t class_name[16] = {};
    GetClassNameW(control, class_name, 16);
    wchar_t text[512] = {};
    if (lstrcmpiW(class_name, L"Static") == 0 && GetWindowTextW(control, text, 512) > 0) {
      *reinterpret_cast<std::wstring*>(into) += text;
    }
    return TRUE;
  }

  void Run() {
    while (!stop_) {
      HWND box = FindWindowW(L"#32770", L"Spotwright");
      DWORD process = 0;
      if (box != nullptr) GetWindowThreadProcessId(box, &process);
      if (box != nullptr && process == GetCurrentProcessId() && IsWindowVisible(box)) {
        std::wstring text;
        EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&text));
        {
          std::lock_guard<std::mutex> lock(mutex_);
          texts_.push_back(text);
        }
        while (!may_press && !stop_) Sleep(20);
        // The first button: OK, or Yes of a question.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        PostMessageW(box, WM_COMMAND, IDYES, 0);
        while (IsWindow(box) && !stop_) Sleep(20);
      }
      Sleep(20);
    }
  }

  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::wstring> texts_;
  std::thread thread_;
};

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
  BoxReader reader;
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
