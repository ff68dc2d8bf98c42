// The text records the program hands over: name/value fields, each followed by one NUL, the whole
// ending in one more NUL. A C caller gives us a bare pointer, so every scan here is bounded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spotwright::psk {

// A record longer than this (in UTF-16 units, NULs included) is rejected unread beyond the bound.
inline constexpr std::size_t kMaxRecordUnits = 4096;
// Same for a plain NUL-terminated argument such as the host name.
inline constexpr std::size_t kMaxArgumentUnits = 1024;

// Copies a record out of caller memory, up to and including its closing NUL (the first NUL that
// starts the text or follows another NUL), so the copy's length is the record's length. Reading stops
// there and never goes further. A null pointer gives an empty copy (no record). Without a closing NUL
// within kMaxRecordUnits units the record is rejected. `Unit` is the caller's 16-bit character type
// (wchar_t on Windows), copied unit by unit.
template <typename Unit>
std::optional<std::u16string> CopyRecord(const Unit* record) {
  std::u16string copy;
  if (record == nullptr) return copy;
  for (std::size_t i = 0; i < kMaxRecordUnits; ++i) {
    const char16_t unit = static_cast<char16_t>(record[i]);
    copy += unit;
    if (unit == 0 && (i == 0 || copy[i - 1] == 0)) return copy;
  }
  return std::nullopt;
}

// Copies a NUL-terminated argument (without its NUL). Null gives an empty text; no NUL within
// kMaxArgumentUnits units rejects it.
template <typename Unit>
std::optional<std::u16string> CopyArgument(const Unit* text) {
  std::u16string copy;
  if (text == nullptr) return copy;
  for (std::size_t i = 0; i < kMaxArgumentUnits; ++i) {
    const char16_t unit = static_cast<char16_t>(text[i]);
    if (unit == 0) return copy;
    copy += unit;
  }
  return std::nullopt;
}

struct RecordField {
  std::string name;   // upper case ASCII as the program writes it; compared case-insensitively
  std::string value;  // UTF-8, never empty
};

// Splits a copied record into fields. A double NUL closes the record, so an empty value ends it:
// the name before it is dropped, and anything after it is not part of the record. Text after the
// closing NUL, or a record without one, is ignored the same way.
std::vector<RecordField> SplitRecord(std::u16string_view record);

// The value of the first field called `name` (ASCII, any case), if any.
std::optional<std::string> FindField(const std::vector<RecordField>& fields, std::string_view name);

}  // namespace spotwright::psk
