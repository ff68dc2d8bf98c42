// An IPFIX reader for the tests, written from RFC 7011 and the collector's element list without
// using anything of the encoder, so a fault in the encoder cannot hide behind a shared constant.
// Strict: a wrong length, a set not padded to 4 bytes, non-zero padding, padding a strict reader
// would take for one more record (RFC 7011 section 3.3.1: padding must be shorter than the
// shortest record the template allows), an options template with a scope count other than 0 or 1,
// or a data set without a known template throws.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace spotwright::psk::testing {

struct FieldSpec {
  std::uint16_t id = 0;  // without the enterprise bit
  std::uint16_t length = 0;
  std::uint32_t enterprise = 0;
  bool operator==(const FieldSpec&) const = default;
};

struct TemplateRecord {
  std::uint16_t set_id = 0;  // 2 template, 3 options template
  std::uint16_t id = 0;
  std::uint16_t scope_count = 0;
  std::vector<FieldSpec> fields;
};

// One data record: texts and numbers by element name.
struct DataRecord {
  std::uint16_t template_id = 0;
  std::map<std::string, std::string> text;
  std::map<std::string, std::uint64_t> number;
};

struct Datagram {
  std::uint16_t version = 0;
  std::uint16_t length = 0;
  std::uint32_t export_time = 0;
  std::uint32_t sequence = 0;
  std::uint32_t observation_domain = 0;
  std::vector<std::uint16_t> set_ids;      // in order
  std::vector<std::uint16_t> set_lengths;  // in order
  std::vector<TemplateRecord> templates;   // carried by this datagram
  std::vector<DataRecord> receivers;       // records of options templates
  std::vector<DataRecord> senders;         // records of plain templates
};

class IpfixTestDecoder {
 public:
  // Decodes one datagram; templates it carries are kept for later datagrams, as a collector does.
  Datagram Decode(const std::vector<std::uint8_t>& bytes) {
    Reader reader{bytes, 0, bytes.size()};
    Datagram out;
    out.version = reader.U16();
    out.length = reader.U16();
    out.export_time = reader.U32();
    out.sequence = reader.U32();
    out.observation_domain = reader.U32();
    if (out.version != 10) throw std::runtime_error("version is not 10");
    if (out.length != bytes.size())
      throw std::runtime_error("header length differs from datagram size");
    while (reader.pos < reader.end) {
      const std::uint16_t set_id = reader.U16();
      const std::uint16_t set_length = reader.U16();
      if (set_length < 4 || reader.pos - 4 + set_length > reader.end)
        throw std::runtime_error("bad set length");
      if (set_length % 4 != 0) throw std::runtime_error("set not padded to 4 bytes");
      out.set_ids.push_back(set_id);
      out.set_lengths.push_back(set_length);
      Reader set{bytes, reader.pos, reader.pos - 4 + set_length};
      reader.pos = set.end;
      if (set_id == 2 || set_id == 3) {
        ReadTemplates(set, set_id, out);
      } else if (set_id >= 256) {
        ReadData(set, set_id, out);
      } else {
        throw std::runtime_error("reserved set id");
      }
    }
    return out;
  }

 private:
  struct Reader {
    const std::vector<std::uint8_t>& bytes;
    std::size_t pos;
    std::size_t end;
    std::uint8_t U8() {
      if (pos + 1 > end) throw std::runtime_error("read past the end");
      return bytes[pos++];
    }
    std::uint16_t U16() {
      const std::uint16_t high = U8();
      return static_cast<std::uint16_t>((high << 8) | U8());
    }
    std::uint32_t U32() {
      const std::uint32_t high = U16();
      return (high << 16) | U16();
    }
    std::size_t left() const { return end - pos; }
    // Fewer than 4 bytes left, all zero: what the exporter can only have meant as padding.
    bool PaddingOnly() const {
      if (left() >= 4) return false;
      for (std::size_t i = pos; i < end; ++i) {
        if (bytes[i] != 0) return false;
      }
      return true;
    }
    // What remains of a set must be padding: fewer than 4 bytes, all zero.
    void ExpectPadding() {
      if (left() >= 4) throw std::runtime_error("leftover bytes in a set");
      while (pos < end) {
        if (U8() != 0) throw std::runtime_error("non-zero padding");
      }
    }
  };

  void ReadTemplates(Reader& set, std::uint16_t set_id, Datagram& out) {
    while (set.left() >= 4) {
      TemplateRecord record;
      record.set_id = set_id;
      record.id = set.U16();
      const std::uint16_t count = set.U16();
      if (set_id == 3) {
        record.scope_count = set.U16();
        if (record.scope_count > 1 || record.scope_count > count)
          throw std::runtime_error("scope count not 0 or 1");
      }
      for (std::uint16_t i = 0; i < count; ++i) {
        FieldSpec field;
        const std::uint16_t raw_id = set.U16();
        field.id = raw_id & 0x7FFF;
        field.length = set.U16();
        if (raw_id & 0x8000) field.enterprise = set.U32();
        record.fields.push_back(field);
      }
      known_[record.id] = record;
      out.templates.push_back(record);
    }
    set.ExpectPadding();
  }

  void ReadData(Reader& set, std::uint16_t set_id, Datagram& out) {
    const auto found = known_.find(set_id);
    if (found == known_.end()) throw std::runtime_error("data set without a known template");
    const TemplateRecord& layout = found->second;
    std::size_t shortest = 0;  // the shortest record the template allows
    for (const FieldSpec& field : layout.fields)
      shortest += field.length == 0xFFFF ? 1 : field.length;
    if (shortest == 0) throw std::runtime_error("data set of a template without fields");
    while (set.left() >= shortest) {
      if (set.PaddingOnly())
        throw std::runtime_error("padding as long as the shortest record reads as a record");
      DataRecord record;
      record.template_id = set_id;
      for (const FieldSpec& field : layout.fields) {
        const std::string name = Name(field);
        if (field.length == 0xFFFF) {
          const std::uint8_t size = set.U8();
          if (size == 255) throw std::runtime_error("long variable-length form not expected");
          std::string value;
          for (std::uint8_t i = 0; i < size; ++i) value += static_cast<char>(set.U8());
          record.text[name] = value;
        } else {
          std::uint64_t value = 0;
          for (std::uint16_t i = 0; i < field.length; ++i) value = (value << 8) | set.U8();
          record.number[name] = value;
        }
      }
      (layout.set_id == 3 ? out.receivers : out.senders).push_back(record);
    }
    set.ExpectPadding();
  }

  static std::string Name(const FieldSpec& field) {
    if (field.enterprise == 0 && field.id == 150) return "flowStartSeconds";
    if (field.enterprise != 30351) throw std::runtime_error("unknown enterprise");
    switch (field.id) {
      case 1: return "senderCallsign";
      case 2: return "receiverCallsign";
      case 3: return "senderLocator";
      case 4: return "receiverLocator";
      case 5: return "frequency";
      case 8: return "decoderSoftware";
      case 9: return "antennaInformation";
      case 10: return "mode";
      case 11: return "informationSource";
      default: throw std::runtime_error("unknown element");
    }
  }

  std::map<std::uint16_t, TemplateRecord> known_;
};

}  // namespace spotwright::psk::testing
