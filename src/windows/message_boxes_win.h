// The one home of Spotwright's message boxes once its window exists (before that, only the
// entry's fatal box). One box at a time: while a box is up, its own message loop goes on
// delivering timers and answers, and a fault that keeps failing must not pile boxes up behind
// it. Once the Windows session ends no box is shown at all: nothing may hold up its end.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace spotwright {

class MessageBoxes {
 public:
  // The window the boxes belong to; none once it has gone.
  void SetOwner(HWND owner) { owner_ = owner; }

  void Error(std::string_view text_utf8);
  // Over `over` (null: the owner).
  void Warning(std::u16string_view text, HWND over = nullptr);
  // A question with Yes and No over `over` (null: the owner): true for Yes. No when no box may
  // be shown now (one is up, or the session ends).
  bool Ask(std::u16string_view text, HWND over = nullptr);
  // The session ends: from now on every box is left out.
  void Mute() { muted_ = true; }

 private:
  int Show(std::u16string_view text, UINT type, HWND over = nullptr);

  HWND owner_ = nullptr;
  bool open_ = false;
  bool muted_ = false;
};

}  // namespace spotwright
