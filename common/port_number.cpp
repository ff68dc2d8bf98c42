/*
 * Checks and converts port text of either character width through one template, so both overloads
 * accept exactly the same strings.
 */
#include "common/port_number.h"

namespace spotwright {

namespace {

template <typename Char>
std::optional<std::uint16_t> ParseDecimalPort(std::basic_string_view<Char> text) {
  // Five digits reach at most 99999, so the 32-bit sum cannot overflow before the range check.
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::uint32_t port = 0;
  for (const Char c : text) {
    if (c < Char('0') || c > Char('9')) return std::nullopt;
    port = port * 10 + static_cast<std::uint32_t>(c - Char('0'));
  }
  if (port == 0 || port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

}  // namespace

std::optional<std::uint16_t> ParsePort(std::u16string_view text) { return ParseDecimalPort(text); }

std::optional<std::uint16_t> ParsePort(std::string_view text) { return ParseDecimalPort(text); }

}  // namespace spotwright
