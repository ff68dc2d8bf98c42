/*
 * Builds a receiver or a heard station from one copied text record. Both builders split the record
 * into fields and give nothing without a usable callsign. A bad grid or time falls back to a
 * default instead of rejecting the record.
 */
#include "core/report_records.h"

#include <string>

#include "core/record.h"
#include "core/station_values.h"
#include "common/utf8.h"

namespace spotwright::psk {
namespace {

// The cast keeps UTF-8 bytes from 0x80 up from turning negative where char is signed, which would
// make them pass for control characters.
bool HasControlCharacter(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

// An id of ABC and a version of 1.2 give "ABC 1.2"; with only one of them there is no stray space.
std::string DecoderSoftware(const std::vector<RecordField>& fields) {
  const std::string id = FindField(fields, "PROGRAMID").value_or("");
  const std::string version = FindField(fields, "PROGRAMVERSION").value_or("");
  const std::string software = (id.empty() || version.empty()) ? id + version : id + " " + version;
  return std::string(CutUtf8(software, kMaxFieldBytes));
}

}  // namespace

std::optional<Receiver> ReceiverFromRecord(std::u16string_view record) {
  const std::vector<RecordField> fields = SplitRecord(record);
  const std::optional<std::string> call = FindField(fields, "STATION_CALLSIGN");
  std::optional<std::string> callsign = call ? NormalizeReceiverName(*call) : std::nullopt;
  if (!callsign) return std::nullopt;

  Receiver receiver;
  receiver.callsign = std::move(*callsign);
  if (const auto grid = FindField(fields, "MY_GRIDSQUARE")) {
    receiver.locator = NormalizeLocator(*grid).value_or("");
  }
  receiver.software = DecoderSoftware(fields);
  return receiver;
}

std::optional<HeardStation> HeardStationFromRecord(std::u16string_view record) {
  const std::vector<RecordField> fields = SplitRecord(record);
  const std::optional<std::string> call = FindField(fields, "CALL");
  std::optional<std::string> callsign = call ? NormalizeCallsign(*call) : std::nullopt;
  const std::optional<std::string> mode = FindField(fields, "MODE");
  // The whole mode is checked before it is cut, so a control character past the cut still rejects
  // the record.
  if (!callsign || !mode || HasControlCharacter(*mode)) return std::nullopt;

  HeardStation station;
  station.callsign = std::move(*callsign);
  station.mode = std::string(CutUtf8(*mode, kMaxFieldBytes));
  if (const auto freq = FindField(fields, "FREQ")) station.frequency_hz = ParseFrequencyHz(*freq);
  if (const auto time = FindField(fields, "TIME"))
    station.heard_at = ParseUnixSeconds(*time).value_or(0);
  return station;
}

}  // namespace spotwright::psk
