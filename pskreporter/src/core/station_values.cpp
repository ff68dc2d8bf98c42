/*
 * Turns a caller's text or flags into values a report can carry, or into nullopt when they do not
 * fit. Each function stands alone and keeps no state, so they can run in any order. Letters and
 * digits are tested by ASCII ranges, so the process locale cannot change what is accepted.
 */
#include "core/station_values.h"

namespace spotwright::psk {
namespace {

constexpr std::uint64_t kMaxFrequencyHz = 1'000'000'000'000;  // 1 THz: above any band
constexpr std::uint32_t kSourceMask = 0x07;
constexpr std::uint32_t kTestFlag = 0x80;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool LetterUpTo(char c, char last) { return Upper(c) >= 'A' && Upper(c) <= last && IsLetter(c); }

}  // namespace

std::optional<std::string> NormalizeReceiverName(std::string_view text) {
  if (text.empty() || text.size() > 32) return std::nullopt;
  std::string name;
  for (const char c : text) {
    // A byte above 0x7F is refused whether char is signed (it is negative) or unsigned (it is
    // above '~').
    if (c < '!' || c > '~') return std::nullopt;
    name += Upper(c);
  }
  return name;
}

std::optional<std::string> NormalizeLocator(std::string_view text) {
  const std::size_t size = text.size();
  if (size != 4 && size != 6 && size != 8 && size != 10) return std::nullopt;
  if (!LetterUpTo(text[0], 'R') || !LetterUpTo(text[1], 'R')) return std::nullopt;
  if (!IsDigit(text[2]) || !IsDigit(text[3])) return std::nullopt;
  if (size >= 6 && (!LetterUpTo(text[4], 'X') || !LetterUpTo(text[5], 'X'))) return std::nullopt;
  if (size >= 8 && (!IsDigit(text[6]) || !IsDigit(text[7]))) return std::nullopt;
  if (size >= 10 && (!LetterUpTo(text[8], 'X') || !LetterUpTo(text[9], 'X'))) return std::nullopt;
  std::string locator(text);
  locator[0] = Upper(locator[0]);
  locator[1] = Upper(locator[1]);
  for (std::size_t i = 4; i < size; ++i) locator[i] = Lower(locator[i]);
  return locator;
}

std::optional<std::uint64_t> ParseFrequencyHz(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() || (point != std::string_view::npos && fraction.empty())) return std::nullopt;
  std::uint64_t hz = 0;
  for (const char c : whole) {
    if (!IsDigit(c)) return std::nullopt;
    hz = hz * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit: hz was at most 10^12 before, so one more digit makes about 10^13
    // and even a very long text cannot overflow 64 bits.
    if (hz > kMaxFrequencyHz) return std::nullopt;
  }
  for (const char c : fraction) {
    if (!IsDigit(c)) return std::nullopt;
  }
  // The first fraction digit decides: 0.5 becomes 1 Hz and passes, 0.4 becomes 0 and is refused.
  // The limit is tested again below because 1000000000000.5 rounds to one above it.
  if (!fraction.empty() && fraction[0] >= '5') ++hz;
  if (hz == 0 || hz > kMaxFrequencyHz) return std::nullopt;
  return hz;
}

std::optional<std::uint32_t> ParseUnixSeconds(std::string_view text) {
  // Ten digits fit in 64 bits, so one range test at the end is enough; leading zeros count towards
  // the ten.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t seconds = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    seconds = seconds * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (seconds == 0 || seconds > 0xFFFF'FFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(seconds);
}

std::optional<std::uint8_t> InformationSourceFromFlags(std::uint32_t flags) {
  // The mask keeps three bits, so 4 to 7 are refused; 0x43 gives 3 and 0x83 stays 0x83.
  const std::uint32_t source = flags & kSourceMask;
  if (source < 1 || source > 3) return std::nullopt;
  return static_cast<std::uint8_t>(source | (flags & kTestFlag));
}

}  // namespace spotwright::psk
