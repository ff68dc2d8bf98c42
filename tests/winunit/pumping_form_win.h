// A main window reduced to what the logbook automation asks of it: the cbOmnirig box and a
// wait that keeps this thread's windows answering, as the real window's wait does.
#pragma once

#include <windows.h>

#include "core/form.h"
#include "logbook/rig_control.h"

namespace spotwright::wintest {

// Dispatches every queued message of this thread.
inline void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

class PumpingForm : public Form {
 public:
  bool omnirig_checked = true;

  std::u16string EditText(Edit) const override { return {}; }
  void SetEditText(Edit, std::u16string_view) override {}
  std::u16string AsHeld(Edit, std::u16string_view text) const override {
    return std::u16string(text);
  }
  bool IsChecked(CheckBox box) const override {
    return box == CheckBox::Omnirig && omnirig_checked;
  }
  void SetChecked(CheckBox box, bool checked) override {
    if (box == CheckBox::Omnirig) omnirig_checked = checked;
  }
  void SetSpotCountText(std::u16string_view) override {}
  bool IsTimerEnabled(Timer) const override { return false; }
  void EnableTimer(Timer, bool) override {}
  void RequestClose() override {}

  void WaitWithMessages(std::uint32_t ms) override {
    const DWORD start = GetTickCount();
    for (;;) {
      PumpMessages();
      const DWORD elapsed = GetTickCount() - start;
      if (elapsed >= ms) break;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
    }
  }

  void ShowWarning(std::u16string_view) override {}
  std::optional<std::u16string> RunOpenDialog() override { return std::nullopt; }

  // The switch-back as the close gives it the window: the box now, and this form's wait.
  SwitchBackWindow AtClose() {
    return {omnirig_checked, [this](std::uint32_t ms) { WaitWithMessages(ms); }};
  }
};

}  // namespace spotwright::wintest
