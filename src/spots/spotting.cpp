#include "spots/spotting.h"

#include "core/text.h"
#include "spots/left_over_spots.h"
#include "spots/spot_dispatcher.h"

namespace spotwright {

void Spotting::SendFromForm() {
  try {
    SendSpot(route_);
  } catch (...) {
    Tell();  // the mark tells of the frequency the spot waits for
    throw;
  }
  Tell();
}

void Spotting::CallsignChanged(std::int64_t now_ms) {
  ArmSpotTimer(route_.form, schedule_, now_ms);
  Tell();
}

void Spotting::Tick(std::int64_t now_ms) {
  try {
    SpotTick(route_.form, schedule_, now_ms, [this] { return SendSpot(route_); });
  } catch (...) {
    Tell();  // the mark tells of the frequency the spot waits for
    throw;
  }
  Tell();
}

void Spotting::SpotNow(std::int64_t now_ms) {
  if (!schedule_.Waiting()) return;
  schedule_.SpotNow(now_ms);
  Tick(now_ms);
}

bool Spotting::DontSpot() {
  if (!spotwright::DontSpot(route_.form, schedule_, route_.ledger)) return false;
  route_.checks.FrequencyRead();  // no spot waits for a frequency any more
  Tell();
  return true;
}

std::optional<WaitingSpot> Spotting::WaitingAt(std::int64_t now_ms) const {
  if (!schedule_.Waiting()) return std::nullopt;
  const Form& form = route_.form;
  const bool psk = form.IsChecked(CheckBox::PskReporter);
  const bool dx = form.IsChecked(CheckBox::DxSummit);
  const std::u16string to = psk && dx ? u"PSK Reporter and DX Summit"
                            : psk     ? u"PSK Reporter"
                            : dx      ? u"DX Summit"
                                      : u"no destination (none is ticked)";
  const std::u16string station = Trim(form.EditText(Edit::Callsign));
  const std::u16string frequency = Trim(form.EditText(Edit::Freq));
  WaitingSpot waiting;
  waiting.seconds = schedule_.SecondsLeft(now_ms);
  waiting.line = waiting.seconds ? u"Spot in " + Ascii(std::to_string(*waiting.seconds)) + u" s: "
                                 : std::u16string(u"A spot waits for a frequency on a band: ");
  waiting.line += (station.empty() ? u"(no callsign)" : station) + u" on " +
                  (frequency.empty() ? u"(no frequency)" : frequency + u" MHz") + u" to " + to +
                  u". Spot now: Ctrl+Enter; Don't spot: Esc (both also in the window menu).";
  return waiting;
}

void Spotting::SpotAgain(const Spot& spot, Destination destination) {
  spotwright::SpotAgain(spot, destination, route_);
  Tell();
}

void Spotting::HandOverLeftOvers(std::int64_t now, std::u16string_view my_call) {
  spotwright::HandOverLeftOvers(route_.outbox.Load(), now, route_, my_call);
  Tell();
}

void Spotting::Tell() const {
  if (listener_) listener_();
}

}  // namespace spotwright
