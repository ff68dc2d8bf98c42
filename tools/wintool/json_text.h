// The JSON that wintool prints and reads. Output is pure ASCII (everything else as \u
// escapes), so no code page can garble it on its way through Wine's console layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spotwright::wintool {

// A JSON string literal of `text` (UTF-16 code units), quotes included.
std::string JsonString(std::wstring_view text);
std::string JsonBool(bool value);

// Builds {"key":value,...} from values that are JSON already.
class JsonObject {
 public:
  JsonObject& Add(std::string_view key, std::string json_value);
  JsonObject& Add(std::string_view key, std::int64_t number);
  JsonObject& AddText(std::string_view key, std::wstring_view text);
  std::string Text() const { return body_ + "}"; }

 private:
  std::string body_ = "{";
};

// Builds [value,...] from values that are JSON already.
class JsonArray {
 public:
  JsonArray& Add(std::string json_value);
  std::string Text() const { return body_ + "]"; }

 private:
  std::string body_ = "[";
};

// Parses a JSON array of strings, e.g. ["settext","123","K1ABC"]; nullopt when the text is
// anything else.
std::optional<std::vector<std::wstring>> ParseStringArray(std::wstring_view text);

}  // namespace spotwright::wintool
