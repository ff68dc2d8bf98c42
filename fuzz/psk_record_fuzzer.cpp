// The PSK Reporter library's record parsing fed arbitrary UTF-16: the input's bytes are the
// units (in the machine's byte order), with no terminator of their own.
//
// - The parsers over a string view must stay inside it: the view is the whole of an allocation
//   of exactly its size, so the address sanitizer catches a read one unit beyond.
// - CopyRecord and CopyArgument read caller memory through a bare pointer: they get the units
//   followed by the two NULs a caller must supply, again at the very end of an allocation, and
//   every unit they read is counted: they must stop at the closing NUL (or at their bound).
// - Whatever the text, what comes out must be fit to send: callsigns and locators in their
//   forms (a receiver's name: printable ASCII without blanks), texts valid UTF-8 of at most 254
//   bytes, modes without control characters.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "core/report_records.h"
#include "core/station.h"
#include "fuzz_check.h"

namespace {

using spotwright::fuzz::Require;
namespace psk = spotwright::psk;

// A caller's character that counts how far into the caller's memory the copy reads.
struct CountedUnit {
  char16_t value;
  std::size_t index;
  std::size_t* furthest_read;  // one past the highest index read
  explicit operator char16_t() const {
    *furthest_read = std::max(*furthest_read, index + 1);
    return value;
  }
};

// Caller memory holding exactly `units`: nothing readable lies beyond it.
std::unique_ptr<char16_t[]> ExactCopy(std::u16string_view units) {
  auto buffer = std::make_unique<char16_t[]>(units.size());
  std::copy(units.begin(), units.end(), buffer.get());
  return buffer;
}

std::unique_ptr<CountedUnit[]> CountedCopy(std::u16string_view units, std::size_t* furthest_read) {
  auto buffer = std::make_unique<CountedUnit[]>(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) buffer[i] = {units[i], i, furthest_read};
  return buffer;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
      length = 1, code = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

bool IsSendableText(std::string_view text) {
  return text.size() <= psk::kMaxFieldBytes && IsValidUtf8(text);
}

bool IsCallsign(std::string_view call) {
  if (call.size() < 3 || call.size() > 32) return false;
  const bool allowed = std::all_of(call.begin(), call.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/';
  });
  const bool letter =
      std::any_of(call.begin(), call.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  const bool digit =
      std::any_of(call.begin(), call.end(), [](char c) { return c >= '0' && c <= '9'; });
  return allowed && letter && digit;
}

// What the network takes as a receiver's name: 1 to 32 printable ASCII characters, no blank, no
// lower-case letter (names go out in upper case).
bool IsReceiverName(std::string_view name) {
  return !name.empty() && name.size() <= 32 && std::all_of(name.begin(), name.end(), [](char c) {
    return c > ' ' && c <= '~' && !(c >= 'a' && c <= 'z');
  });
}

// "AR09ax09ax": field letters, square digits, subsquare letters in lower case, and so on.
bool IsLocator(std::string_view locator) {
  static constexpr std::string_view kFirst = "AR", kDigit = "09", kSmall = "ax";
  const std::string_view ranges[] = {kFirst, kFirst, kDigit, kDigit, kSmall,
                                     kSmall, kDigit, kDigit, kSmall, kSmall};
  if (locator.size() != 4 && locator.size() != 6 && locator.size() != 8 && locator.size() != 10)
    return false;
  for (std::size_t i = 0; i < locator.size(); ++i) {
    if (locator[i] < ranges[i][0] || locator[i] > ranges[i][1]) return false;
  }
  return true;
}

bool HasControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

void CheckFields(const std::vector<psk::RecordField>& fields) {
  for (const psk::RecordField& field : fields) {
    Require(!field.name.empty() && !field.value.empty(), "a field has a name and a value");
    Require(IsValidUtf8(field.name) && IsValidUtf8(field.value), "field texts are valid UTF-8");
    Require(
        field.name.find('\0') == std::string::npos && field.value.find('\0') == std::string::npos,
        "no field text holds a NUL");
  }
}

void CheckStations(std::u16string_view record) {
  if (const std::optional<psk::Receiver> receiver = psk::ReceiverFromRecord(record)) {
    Require(IsReceiverName(receiver->callsign),
            "the receiver's name is printable ASCII without blanks");
    Require(receiver->locator.empty() || IsLocator(receiver->locator),
            "the locator is empty or a locator");
    Require(IsSendableText(receiver->software), "the decoder software is sendable");
  }
  if (const std::optional<psk::HeardStation> station = psk::HeardStationFromRecord(record)) {
    Require(IsCallsign(station->callsign), "the heard callsign is a callsign");
    Require(!station->mode.empty() && IsSendableText(station->mode), "the mode is sendable");
    Require(!HasControlByte(station->mode), "the mode has no control characters");
    Require(!station->frequency_hz ||
                (*station->frequency_hz >= 1 && *station->frequency_hz <= 1'000'000'000'000),
            "a frequency lies between 1 Hz and 1 THz");
  }
}

bool StartsWith(const std::vector<psk::RecordField>& whole,
                const std::vector<psk::RecordField>& part) {
  if (part.size() > whole.size()) return false;
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (whole[i].name != part[i].name || whole[i].value != part[i].value) return false;
  }
  return true;
}

// Where a record handed over as `units` closes: one past its closing NUL, or nothing when no
// closing NUL lies within the bound.
std::optional<std::size_t> RecordEnd(std::u16string_view units) {
  const std::u16string_view bounded = units.substr(0, psk::kMaxRecordUnits);
  if (!bounded.empty() && bounded[0] == 0) return 1;
  const std::size_t pair = bounded.find(std::u16string_view(u"\0\0", 2));
  if (pair == std::u16string_view::npos) return std::nullopt;
  return pair + 2;
}

void CheckCopyRecord(std::u16string_view terminated) {
  std::size_t furthest_read = 0;
  const auto counted = CountedCopy(terminated, &furthest_read);
  const std::optional<std::u16string> copy = psk::CopyRecord(counted.get());
  const std::optional<std::size_t> end = RecordEnd(terminated);
  Require(copy.has_value() == end.has_value(),
          "a record is taken exactly when it closes within the bound");
  if (copy) {
    Require(*copy == terminated.substr(0, *end), "the copy is the record up to its closing NUL");
    Require(furthest_read == *end, "the copy reads nothing past the closing NUL");
  } else {
    Require(furthest_read == psk::kMaxRecordUnits,
            "a record without end is read up to the bound only");
  }

  // The same through plain char16_t memory, which the sanitizer watches.
  const auto exact = ExactCopy(terminated);
  Require(psk::CopyRecord(exact.get()) == copy, "the copy does not depend on the character type");
}

void CheckCopyArgument(std::u16string_view units) {
  std::u16string terminated(units);
  terminated += u'\0';
  std::size_t furthest_read = 0;
  const auto counted = CountedCopy(terminated, &furthest_read);
  const std::optional<std::u16string> copy = psk::CopyArgument(counted.get());
  const std::size_t nul = terminated.find(u'\0');
  if (nul < psk::kMaxArgumentUnits) {
    Require(copy == terminated.substr(0, nul), "the argument is the text before its NUL");
    Require(furthest_read == nul + 1, "the argument is read up to its NUL only");
  } else {
    Require(!copy, "an argument without a NUL within the bound is refused");
    Require(furthest_read == psk::kMaxArgumentUnits,
            "an argument without end is read up to the bound only");
  }
  const auto exact = ExactCopy(terminated);
  Require(psk::CopyArgument(exact.get()) == copy,
          "the argument does not depend on the character type");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string units(size / 2, u'\0');
  std::memcpy(units.data(), data, units.size() * 2);

  // The parsers over a view of exactly the input, without any terminator.
  const auto bare = ExactCopy(units);
  const std::u16string_view view(bare.get(), units.size());
  const std::vector<psk::RecordField> unterminated_fields = psk::SplitRecord(view);
  CheckFields(unterminated_fields);
  CheckStations(view);

  // As a caller hands a record over: the units and the record's closing NULs.
  std::u16string terminated = units;
  terminated += std::u16string(2, u'\0');
  CheckCopyRecord(terminated);
  const std::vector<psk::RecordField> terminated_fields = psk::SplitRecord(terminated);
  Require(StartsWith(terminated_fields, unterminated_fields),
          "closing a record only adds fields after those it had");
  if (const std::optional<std::u16string> copy = psk::CopyRecord(terminated.c_str())) {
    const std::vector<psk::RecordField> copied_fields = psk::SplitRecord(*copy);
    Require(copied_fields.size() == terminated_fields.size() &&
                StartsWith(copied_fields, terminated_fields),
            "the copy holds every field of the record");
    CheckStations(*copy);
  }

  CheckCopyArgument(units);

  // The input repeated past the copies' bounds, so the bounds are met at every input.
  if (!units.empty()) {
    std::u16string stretched;
    while (stretched.size() <= psk::kMaxRecordUnits) stretched += units;
    CheckCopyRecord(stretched + std::u16string(2, u'\0'));
    CheckCopyArgument(stretched.substr(0, psk::kMaxArgumentUnits + 1));
  }
  return 0;
}
