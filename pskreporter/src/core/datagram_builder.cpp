/*
 * Collects records in three byte buffers, one for the receiver and one for each sender layout, and
 * joins them into a message only in Finish. TryAdd picks the layout by whether the frequency can
 * be encoded, and uses SizeWith to predict the finished size before accepting a record. The
 * templates describe the records field by field, so the order of writes in the constructor and in
 * TryAdd has to match them.
 */
#include "core/datagram_builder.h"

namespace spotwright::psk {
namespace {

constexpr std::uint16_t kVariableLength = 0xFFFF;
constexpr std::uint16_t kEnterpriseBit = 0x8000;
constexpr std::uint16_t kFlowStartSeconds = 150;  // IANA element, no enterprise number

// PSK Reporter information elements (enterprise 30351).
enum Element : std::uint16_t {
  kSenderCallsign = 1,
  kReceiverCallsign = 2,
  kReceiverLocator = 4,
  kFrequency = 5,
  kDecoderSoftware = 8,
  kAntennaInformation = 9,
  kMode = 10,
  kInformationSource = 11,
};

void PutEnterpriseField(Bytes& out, Element element, std::uint16_t length) {
  // The top bit announces that a four-byte enterprise number follows the length, so such a field
  // specifier takes 8 bytes instead of 4.
  PutU16(out, kEnterpriseBit | element);
  PutU16(out, length);
  PutU32(out, kPskReporterEnterprise);
}

// Adds the 4-byte set header and rounds up to a multiple of 4: 13 record bytes give 20 / 4 * 4 =
// 20, that is 3 bytes of padding; 16 also give 20, with none.
std::size_t PaddedSetSize(std::size_t records) { return (4 + records + 3) / 4 * 4; }

// Appends a set: id, length (header and padding included), records, zero padding.
void PutSet(Bytes& out, std::uint16_t set_id, const Bytes& records) {
  const std::size_t size = PaddedSetSize(records.size());
  PutU16(out, set_id);
  PutU16(out, static_cast<std::uint16_t>(size));
  out.insert(out.end(), records.begin(), records.end());
  // What remains of the set size after header and records is the padding, 0 to 3 bytes.
  out.resize(out.size() + (size - 4 - records.size()), 0);
}

Bytes ReceiverTemplate() {
  Bytes record;
  PutU16(record, kReceiverTemplateId);
  PutU16(record, 4);  // field count
  PutU16(record, 1);  // scope field count: the receiver callsign
  PutEnterpriseField(record, kReceiverCallsign, kVariableLength);
  PutEnterpriseField(record, kReceiverLocator, kVariableLength);
  PutEnterpriseField(record, kDecoderSoftware, kVariableLength);
  // Sent empty: it makes the shortest receiver record 4 bytes, longer than any set padding.
  PutEnterpriseField(record, kAntennaInformation, kVariableLength);
  return record;
}

// The field order here is the byte order TryAdd writes. The two variants differ only in the id,
// the field count and the frequency field, so a change to one layout needs the same change in
// TryAdd.
Bytes SenderTemplate(bool with_frequency) {
  Bytes record;
  PutU16(record, with_frequency ? kSenderTemplateId : kSenderWithoutFrequencyTemplateId);
  PutU16(record, with_frequency ? 5 : 4);  // field count
  PutEnterpriseField(record, kSenderCallsign, kVariableLength);
  if (with_frequency) PutEnterpriseField(record, kFrequency, kFrequencyBytes);
  PutEnterpriseField(record, kMode, kVariableLength);
  PutEnterpriseField(record, kInformationSource, 1);
  // A standard element: no enterprise bit, hence no enterprise number after its length.
  PutU16(record, kFlowStartSeconds);
  PutU16(record, 4);
  return record;
}

// Built once on first use, since the templates never vary. Both sender templates share one set;
// SizeWith relies on the size of this same buffer.
const Bytes& TemplateSets() {
  static const Bytes sets = [] {
    Bytes out;
    PutSet(out, kOptionsTemplateSetId, ReceiverTemplate());
    Bytes senders = SenderTemplate(true);
    const Bytes without = SenderTemplate(false);
    senders.insert(senders.end(), without.begin(), without.end());
    PutSet(out, kTemplateSetId, senders);
    return out;
  }();
  return sets;
}

// False for a missing frequency and for one above 40 bits, whose upper bits PutU40 would drop.
// Such a station goes into the layout without a frequency.
bool FitsFrequencyField(const HeardStation& station) {
  return station.frequency_hz && *station.frequency_hz <= kLargestFrequencyHz;
}

}  // namespace

DatagramBuilder::DatagramBuilder(bool with_templates, const Receiver& receiver)
    : with_templates_(with_templates) {
  PutText(receiver_record_, receiver.callsign);
  PutText(receiver_record_, receiver.locator);
  PutText(receiver_record_, receiver.software);
  // An empty text still writes its length byte, 0, which the template's fourth field needs.
  PutText(receiver_record_, "");  // antenna information
}

bool DatagramBuilder::TryAdd(const HeardStation& station) {
  const bool with_frequency = FitsFrequencyField(station);
  Bytes record;
  PutText(record, station.callsign);
  if (with_frequency) PutU40(record, *station.frequency_hz);
  PutText(record, station.mode);
  PutU8(record, station.information_source);
  PutU32(record, station.heard_at);

  // Sizes the whole datagram as it would be with this record, because padding and a new set header
  // count too: a first 13-byte record in a layout adds 20 bytes, not 13.
  const std::size_t grown =
      with_frequency ? SizeWith(record.size(), 0) : SizeWith(0, record.size());
  // Refusing happens before anything is stored, so the builder stays as it was and the same
  // station can go into another datagram.
  if (senders_ > 0 && grown > kMaxDatagramBytes) return false;
  Bytes& target = with_frequency ? senders_with_frequency_ : senders_without_frequency_;
  target.insert(target.end(), record.begin(), record.end());
  ++senders_;
  return true;
}

std::size_t DatagramBuilder::size() const { return SizeWith(0, 0); }

std::size_t DatagramBuilder::SizeWith(std::size_t extra_with_frequency,
                                      std::size_t extra_without_frequency) const {
  const std::size_t with_frequency = senders_with_frequency_.size() + extra_with_frequency;
  const std::size_t without_frequency = senders_without_frequency_.size() + extra_without_frequency;
  // Must mirror what Finish writes: the receiver set is always counted, a sender set only when it
  // has records, since Finish leaves out empty ones.
  std::size_t size = kMessageHeaderBytes + PaddedSetSize(receiver_record_.size());
  if (with_templates_) size += TemplateSets().size();
  if (with_frequency > 0) size += PaddedSetSize(with_frequency);
  if (without_frequency > 0) size += PaddedSetSize(without_frequency);
  return size;
}

Bytes DatagramBuilder::Finish(std::uint32_t export_time, std::uint32_t sequence,
                              std::uint32_t observation_domain) const {
  Bytes out;
  out.reserve(size());
  PutU16(out, kIpfixVersion);
  PutU16(out, 0);  // length, patched below
  PutU32(out, export_time);
  PutU32(out, sequence);
  PutU32(out, observation_domain);
  if (with_templates_) out.insert(out.end(), TemplateSets().begin(), TemplateSets().end());
  PutSet(out, kReceiverTemplateId, receiver_record_);
  if (!senders_with_frequency_.empty()) PutSet(out, kSenderTemplateId, senders_with_frequency_);
  if (!senders_without_frequency_.empty())
    PutSet(out, kSenderWithoutFrequencyTemplateId, senders_without_frequency_);
  // Offset 2 is just behind the version; the length covers the whole message, header included.
  PatchU16(out, 2, static_cast<std::uint16_t>(out.size()));
  return out;
}

}  // namespace spotwright::psk
