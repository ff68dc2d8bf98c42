// The one home of Spotwright's message boxes once its window exists (before that, only the
// entry's fatal box). One box at a time: while a box is up, its own message loop goes on
// delivering timers and answers, and a fault that keeps failing must not pile boxes up behind
// it. An error or warning asked for meanwhile waits and is shown once that box has closed,
// unless the same text is up or waiting already (a few at most wait; see kMostWaiting). Once
// the Windows session ends no box is shown at all: nothing may hold up its end.
#pragma once

#include <windows.h>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace spotwright {

class MessageBoxes {
 public:
  // The window the boxes belong to; none once it has gone.
  void SetOwner(HWND owner) { owner_ = owner; }

  // Errors and warnings asked for while a box is up that may wait for it: a fault that keeps
  // failing with ever other texts shows no more than these after it.
  static constexpr std::size_t kMostWaiting = 8;

  void Error(std::string_view text_utf8);
  // Over `over` (null: the owner).
  void Warning(std::u16string_view text, HWND over = nullptr);
  // A question with Yes and No over `over` (null: the owner): true for Yes. No when no box may
  // be shown now (one is up, or the session ends).
  bool Ask(std::u16string_view text, HWND over = nullptr);
  // The session ends: from now on every box is left out, also those waiting.
  void Mute() {
    muted_ = true;
    waiting_.clear();
  }

 private:
  struct Box {
    std::u16string text;
    UINT type;
    HWND over;
  };

  int Show(std::u16string_view text, UINT type, HWND over = nullptr);
  // Shows the box now, over `over` or else the owner when either is still there.
  int ShowNow(const Box& box);
  // Keeps an error or warning for when the box that is up has closed.
  void Wait(std::u16string_view text, UINT type, HWND over);

  HWND owner_ = nullptr;
  std::u16string open_text_;  // the box up now
  bool open_ = false;
  bool muted_ = false;
  std::deque<Box> waiting_;
};

}  // namespace spotwright
