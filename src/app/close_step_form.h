// The main window as a close step sees it from a thread of its own (the switch-back runs there,
// so that the window's thread keeps taking messages): the check boxes as they were when the
// step began, and waits that sleep on the close's budget. Nothing else of the window is used
// there; the rest answers as an empty window would.
#pragma once

#include <map>

#include "app/close_budget.h"
#include "core/form.h"

namespace spotwright {

class CloseStepForm : public Form {
 public:
  explicit CloseStepForm(CloseBudget& budget) : budget_(budget) {}

  // On the window's thread, before the step starts: the boxes as they are now.
  void TakeChecks(const Form& window);

  std::u16string EditText(Edit) const override { return {}; }
  void SetEditText(Edit, std::u16string_view) override {}
  std::u16string AsHeld(Edit, std::u16string_view text) const override {
    return std::u16string(text);
  }
  bool IsChecked(CheckBox box) const override;
  void SetChecked(CheckBox box, bool checked) override { checks_[box] = checked; }
  void SetSpotCountText(std::u16string_view) override {}
  bool IsTimerEnabled(Timer) const override { return false; }
  void EnableTimer(Timer, bool) override {}
  void RequestClose() override {}
  // Sleeps: the window's own thread processes the messages meanwhile.
  void WaitWithMessages(std::uint32_t ms) override;
  void ShowWarning(std::u16string_view) override {}
  std::optional<std::u16string> RunOpenDialog() override { return std::nullopt; }

 private:
  CloseBudget& budget_;
  std::map<CheckBox, bool> checks_;
};

}  // namespace spotwright
