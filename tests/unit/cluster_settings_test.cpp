/*
 * Checks how the cluster settings are read from the profile and saved from the dialog.
 * ParseNodeAddress accepts only a host with a port, and without a valid node the destination is
 * off. The password is stored as a prefix and hex digits, and SaveSpottingSettingsFields compares
 * the fields as shown with the fields as edited to decide which keys to write.
 */
#include "cluster/cluster_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_profile.h"
#include "spots/spotting_settings_fields.h"

namespace spotwright {
namespace {

using testing::MemoryProfile;

TEST(ClusterSettingsTest, TheNodeIsHostAndPortOrTheDestinationIsOff) {
  EXPECT_EQ(ParseNodeAddress(u" dxc.example.net:7300 "), (NodeAddress{u"dxc.example.net", 7300}));
  EXPECT_EQ(ParseNodeAddress(u"127.0.0.1:7373"), (NodeAddress{u"127.0.0.1", 7373}));
  EXPECT_EQ(ParseNodeAddress(u"[::1]:23"), (NodeAddress{u"::1", 23}));
  // These fail for a missing or empty port, an empty host, a port above 65535, a space inside, a
  // leading hyphen or an empty part between dots. An IPv6 address in brackets still needs its
  // port.
  for (const char16_t* off : {u"", u"   ", u"dxc.example.net", u"dxc:", u":7300", u"dxc:70000",
                              u"dx c:7300", u"[::1]", u"-dxc:7300", u"a..b:7300"}) {
    EXPECT_FALSE(ParseNodeAddress(off)) << ToUtf8(off);
  }
  MemoryProfile profile({{u"Cluster", {{u"Node", u"127.0.0.1:7373"}, {u"Login", u" dl1abc-2 "}}}});
  const ClusterSettings settings = ReadClusterSettings(profile);
  EXPECT_EQ(settings.node, (NodeAddress{u"127.0.0.1", 7373}));
  // Reading trims the spaces but leaves the letters as typed.
  EXPECT_EQ(settings.login, u"dl1abc-2");
  MemoryProfile empty;
  EXPECT_FALSE(ReadClusterSettings(empty).node);
}

TEST(ClusterSettingsTest, ThePasswordIsKeptOnlyInItsProtectedForm) {
  // The length is given because the second byte is zero and would end the string. The literal is
  // split because a, b and c are hex digits and would join the escape before them.
  const std::string bytes(
      "\x01\x00\xff\x7f"
      "abc",
      7);
  const std::u16string text = SealedPasswordText(bytes);
  EXPECT_EQ(text, u"dpapi:0100FF7F616263");
  EXPECT_EQ(SealedPasswordBytes(text), bytes);
  EXPECT_EQ(SealedPasswordBytes(u"dpapi:0100ff7f616263"), bytes);
  // A password typed into the file in the clear, or a damaged text, is never used.
  for (const char16_t* unusable : {u"secret", u"dpapi:", u"dpapi:0", u"dpapi:0G", u"DPAPI:00"}) {
    EXPECT_FALSE(SealedPasswordBytes(unusable)) << ToUtf8(unusable);
  }
}

TEST(ClusterSettingsTest, TheDialogWritesTheClusterKeysOnlyWhenChanged) {
  MemoryProfile profile({{u"Cluster", {{u"Password", u"dpapi:00"}}}});
  const SpottingSettingsFields shown = ReadSpottingSettingsFields(profile);
  EXPECT_EQ(shown.cluster_password, u"dpapi:00");
  SpottingSettingsFields edited = shown;
  edited.cluster_node = u" 127.0.0.1:7373 ";
  ASSERT_TRUE(SaveSpottingSettingsFields(profile, shown, edited));
  EXPECT_EQ(profile.written, (std::vector<std::u16string>{u"Cluster/Node"}));
  EXPECT_EQ(*profile.Stored(u"Cluster", u"Node"), u"127.0.0.1:7373");
  edited = ReadSpottingSettingsFields(profile);
  // The comparison base is read again after the first save; with the old one, the node would count
  // as changed and be written a second time.
  const SpottingSettingsFields before = edited;
  edited.cluster_password = u"dpapi:0102";
  edited.cluster_login = u"DL1ABC-2";
  profile.written.clear();
  ASSERT_TRUE(SaveSpottingSettingsFields(profile, before, edited));
  EXPECT_EQ(profile.written, (std::vector<std::u16string>{u"Cluster/Login", u"Cluster/Password"}));
  EXPECT_EQ(ReadClusterSettings(profile).sealed_password, u"dpapi:0102");
}

}  // namespace
}  // namespace spotwright
