#include "core/datagram_builder.h"

#include <gtest/gtest.h>

#include "ipfix_test_decoder.h"

namespace spotwright::psk {
namespace {

using testing::FieldSpec;
using testing::IpfixTestDecoder;

constexpr std::uint32_t kEnterprise = 30351;

const Receiver kReceiver{"DL1ABC", "JO62qm", "Spotwright 1.0.0.6"};

HeardStation Heard(std::string call, std::optional<std::uint64_t> hz = 14230000) {
  return HeardStation{std::move(call), "SSTV", hz, 1, 1'700'000'123};
}

TEST(DatagramBuilder, FirstDatagramCarriesHeaderTemplatesAndEveryField) {
  DatagramBuilder builder(/*with_templates=*/true, kReceiver);
  ASSERT_TRUE(builder.TryAdd(Heard("K1ABC", 14230000)));
  ASSERT_TRUE(builder.TryAdd(HeardStation{"W1AW/4", "PD120", std::nullopt, 0x83, 1'700'000'200}));
  const Bytes bytes = builder.Finish(1'700'000'300, 42, 0xCAFEF00D);
  ASSERT_EQ(bytes.size(), builder.size());

  IpfixTestDecoder decoder;
  const testing::Datagram d = decoder.Decode(bytes);
  EXPECT_EQ(d.version, 10);
  EXPECT_EQ(d.length, bytes.size());
  EXPECT_EQ(d.export_time, 1'700'000'300u);
  EXPECT_EQ(d.sequence, 42u);
  EXPECT_EQ(d.observation_domain, 0xCAFEF00Du);
  EXPECT_EQ(d.set_ids, (std::vector<std::uint16_t>{3, 2, 0x9992, 0x9993, 0x9994}));

  ASSERT_EQ(d.templates.size(), 3u);
  EXPECT_EQ(d.templates[0].set_id, 3);
  EXPECT_EQ(d.templates[0].id, 0x9992);
  EXPECT_EQ(d.templates[0].scope_count, 1);
  EXPECT_EQ(d.templates[0].fields, (std::vector<FieldSpec>{
                                       {2, 0xFFFF, kEnterprise}, {4, 0xFFFF, kEnterprise}, {8, 0xFFFF, kEnterprise}}));
  EXPECT_EQ(d.templates[1].id, 0x9993);
  EXPECT_EQ(d.templates[1].fields, (std::vector<FieldSpec>{{1, 0xFFFF, kEnterprise},
                                                            {5, 4, kEnterprise},
                                                            {10, 0xFFFF, kEnterprise},
                                                            {11, 1, kEnterprise},
                                                            {150, 4, 0}}));
  EXPECT_EQ(d.templates[2].id, 0x9994);
  EXPECT_EQ(d.templates[2].fields, (std::vector<FieldSpec>{
                                       {1, 0xFFFF, kEnterprise}, {10, 0xFFFF, kEnterprise}, {11, 1, kEnterprise}, {150, 4, 0}}));

  ASSERT_EQ(d.receivers.size(), 1u);
  EXPECT_EQ(d.receivers[0].text, (std::map<std::string, std::string>{
                                     {"receiverCallsign", "DL1ABC"},
                                     {"receiverLocator", "JO62qm"},
                                     {"decoderSoftware", "Spotwright 1.0.0.6"}}));
  ASSERT_EQ(d.senders.size(), 2u);
  EXPECT_EQ(d.senders[0].text, (std::map<std::string, std::string>{{"senderCallsign", "K1ABC"}, {"mode", "SSTV"}}));
  EXPECT_EQ(d.senders[0].number, (std::map<std::string, std::uint64_t>{
                                     {"frequency", 14230000}, {"informationSource", 1}, {"flowStartSeconds", 1'700'000'123}}));
  EXPECT_EQ(d.senders[1].text, (std::map<std::string, std::string>{{"senderCallsign", "W1AW/4"}, {"mode", "PD120"}}));
  EXPECT_EQ(d.senders[1].number, (std::map<std::string, std::uint64_t>{
                                     {"informationSource", 0x83}, {"flowStartSeconds", 1'700'000'200}}));
  EXPECT_EQ(builder.data_record_count(), 3u);
}

TEST(DatagramBuilder, WithoutTemplatesNeedsThoseOfAnEarlierDatagram) {
  DatagramBuilder later(/*with_templates=*/false, kReceiver);
  later.TryAdd(Heard("K1ABC"));
  const Bytes bytes = later.Finish(0, 0, 1);

  IpfixTestDecoder fresh;
  EXPECT_THROW(fresh.Decode(bytes), std::runtime_error);

  IpfixTestDecoder primed;
  DatagramBuilder first(/*with_templates=*/true, kReceiver);
  primed.Decode(first.Finish(0, 0, 1));
  const testing::Datagram d = primed.Decode(bytes);
  EXPECT_TRUE(d.templates.empty());
  EXPECT_EQ(d.set_ids, (std::vector<std::uint16_t>{0x9992, 0x9993}));
  EXPECT_EQ(d.senders.at(0).text.at("senderCallsign"), "K1ABC");
}

TEST(DatagramBuilder, FrequencyBeyondFourBytesGoesOutWithoutFrequency) {
  const struct {
    std::optional<std::uint64_t> hz;
    std::uint16_t set_id;
  } cases[] = {
      {4294967295u, 0x9993},
      {4294967296u, 0x9994},
      {10368100000u, 0x9994},
      {std::nullopt, 0x9994},
  };
  for (const auto& c : cases) {
    DatagramBuilder builder(true, kReceiver);
    builder.TryAdd(Heard("K1ABC", c.hz));
    IpfixTestDecoder decoder;
    const testing::Datagram d = decoder.Decode(builder.Finish(0, 0, 1));
    EXPECT_EQ(d.set_ids.back(), c.set_id);
    if (c.set_id == 0x9993) {
      EXPECT_EQ(d.senders.at(0).number.at("frequency"), *c.hz);
    }
  }
}

TEST(DatagramBuilder, PadsEverySetToFourBytesWithZeros) {
  // Callsigns of 3 to 6 characters give every remainder of the receiver and sender sets.
  for (const std::string call : {"K1A", "K1AB", "K1ABC", "DL1ABC"}) {
    DatagramBuilder builder(false, Receiver{call, "", ""});
    builder.TryAdd(Heard(call));
    const Bytes bytes = builder.Finish(0, 0, 1);
    IpfixTestDecoder decoder;
    decoder.Decode(DatagramBuilder(true, kReceiver).Finish(0, 0, 1));
    const testing::Datagram d = decoder.Decode(bytes);  // throws on bad padding
    const std::size_t receiver_record = 1 + call.size() + 1 + 1;
    EXPECT_EQ(d.set_lengths.at(0), (4 + receiver_record + 3) / 4 * 4) << call;
    EXPECT_EQ(bytes.size() % 4, 0u);
  }
}

TEST(DatagramBuilder, CutsLongTextsAt254BytesOnACharacterBoundary) {
  std::string software;
  for (int i = 0; i < 200; ++i) software += "\xE2\x82\xAC";  // 600 bytes of euro signs
  DatagramBuilder builder(true, Receiver{"DL1ABC", "", software});
  IpfixTestDecoder decoder;
  const testing::Datagram d = decoder.Decode(builder.Finish(0, 0, 1));
  EXPECT_EQ(d.receivers.at(0).text.at("decoderSoftware"), software.substr(0, 252));
}

TEST(DatagramBuilder, StopsTakingSendersAtTheCap) {
  DatagramBuilder builder(true, kReceiver);
  std::size_t taken = 0;
  while (builder.TryAdd(Heard("K" + std::to_string(1000 + taken) + "ABC"))) {
    ++taken;
    ASSERT_EQ(builder.Finish(0, 0, 1).size(), builder.size());
    ASSERT_LT(taken, 1000u);
  }
  EXPECT_LE(builder.size(), kMaxDatagramBytes);
  EXPECT_GT(builder.size() + 23 + 3, kMaxDatagramBytes);  // the refused 23-byte record (and padding) did not fit
  EXPECT_EQ(builder.sender_count(), taken);
  IpfixTestDecoder decoder;
  EXPECT_EQ(decoder.Decode(builder.Finish(0, 0, 1)).senders.size(), taken);
}

}  // namespace
}  // namespace spotwright::psk
