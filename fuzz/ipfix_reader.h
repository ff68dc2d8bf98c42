// A minimal IPFIX reader for the encoder's fuzz target, written from RFC 7011 and the PSK Reporter
// collector's element list, sharing nothing with the encoder. It reads datagram after datagram as
// a collector does (templates carried by one datagram serve the later ones) and throws
// std::runtime_error naming the first thing that is not well formed. Strict as RFC 7011 section
// 3.3.1 asks: records are read while a set holds at least the template's shortest record, so
// padding that long would be a record; zero bytes of that kind are refused as such padding.
// Options templates may give 0 or 1 scope fields, as clients differ there.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace spotwright::fuzz {

struct ReceiverFields {
  std::string callsign;
  std::string locator;
  std::string software;
  std::string antenna;
  bool operator==(const ReceiverFields&) const = default;
};

struct SenderFields {
  std::string callsign;
  std::optional<std::uint64_t> frequency_hz;  // only in the layout that has the field
  std::string mode;
  std::uint8_t information_source = 0;
  std::uint32_t flow_start_seconds = 0;
  bool operator==(const SenderFields&) const = default;
};

struct ReadDatagram {
  std::size_t size = 0;
  std::uint32_t export_time = 0;
  std::uint32_t sequence = 0;
  std::uint32_t observation_domain = 0;
  bool carries_templates = false;
  ReceiverFields receiver;
  std::vector<SenderFields> senders;
};

class IpfixReader {
 public:
  ReadDatagram Read(const std::vector<std::uint8_t>& bytes);

 private:
  struct Field {
    std::uint16_t id = 0;
    std::uint16_t length = 0;
    std::uint32_t enterprise = 0;
    bool operator==(const Field&) const = default;
  };
  struct Layout {
    bool options = false;
    std::vector<Field> fields;
  };
  class Cursor;

  void ReadTemplateSet(Cursor& set, bool options);
  void ReadDataSet(Cursor& set, std::uint16_t template_id, ReadDatagram& out);

  std::map<std::uint16_t, Layout> layouts_;
};

}  // namespace spotwright::fuzz
