#include "core/record.h"

#include "common/utf8.h"

namespace spotwright::psk {
namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<RecordField> SplitRecord(std::u16string_view record) {
  std::vector<std::u16string_view> texts;
  std::size_t start = 0;
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (record[i] != 0) continue;
    if (i == start) break;  // an empty text: the record's closing NUL
    texts.push_back(record.substr(start, i - start));
    start = i + 1;
  }
  // Texts after the last NUL (no NUL at all) are not fields: they are simply not counted.

  std::vector<RecordField> fields;
  for (std::size_t i = 0; i + 1 < texts.size(); i += 2) {
    fields.push_back({ToUtf8(texts[i]), ToUtf8(texts[i + 1])});
  }
  return fields;
}

std::optional<std::string> FindField(const std::vector<RecordField>& fields,
                                     std::string_view name) {
  for (const RecordField& field : fields) {
    if (SameNameIgnoringCase(field.name, name)) return field.value;
  }
  return std::nullopt;
}

}  // namespace spotwright::psk
