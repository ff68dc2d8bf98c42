#include "common/callsign.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace spotwright {
namespace {

struct CallCase {
  std::string text;
  std::optional<std::string> call;  // NormalizeCallsign
  std::optional<std::string> base;  // BaseCallsign
};

TEST(CallsignTest, RealCallsAreTakenAndJunkIsNot) {
  const std::string twenty_letters(20, 'Q');
  const CallCase cases[] = {
      {"W1AW", "W1AW", "W1AW"},
      {"K1ABC/P", "K1ABC/P", "K1ABC"},
      {"DL1ABC/P", "DL1ABC/P", "DL1ABC"},
      {"F/G0ABC", "F/G0ABC", "G0ABC"},
      {"VP2E/K1ABC", "VP2E/K1ABC", "K1ABC"},  // both parts look like calls: the longer one
      {"K1AB/VP2E", "K1AB/VP2E", "K1AB"},     // equal length: the longer suffix
      {"4X4ABC", "4X4ABC", "4X4ABC"},
      {"9A1A", "9A1A", "9A1A"},
      {"3DA0RS", "3DA0RS", "3DA0RS"},
      {"8J1RL", "8J1RL", "8J1RL"},
      {"GB70ABC", "GB70ABC", "GB70ABC"},
      {"TM100X", "TM100X", "TM100X"},
      {"K1A", "K1A", "K1A"},
      {"K1ABCD", "K1ABCD", "K1ABCD"},  // a suffix of four letters
      {"K1ABCD/P", "K1ABCD/P", "K1ABCD"},
      {"G0ABC", "G0ABC", "G0ABC"},
      {"G0ABC/P", "G0ABC/P", "G0ABC"},
      {"VK2XYZ/MM", "VK2XYZ/MM", "VK2XYZ"},
      {"G0ABC/QRP", "G0ABC/QRP", "G0ABC"},
      {"2E0ABC", "2E0ABC", "2E0ABC"},
      {"VE3/DL1ABC/P", "VE3/DL1ABC/P", "DL1ABC"},
      {"g0abc/p", "G0ABC/P", "G0ABC"},
      {"TEST", std::nullopt, std::nullopt},
      {"QRZ", std::nullopt, std::nullopt},
      {"QRZ?", std::nullopt, std::nullopt},
      {"CQ", std::nullopt, std::nullopt},
      {"123", std::nullopt, std::nullopt},
      {"5NN", std::nullopt, std::nullopt},  // a report: digits and letters, but no prefix
      {"1ABC", std::nullopt, std::nullopt},
      {"1ABC/P", std::nullopt, std::nullopt},
      {"59NN", std::nullopt, std::nullopt},
      {"K1 ABC", std::nullopt, std::nullopt},
      {"K1ABC/", std::nullopt, std::nullopt},
      {"/P", std::nullopt, std::nullopt},
      {"=K1ABC", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {twenty_letters, std::nullopt, std::nullopt},
      {"K1", std::nullopt, std::nullopt},              // no suffix
      {"K1ABCDE", std::nullopt, std::nullopt},         // a suffix of five letters
      {"ABCD1A", std::nullopt, std::nullopt},          // a prefix of four
      {"K12345A", "K12345A", "K12345A"},               // "K1" and four digits
      {"K1234567A", std::nullopt, std::nullopt},       // too many digits either way
      {"G0ABC/M0XYZ", std::nullopt, std::nullopt},     // two whole calls
      {"EA/G0ABC/P/QRP", std::nullopt, std::nullopt},  // four parts
      {"K1//P", std::nullopt, std::nullopt},
      {"K1ABC-1", std::nullopt, std::nullopt},
      {"F4\"XY", std::nullopt, std::nullopt},
      {"F4X,Y", std::nullopt, std::nullopt},
      {"F4XY\r\n", std::nullopt, std::nullopt},
      {"\xD0\x96"
       "7\xD0\x90\xD0\x91",
       std::nullopt, std::nullopt},                         // Cyrillic
      {"DL1ABCDEFGHIJKLMNOP", std::nullopt, std::nullopt},  // 19 characters of junk
  };
  for (const CallCase& c : cases) {
    EXPECT_EQ(NormalizeCallsign(c.text), c.call) << c.text;
    EXPECT_EQ(BaseCallsign(c.text), c.base) << c.text;
  }
}

// My Call against the call heard: the same station whatever portable marks either carries.
TEST(CallsignTest, TheSameStationHasTheSameCallsignProper) {
  const struct {
    const char* mine;
    const char* heard;
    bool same;
  } cases[] = {
      {"G0ABC/P", "G0ABC", true},  {"G0ABC", "G0ABC/P", true},   {"F/G0ABC", "G0ABC/QRP", true},
      {"g0abc/p", "G0ABC", true},  {"K1ABCD/P", "K1ABCD", true}, {"G0ABC/P", "G0ABD", false},
      {"G0ABC/P", "M0ABC", false}, {"K1ABC/P", "K1AB", false},   {"VP2E/K1ABC", "VP2E", false},
  };
  for (const auto& c : cases) {
    const auto mine = BaseCallsign(c.mine);
    const auto heard = BaseCallsign(c.heard);
    ASSERT_TRUE(mine && heard) << c.mine << " " << c.heard;
    EXPECT_EQ(*mine == *heard, c.same) << c.mine << " " << c.heard;
  }
}

}  // namespace
}  // namespace spotwright
