// Builds one IPFIX datagram for the PSK Reporter collector: message header, optionally the
// templates, the receiver record, then the sender records, each set zero-padded to 4 bytes.
// Every layout's shortest record is at least 4 bytes, so no padding can be read as a record:
// the receiver's (call, locator, software, antenna: all texts) is 4 bytes, the sender's 12 and 7.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/byte_writer.h"
#include "core/station.h"

namespace spotwright::psk {

inline constexpr std::uint16_t kIpfixVersion = 0x000A;
inline constexpr std::uint16_t kTemplateSetId = 2;
inline constexpr std::uint16_t kOptionsTemplateSetId = 3;
inline constexpr std::uint16_t kReceiverTemplateId = 0x9992;
inline constexpr std::uint16_t kSenderTemplateId = 0x9993;
// Senders whose frequency is unknown go out in this layout, without a frequency, rather than with
// a wrong one.
inline constexpr std::uint16_t kSenderWithoutFrequencyTemplateId = 0x9994;
// The frequency field's bytes: up to 1099511627775 Hz, so every frequency up to 1 THz exactly.
inline constexpr std::uint16_t kFrequencyBytes = 5;
inline constexpr std::uint64_t kLargestFrequencyHz = 0xFF'FFFF'FFFF;
inline constexpr std::uint32_t kPskReporterEnterprise = 30351;
inline constexpr std::size_t kMessageHeaderBytes = 16;
// Keeps datagrams well under the path MTU.
inline constexpr std::size_t kMaxDatagramBytes = 1400;

class DatagramBuilder {
 public:
  DatagramBuilder(bool with_templates, const Receiver& receiver);

  // Adds a sender record unless it would take the datagram past kMaxDatagramBytes. The first
  // sender is always taken: records are bounded far below the cap, so every datagram makes progress.
  bool TryAdd(const HeardStation& station);

  std::size_t size() const;
  std::size_t sender_count() const { return senders_; }
  // Data records in the datagram (the receiver and every sender), for the sequence number.
  std::uint32_t data_record_count() const { return static_cast<std::uint32_t>(1 + senders_); }

  // `sequence` counts the data records sent before this datagram since the library started.
  Bytes Finish(std::uint32_t export_time, std::uint32_t sequence,
               std::uint32_t observation_domain) const;

 private:
  std::size_t SizeWith(std::size_t extra_with_frequency, std::size_t extra_without_frequency) const;

  bool with_templates_;
  Bytes receiver_record_;
  Bytes senders_with_frequency_;
  Bytes senders_without_frequency_;
  std::size_t senders_ = 0;
};

}  // namespace spotwright::psk
