/*
 * Writes JSON as pieces of text that nest, and reads one shape only, an array of strings. Values
 * handed to the two Add methods that take a string go in verbatim, so plain text has to pass
 * through JsonString or AddText first, while a finished inner object or array goes in as its
 * Text(). The parser walks its input once and gives up at the first mismatch.
 */
#include "wintool/json_text.h"

#include <cstdio>

namespace spotwright::wintool {
namespace {

void AppendUnicodeEscape(std::string& out, unsigned unit) {
  char escape[8];
  std::snprintf(escape, sizeof(escape), "\\u%04x", unit & 0xFFFFu);
  out += escape;
}

std::optional<unsigned> HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return static_cast<unsigned>(c - L'0');
  if (c >= L'a' && c <= L'f') return static_cast<unsigned>(c - L'a' + 10);
  if (c >= L'A' && c <= L'F') return static_cast<unsigned>(c - L'A' + 10);
  return std::nullopt;
}

// position_ is the next unread character. It only moves forward and is not reset, so one instance
// serves one Parse().
class StringArrayParser {
 public:
  explicit StringArrayParser(std::wstring_view text) : text_(text) {}

  std::optional<std::vector<std::wstring>> Parse() {
    std::vector<std::wstring> items;
    SkipBlanks();
    if (!Take(L'[')) return std::nullopt;
    SkipBlanks();
    // The empty array is settled before the loop, which wants a string after each comma and so
    // refuses ["a",].
    if (Take(L']')) return AtEnd() ? std::optional(items) : std::nullopt;
    for (;;) {
      SkipBlanks();
      auto item = ParseString();
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
      SkipBlanks();
      if (Take(L']')) return AtEnd() ? std::optional(items) : std::nullopt;
      if (!Take(L',')) return std::nullopt;
    }
  }

 private:
  // Must start at the opening quote and ends just past the closing one; running out of text before
  // that gives nullopt.
  std::optional<std::wstring> ParseString() {
    if (!Take(L'"')) return std::nullopt;
    std::wstring value;
    while (position_ < text_.size()) {
      const wchar_t c = text_[position_++];
      if (c == L'"') return value;
      if (c != L'\\') {
        value += c;
        continue;
      }
      if (position_ >= text_.size()) return std::nullopt;
      const wchar_t escaped = text_[position_++];
      switch (escaped) {
        case L'"': value += L'"'; break;
        case L'\\': value += L'\\'; break;
        case L'/': value += L'/'; break;
        case L'b': value += L'\b'; break;
        case L'f': value += L'\f'; break;
        case L'n': value += L'\n'; break;
        case L'r': value += L'\r'; break;
        case L't': value += L'\t'; break;
        case L'u': {
          unsigned unit = 0;
          for (int i = 0; i < 4; ++i) {
            if (position_ >= text_.size()) return std::nullopt;
            const auto digit = HexDigit(text_[position_++]);
            if (!digit) return std::nullopt;
            unit = unit * 16 + *digit;
          }
          value += static_cast<wchar_t>(unit);
          break;
        }
        default: return std::nullopt;
      }
    }
    return std::nullopt;
  }

  void SkipBlanks() {
    while (position_ < text_.size() && (text_[position_] == L' ' || text_[position_] == L'\t' ||
                                        text_[position_] == L'\r' || text_[position_] == L'\n')) {
      ++position_;
    }
  }
  bool Take(wchar_t expected) {
    if (position_ < text_.size() && text_[position_] == expected) {
      ++position_;
      return true;
    }
    return false;
  }
  bool AtEnd() {
    SkipBlanks();
    return position_ == text_.size();
  }

  std::wstring_view text_;
  std::size_t position_ = 0;
};

}  // namespace

std::string JsonString(std::wstring_view text) {
  std::string out = "\"";
  for (const wchar_t c : text) {
    const auto code = static_cast<std::uint32_t>(c);
    if (c == L'"') {
      out += "\\\"";
    } else if (c == L'\\') {
      out += "\\\\";
    } else if (c == L'\n') {
      out += "\\n";
    } else if (c == L'\r') {
      out += "\\r";
    } else if (c == L'\t') {
      // Where wchar_t has 16 bits, the halves of a surrogate pair come through here one by one,
      // each as its own escape.
      out += "\\t";
    } else if (code < 0x20 || (code >= 0x7F && code <= 0xFFFF)) {
      AppendUnicodeEscape(out, code);
    } else if (code > 0xFFFF) {  // a 32-bit wchar_t: write the surrogate pair
      AppendUnicodeEscape(out, 0xD800 + ((code - 0x10000) >> 10));
      AppendUnicodeEscape(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char>(code);
    }
  }
  out += '"';
  return out;
}

std::string JsonBool(bool value) { return value ? "true" : "false"; }

JsonObject& JsonObject::Add(std::string_view key, std::string json_value) {
  // body_ starts with the brace, so a size above 1 means a member is already there. The key is
  // written unescaped and must need no escaping.
  if (body_.size() > 1) body_ += ',';
  body_ += '"';
  body_ += key;
  body_ += "\":";
  body_ += json_value;
  return *this;
}

JsonObject& JsonObject::Add(std::string_view key, std::int64_t number) {
  return Add(key, std::to_string(number));
}

JsonObject& JsonObject::AddText(std::string_view key, std::wstring_view text) {
  return Add(key, JsonString(text));
}

JsonArray& JsonArray::Add(std::string json_value) {
  if (body_.size() > 1) body_ += ',';
  body_ += json_value;
  return *this;
}

std::optional<std::vector<std::wstring>> ParseStringArray(std::wstring_view text) {
  return StringArrayParser(text).Parse();
}

}  // namespace spotwright::wintool
