/*
 * Builds datagrams and reads them back with a strict IPFIX decoder, so the layout is judged as a
 * collector would see it. A builder gets its receiver and the choice of templates first, then
 * senders through TryAdd, and Finish adds the export time, sequence number and observation domain.
 * The decoder remembers templates between calls, so a datagram without them can be read only after
 * one that had them. One test writes its bytes by hand to prove that the decoder refuses ambiguous
 * padding, which the padding tests rely on.
 */
#include "core/datagram_builder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ipfix_test_decoder.h"

namespace spotwright::psk {
namespace {

using testing::FieldSpec;
using testing::IpfixTestDecoder;

// Expected on each template field except 150, flowStartSeconds, which is a standard element and is
// listed with 0.
constexpr std::uint32_t kEnterprise = 30351;

const Receiver kReceiver{"DL1ABC", "JO62qm", "Spotwright 1.0.0.6"};

HeardStation Heard(std::string call, std::optional<std::uint64_t> hz = 14230000) {
  return HeardStation{std::move(call), "SSTV", hz, 1, 1'700'000'123};
}

// The two senders differ on purpose: the one with a frequency belongs in set 0x9993, the one
// without in 0x9994, so a single datagram shows both layouts.
TEST(DatagramBuilder, FirstDatagramCarriesHeaderTemplatesAndEveryField) {
  DatagramBuilder builder(/*with_templates=*/true, kReceiver);
  ASSERT_TRUE(builder.TryAdd(Heard("K1ABC", 14230000)));
  ASSERT_TRUE(builder.TryAdd(HeardStation{"W1AW/4", "PD120", std::nullopt, 0x83, 1'700'000'200}));
  const Bytes bytes = builder.Finish(1'700'000'300, 42, 0xCAFEF00D);
  // size() has to count the headers and padding too, since it must already equal the length of the
  // finished bytes.
  ASSERT_EQ(bytes.size(), builder.size());

  IpfixTestDecoder decoder;
  const testing::Datagram d = decoder.Decode(bytes);
  EXPECT_EQ(d.version, 10);
  EXPECT_EQ(d.length, bytes.size());
  EXPECT_EQ(d.export_time, 1'700'000'300u);
  EXPECT_EQ(d.sequence, 42u);
  EXPECT_EQ(d.observation_domain, 0xCAFEF00Du);
  // Three templates travel in two sets: the receiver's options template in set 3 and both sender
  // templates together in set 2. They stand before the data sets, which cannot be read without
  // them.
  EXPECT_EQ(d.set_ids, (std::vector<std::uint16_t>{3, 2, 0x9992, 0x9993, 0x9994}));

  ASSERT_EQ(d.templates.size(), 3u);
  EXPECT_EQ(d.templates[0].set_id, 3);
  EXPECT_EQ(d.templates[0].id, 0x9992);
  EXPECT_EQ(d.templates[0].scope_count, 1);
  // A length of 0xFFFF marks a variable-length field. With four such fields the shortest receiver
  // record is 4 bytes, so at most 3 bytes of padding cannot be taken for another record.
  EXPECT_EQ(d.templates[0].fields, (std::vector<FieldSpec>{{2, 0xFFFF, kEnterprise},
                                                           {4, 0xFFFF, kEnterprise},
                                                           {8, 0xFFFF, kEnterprise},
                                                           {9, 0xFFFF, kEnterprise}}));
  EXPECT_EQ(d.templates[1].id, 0x9993);
  EXPECT_EQ(d.templates[1].fields, (std::vector<FieldSpec>{{1, 0xFFFF, kEnterprise},
                                                           {5, 5, kEnterprise},
                                                           {10, 0xFFFF, kEnterprise},
                                                           {11, 1, kEnterprise},
                                                           {150, 4, 0}}));
  EXPECT_EQ(d.templates[2].id, 0x9994);
  EXPECT_EQ(
      d.templates[2].fields,
      (std::vector<FieldSpec>{
          {1, 0xFFFF, kEnterprise}, {10, 0xFFFF, kEnterprise}, {11, 1, kEnterprise}, {150, 4, 0}}));

  ASSERT_EQ(d.receivers.size(), 1u);
  // The antenna text is empty but must still be present, as it is the fourth field that keeps
  // padding shorter than a record.
  EXPECT_EQ(d.receivers[0].text,
            (std::map<std::string, std::string>{{"receiverCallsign", "DL1ABC"},
                                                {"receiverLocator", "JO62qm"},
                                                {"decoderSoftware", "Spotwright 1.0.0.6"},
                                                {"antennaInformation", ""}}));
  ASSERT_EQ(d.senders.size(), 2u);
  EXPECT_EQ(d.senders[0].text,
            (std::map<std::string, std::string>{{"senderCallsign", "K1ABC"}, {"mode", "SSTV"}}));
  EXPECT_EQ(
      d.senders[0].number,
      (std::map<std::string, std::uint64_t>{
          {"frequency", 14230000}, {"informationSource", 1}, {"flowStartSeconds", 1'700'000'123}}));
  EXPECT_EQ(d.senders[1].text,
            (std::map<std::string, std::string>{{"senderCallsign", "W1AW/4"}, {"mode", "PD120"}}));
  // The maps are compared whole, so a frequency of 0 sent for the missing one would fail here.
  // 0x83 is a manual source (3) with the test bit (0x80).
  EXPECT_EQ(d.senders[1].number,
            (std::map<std::string, std::uint64_t>{{"informationSource", 0x83},
                                                  {"flowStartSeconds", 1'700'000'200}}));
  // One receiver and two senders; the three template records are not counted.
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
  // A datagram with templates and no senders is enough to prepare the decoder.
  primed.Decode(first.Finish(0, 0, 1));
  const testing::Datagram d = primed.Decode(bytes);
  EXPECT_TRUE(d.templates.empty());
  EXPECT_EQ(d.set_ids, (std::vector<std::uint16_t>{0x9992, 0x9993}));
  EXPECT_EQ(d.senders.at(0).text.at("senderCallsign"), "K1ABC");
}

// The values straddle two limits: 4294967295 and 4294967296 lie on either side of 32 bits, and
// 0xFFFFFFFFFF is the largest number five bytes hold. One more moves the sender to the set without
// a frequency, and the sender itself is still reported.
TEST(DatagramBuilder, FrequencyInFiveBytesExactUpToOneTerahertz) {
  const struct {
    std::optional<std::uint64_t> hz;
    std::uint16_t set_id;
  } cases[] = {
      {1'836'600, 0x9993},          {4'294'967'295u, 0x9993},
      {4'294'967'296u, 0x9993},     {10'489'540'000u, 0x9993},  // the 10 GHz satellite transponder
      {1'000'000'000'000u, 0x9993}, {0xFF'FFFF'FFFFu, 0x9993},
      {0x100'0000'0000u, 0x9994},  // beyond five bytes: without, never a wrong frequency
      {std::nullopt, 0x9994},
  };
  for (const auto& c : cases) {
    DatagramBuilder builder(true, kReceiver);
    builder.TryAdd(Heard("K1ABC", c.hz));
    IpfixTestDecoder decoder;
    const testing::Datagram d = decoder.Decode(builder.Finish(0, 0, 1));
    // Only one sender was added, so the last set is its set.
    EXPECT_EQ(d.set_ids.back(), c.set_id);
    if (c.set_id == 0x9993) {
      EXPECT_EQ(d.senders.at(0).number.at("frequency"), *c.hz);
    } else {
      EXPECT_EQ(d.senders.at(0).number.count("frequency"), 0u);
    }
  }
}

// The receiver set's padding for every remainder of call and locator lengths, in the first
// datagram (with templates) and a later one: a strict reader finds exactly one receiver record.
TEST(DatagramBuilder, ReceiverSetPaddingNeverReadsAsARecord) {
  const struct {
    const char* call;
    const char* locator;
    std::size_t padding;
  } cases[] = {
      {"DL1ABC", "JO31ab", 2},
      {"DL1A", "JO31", 2},
      {"DL1ABC/P", "JO31ab12", 2},
      {"VE3/DL1ABC", "JO31ab", 2},
      {"K1ABC", "JO31", 1},
      {"DL1ABC", "", 0},
      {"DL1ABC", "JO31", 0},
      {"K1ABC", "JO31ab", 3},
      {"K1A", "", 3},
      {"X", "", 1},
      {"DL1ABC-1", "JO31ab12cd", 0},
  };
  for (const bool with_templates : {true, false}) {
    for (const auto& c : cases) {
      const Receiver receiver{c.call, c.locator, "Spotwright 1.0.0.6"};
      DatagramBuilder builder(with_templates, receiver);
      builder.TryAdd(Heard("K9XYZ"));
      IpfixTestDecoder decoder;
      // Gives the decoder the templates for the rounds without them; in the other rounds the
      // datagram simply brings them again.
      decoder.Decode(DatagramBuilder(true, kReceiver).Finish(0, 0, 1));
      const testing::Datagram d = decoder.Decode(builder.Finish(0, 0, 1));
      // The receiver record: four length bytes, the call, the locator and 18 bytes of software.
      const std::size_t record = 4 + std::strlen(c.call) + std::strlen(c.locator) + 18;
      // With templates, two template sets stand before the receiver set, so it has index 2.
      const std::size_t receiver_set = d.set_lengths.at(with_templates ? 2 : 0);
      // The 4 subtracted is the set header. For DL1ABC and JO31ab the record is 4 + 6 + 6 + 18 =
      // 34 bytes, so the set has 38 and needs 2 more to reach 40.
      EXPECT_EQ(receiver_set - 4 - record, c.padding) << c.call << " " << c.locator;
      ASSERT_EQ(d.receivers.size(), 1u) << c.call << " " << c.locator;
      EXPECT_EQ(d.receivers[0].text.at("receiverCallsign"), c.call);
      EXPECT_EQ(d.receivers[0].text.at("receiverLocator"), c.locator);
      EXPECT_EQ(d.senders.size(), 1u);
    }
  }
}

TEST(DatagramBuilder, SenderSetsOfEveryPaddingReadBackExactly) {
  // Callsigns of 3 to 6 characters and 1 to 4 records give every remainder of both sender sets.
  for (const auto hz : {std::optional<std::uint64_t>(14230000), std::optional<std::uint64_t>()}) {
    for (const std::string call : {"K1A", "K1AB", "K1ABC", "DL1ABC"}) {
      for (std::size_t count = 1; count <= 4; ++count) {
        DatagramBuilder builder(true, kReceiver);
        // The same station is added repeatedly and must come back as often: the builder does not
        // filter duplicates.
        for (std::size_t i = 0; i < count; ++i) builder.TryAdd(Heard(call, hz));
        IpfixTestDecoder decoder;
        const testing::Datagram d = decoder.Decode(builder.Finish(0, 0, 1));
        EXPECT_EQ(d.senders.size(), count) << call << " x" << count;
      }
    }
  }
}

// What a strict reader makes of the layout this library sent before: a receiver template of three
// texts allows a 3-byte record, so the 3 bytes of padding after a 6/6 station read as one more,
// empty, receiver. The test decoder refuses such a datagram.
TEST(IpfixTestDecoder, RefusesPaddingAStrictReaderTakesForARecord) {
  Bytes d;
  const auto text_field = [&d](std::uint16_t id) {
    // The top bit says that an enterprise number follows the length, which makes a field
    // description 8 bytes instead of 4.
    PutU16(d, 0x8000 | id);
    PutU16(d, 0xFFFF);
    PutU32(d, kEnterprise);
  };
  PutU16(d, 10);
  PutU16(d, 0);  // length, patched below
  PutU32(d, 0);
  PutU32(d, 0);
  PutU32(d, 1);
  PutU16(d, 3);  // options template set: 4 + 6 + 3 * 8 = 34 bytes, padded to 36
  PutU16(d, 36);
  PutU16(d, 0x9992);
  // The field count, followed by the scope count: three fields, the first of which is the scope.
  PutU16(d, 3);
  PutU16(d, 1);
  text_field(2);
  text_field(4);
  text_field(8);
  d.insert(d.end(), 2, 0);
  PutU16(d, 0x9992);  // data set: 4 + 33, padded to 40
  PutU16(d, 40);
  PutText(d, "DL1ABC");
  PutText(d, "JO31ab");
  PutText(d, "Spotwright 1.0.0.6");
  d.insert(d.end(), 3, 0);
  // The total length sits at offset 2: a 16-byte header, 36 bytes of templates and 40 of data make
  // 92.
  PatchU16(d, 2, static_cast<std::uint16_t>(d.size()));

  IpfixTestDecoder decoder;
  try {
    decoder.Decode(d);
    ADD_FAILURE() << "decoded";
  } catch (const std::runtime_error& error) {
    // The message is checked so that a refusal for some other reason, such as a wrong length in
    // the bytes above, does not pass for the padding rule.
    EXPECT_NE(std::string(error.what()).find("padding"), std::string::npos) << error.what();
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
    // Four length bytes and the callsign, as the other three texts are empty. K1A gives 7 bytes,
    // so with its header the set has 11 and is padded to 12.
    const std::size_t receiver_record = 1 + call.size() + 1 + 1 + 1;
    EXPECT_EQ(d.set_lengths.at(0), (4 + receiver_record + 3) / 4 * 4) << call;
    // The message header is 16 bytes, so the whole datagram is a multiple of 4 when each set is.
    EXPECT_EQ(bytes.size() % 4, 0u);
  }
}

TEST(DatagramBuilder, CutsLongTextsAt254BytesOnACharacterBoundary) {
  std::string software;
  for (int i = 0; i < 200; ++i) software += "\xE2\x82\xAC";  // 600 bytes of euro signs
  DatagramBuilder builder(true, Receiver{"DL1ABC", "", software});
  IpfixTestDecoder decoder;
  const testing::Datagram d = decoder.Decode(builder.Finish(0, 0, 1));
  // A euro sign takes 3 bytes, so 254 would cut into the 85th; 84 whole ones make 252.
  EXPECT_EQ(d.receivers.at(0).text.at("decoderSoftware"), software.substr(0, 252));
}

TEST(DatagramBuilder, StopsTakingSendersAtTheCap) {
  DatagramBuilder builder(true, kReceiver);
  std::size_t taken = 0;
  // Four digits keep the callsign at 8 characters, so each record has the same 24 bytes: 9 for the
  // call, 5 for the frequency, 5 for the mode, 1 for the source and 4 for the time.
  while (builder.TryAdd(Heard("K" + std::to_string(1000 + taken) + "ABC"))) {
    ++taken;
    // Finish can be called between additions: it neither ends the builder nor changes its size.
    ASSERT_EQ(builder.Finish(0, 0, 1).size(), builder.size());
    // Ends the test if the cap is not applied, instead of looping on.
    ASSERT_LT(taken, 1000u);
  }
  EXPECT_LE(builder.size(), kMaxDatagramBytes);
  EXPECT_GT(builder.size() + 24 + 3,
            kMaxDatagramBytes);  // the refused 24-byte record (and padding) did not fit
  // The refused sender must leave no trace: the count and the decoded records show just those that
  // were taken.
  EXPECT_EQ(builder.sender_count(), taken);
  IpfixTestDecoder decoder;
  EXPECT_EQ(decoder.Decode(builder.Finish(0, 0, 1)).senders.size(), taken);
}

}  // namespace
}  // namespace spotwright::psk
