/*
 * Turns switch requests into system timer actions by comparing them with the remembered state; a
 * timer not yet switched counts as disabled.
 */
#include "app/form_timers.h"

namespace spotwright {

FormTimers::Action FormTimers::Enable(Timer timer, bool enabled) {
  if (IsEnabled(timer) == enabled) return Action::None;
  enabled_[timer] = enabled;
  return enabled ? Action::Start : Action::Stop;
}

bool FormTimers::IsEnabled(Timer timer) const {
  const auto it = enabled_.find(timer);
  return it != enabled_.end() && it->second;
}

}  // namespace spotwright
