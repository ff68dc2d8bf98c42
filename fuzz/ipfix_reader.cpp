/*
 * Reads an IPFIX datagram back into plain fields and throws std::runtime_error at the first
 * departure from the strict layout it accepts. Read takes the message header, then walks the sets
 * in order, giving each to the template or the data reader through a cursor that ends where the
 * set ends. Accepted templates stay in layouts_ after the call, so a datagram without templates
 * can be read only by a reader that has already been given them.
 */
#include "ipfix_reader.h"

#include <stdexcept>
#include <string_view>

namespace spotwright::fuzz {

namespace {

constexpr std::uint32_t kPskReporter = 30351;
constexpr std::uint16_t kVariable = 65535;

// Does not return, so the code after a failed check may rely on the condition, as the uses of a
// map iterator after its end() test do.
void Fail(const std::string& what) { throw std::runtime_error(what); }

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Length 0 rejects the bytes that cannot start a character: continuation bytes 80 to BF, C0
    // and C1, which could only begin overlong forms, and F5 upwards, which would pass U+10FFFF.
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    const auto second = static_cast<unsigned char>(length > 1 ? text[i + 1] : 0);
    if (lead == 0xE0 && second < 0xA0) return false;   // overlong
    if (lead == 0xED && second >= 0xA0) return false;  // surrogate
    if (lead == 0xF0 && second < 0x90) return false;   // overlong
    if (lead == 0xF4 && second >= 0x90) return false;  // beyond U+10FFFF
    i += length;
  }
  return true;
}

}  // namespace

// Reads big-endian values from the bytes in [begin, end). It keeps a reference to the vector,
// which must outlive it. All reads go through U8, so its one bounds check keeps a field from
// running into the next set.
class IpfixReader::Cursor {
 public:
  Cursor(const std::vector<std::uint8_t>& bytes, std::size_t begin, std::size_t end)
      : bytes_(bytes), pos_(begin), end_(end) {}
  std::uint8_t U8() {
    if (pos_ >= end_) Fail("a read runs past the end of its set or datagram");
    return bytes_[pos_++];
  }
  std::uint16_t U16() {
    // The high byte is read in a statement of its own because C++ does not fix the order in which
    // the operands of | are evaluated; 99 then 92 must give 0x9992.
    const unsigned high = U8();
    return static_cast<std::uint16_t>(high << 8 | U8());
  }
  std::uint32_t U32() {
    const std::uint32_t high = U16();
    return high << 16 | U16();
  }
  // More than 8 bytes would push the first ones out of the value; the accepted layouts ask for 1,
  // 4 or 5.
  std::uint64_t Number(std::uint16_t length) {
    std::uint64_t value = 0;
    for (std::uint16_t i = 0; i < length; ++i) value = value << 8 | U8();
    return value;
  }
  std::string Text() {
    const std::uint8_t length = U8();
    // In IPFIX a length byte of 255 announces a two-byte length after it, so the short form read
    // here ends at 254 bytes.
    if (length == 255) Fail("a text in the three-byte length form");
    std::string text;
    for (std::uint8_t i = 0; i < length; ++i) text += static_cast<char>(U8());
    if (!IsValidUtf8(text)) Fail("a text that is not UTF-8");
    return text;
  }
  std::size_t pos() const { return pos_; }
  // Fewer than 4 bytes left, all zero: what an exporter can only have meant as padding.
  bool PaddingOnly() const {
    if (left() >= 4) return false;
    for (std::size_t i = pos_; i < end_; ++i) {
      if (bytes_[i] != 0) return false;
    }
    return true;
  }
  std::size_t left() const { return end_ - pos_; }
  // Set padding (RFC 7011 §3.3.1): fewer than 4 bytes, all zero.
  void ExpectPadding() {
    if (left() >= 4) Fail("four or more bytes left over at the end of a set");
    while (left() > 0) {
      if (U8() != 0) Fail("padding that is not zero");
    }
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t pos_;
  std::size_t end_;
};

ReadDatagram IpfixReader::Read(const std::vector<std::uint8_t>& bytes) {
  ReadDatagram out;
  out.size = bytes.size();
  Cursor header(bytes, 0, bytes.size());
  if (header.U16() != 10) Fail("version is not 10");
  if (header.U16() != bytes.size()) Fail("the message length differs from the datagram's size");
  out.export_time = header.U32();
  out.sequence = header.U32();
  out.observation_domain = header.U32();

  // Sets in the order the collector reads them best: templates (options first), the receiver,
  // then the senders with and without frequency.
  std::vector<std::uint16_t> set_ids;
  // The header takes 16 bytes: version and length of 2 each, then three numbers of 4.
  std::size_t pos = header.pos();
  while (pos < bytes.size()) {
    Cursor set_header(bytes, pos, bytes.size());
    const std::uint16_t set_id = set_header.U16();
    const std::uint16_t length = set_header.U16();
    // The length counts the set's own 4-byte header. A length of 0 would also leave pos where it
    // is and the loop would never end.
    if (length < 4 || pos + length > bytes.size())
      Fail("a set length beyond the datagram or below 4");
    if (length % 4 != 0) Fail("a set not padded to 4 bytes");
    Cursor set(bytes, pos + 4, pos + length);
    if (set_id == 2 || set_id == 3) {
      // Templates are stored as soon as they are met, so data sets later in the same datagram can
      // already use them.
      ReadTemplateSet(set, set_id == 3);
    } else if (set_id >= 256) {
      ReadDataSet(set, set_id, out);
    } else {
      Fail("a reserved set id");
    }
    set_ids.push_back(set_id);
    pos += length;
  }

  // Each order has the receiver set and at least one sender set, with the templates either both
  // present or both absent. An empty list matches none, so front() below has an element.
  const std::vector<std::vector<std::uint16_t>> orders = {
      {0x9992, 0x9993},       {0x9992, 0x9994},       {0x9992, 0x9993, 0x9994},
      {3, 2, 0x9992, 0x9993}, {3, 2, 0x9992, 0x9994}, {3, 2, 0x9992, 0x9993, 0x9994},
  };
  bool known_order = false;
  for (const auto& order : orders) known_order = known_order || order == set_ids;
  if (!known_order) Fail("sets missing, repeated or out of order");
  out.carries_templates = set_ids.front() == 3;
  return out;
}

// The three layouts the collector expects, by template id (RFC 7011 §3.4; the PSK Reporter
// elements 1 senderCallsign, 2 receiverCallsign, 4 receiverLocator, 5 frequency (5 bytes),
// 8 decoderSoftware, 9 antennaInformation, 10 mode, 11 informationSource; IANA 150
// flowStartSeconds).
void IpfixReader::ReadTemplateSet(Cursor& set, bool options) {
  static const std::map<std::uint16_t, Layout> kExpected = {
      {0x9992,
       {true,
        {{2, kVariable, kPskReporter},
         {4, kVariable, kPskReporter},
         {8, kVariable, kPskReporter},
         {9, kVariable, kPskReporter}}}},
      {0x9993,
       {false,
        {{1, kVariable, kPskReporter},
         {5, 5, kPskReporter},
         {10, kVariable, kPskReporter},
         {11, 1, kPskReporter},
         {150, 4, 0}}}},
      {0x9994,
       {false,
        {{1, kVariable, kPskReporter},
         {10, kVariable, kPskReporter},
         {11, 1, kPskReporter},
         {150, 4, 0}}}},
  };
  std::size_t records = 0;
  // A rest of under 4 bytes cannot hold a template's id and field count, so it is left for
  // ExpectPadding.
  while (set.left() >= 4) {
    const std::uint16_t id = set.U16();
    const std::uint16_t count = set.U16();
    Layout layout{options, {}};
    // Only an options template has a scope count here; the && keeps an ordinary template from
    // consuming two bytes of its first field.
    if (options && set.U16() > 1) Fail("an options template with more than one scope field");
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::uint16_t raw = set.U16();
      Field field{static_cast<std::uint16_t>(raw & 0x7FFF), set.U16(), 0};
      // The top bit says that a 4-byte enterprise number follows the length: 0x8005 is element 5
      // with such a number, while 0x0096 is element 150 without one and keeps enterprise 0.
      if (raw & 0x8000) field.enterprise = set.U32();
      layout.fields.push_back(field);
    }
    const auto expected = kExpected.find(id);
    if (expected == kExpected.end()) Fail("an unknown template id");
    if (expected->second.options != options || expected->second.fields != layout.fields) {
      Fail("a template that differs from the collector's layout");
    }
    // Stored only after matching the expected layout, so ReadDataSet can rely on known elements
    // and lengths.
    layouts_[id] = layout;
    ++records;
  }
  set.ExpectPadding();
  if (records != (options ? 1u : 2u)) Fail("a template set without its templates");
}

void IpfixReader::ReadDataSet(Cursor& set, std::uint16_t template_id, ReadDatagram& out) {
  const auto found = layouts_.find(template_id);
  if (found == layouts_.end()) Fail("a data set whose template was never sent");
  const Layout& layout = found->second;
  // The fewest bytes a record can take, a variable text counting 1 for its length byte: 1 + 5 + 1
  // + 1 + 4 = 12 for 0x9993, 7 for 0x9994 and 4 for 0x9992. As none is below 4, up to three bytes
  // of padding cannot pass for a record.
  std::size_t shortest = 0;
  for (const Field& field : layout.fields) shortest += field.length == kVariable ? 1 : field.length;
  if (shortest == 0) Fail("a data set of a template without fields");

  std::size_t records = 0;
  while (set.left() >= shortest) {
    if (set.PaddingOnly())
      Fail("padding as long as the template's shortest record, read as a record");
    ReceiverFields receiver;
    // Made anew for each record, so a sender without a frequency field does not inherit the
    // frequency of the one before.
    SenderFields sender;
    for (const Field& field : layout.fields) {
      // Element 150 is the only one without an enterprise number in the accepted layouts, so its
      // id needs no test. The ids in the switch count only within the PSK Reporter enterprise.
      if (field.enterprise == 0) {
        sender.flow_start_seconds = static_cast<std::uint32_t>(set.Number(field.length));
        continue;
      }
      switch (field.id) {
        case 1: sender.callsign = set.Text(); break;
        case 2: receiver.callsign = set.Text(); break;
        case 4: receiver.locator = set.Text(); break;
        case 5: sender.frequency_hz = set.Number(field.length); break;
        case 8: receiver.software = set.Text(); break;
        case 9: receiver.antenna = set.Text(); break;
        case 10: sender.mode = set.Text(); break;
        case 11:
          sender.information_source = static_cast<std::uint8_t>(set.Number(field.length));
          break;
        default: Fail("an element the reader does not know");
      }
    }
    // The options layout describes the receiver, of which a datagram has one; records of the other
    // layouts are senders, appended in the order they were sent.
    if (layout.options) {
      if (records > 0) Fail("more than one receiver record");
      out.receiver = receiver;
    } else {
      out.senders.push_back(sender);
    }
    ++records;
  }
  set.ExpectPadding();
  if (records == 0) Fail("a data set without records");
}

}  // namespace spotwright::fuzz
