/*
 * Answers a close step from a copy of three check boxes, and sleeps its waits on the close's
 * budget.
 */
#include "app/close_step_form.h"

namespace spotwright {

void CloseStepForm::TakeChecks(const Form& window) {
  for (CheckBox box : {CheckBox::PskReporter, CheckBox::DxSummit, CheckBox::Omnirig}) {
    checks_[box] = window.IsChecked(box);
  }
}

bool CloseStepForm::IsChecked(CheckBox box) const {
  const auto it = checks_.find(box);
  // A box that was not copied reads as unticked.
  return it != checks_.end() && it->second;
}

void CloseStepForm::WaitWithMessages(std::uint32_t ms) {
  budget_.SleepInSwitchBack(CloseBudget::Ms(ms));
}

}  // namespace spotwright
