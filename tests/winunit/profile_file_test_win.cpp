// The settings file's save on the real file system: the writes go into a copy named after the
// process, the file changes only when the save is committed, and a save dropped half-way
// leaves the file as it was and no copy behind.
#include "settings/profile_file_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace spotwright::wintest {
namespace {

bool Exists(const std::u16string& path) {
  return GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.c_str())) !=
         INVALID_FILE_ATTRIBUTES;
}

std::u16string StoredCall(const std::u16string& path) {
  wchar_t value[64] = {};
  GetPrivateProfileStringW(L"TfrmMain", L"edMyCall_Text", L"", value, 64,
                           reinterpret_cast<const wchar_t*>(path.c_str()));
  return std::u16string(value, value + lstrlenW(value));
}

class ProfileFileOnDisk : public ::testing::Test {
 protected:
  ProfileFileOnDisk() {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    path_ = std::u16string(folder, folder + lstrlenW(folder)) + u"spotwright-profile-test.ini";
    WritePrivateProfileStringW(L"TfrmMain", L"edMyCall_Text", L"K1ABC", Path());
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, Path());
  }
  ~ProfileFileOnDisk() override { DeleteFileW(Path()); }

  const wchar_t* Path() const { return reinterpret_cast<const wchar_t*>(path_.c_str()); }

  std::u16string path_;
};

TEST_F(ProfileFileOnDisk, WritesGoIntoACopyNamedAfterTheProcessUntilTheCommit) {
  ProfileFileWin profile(path_);
  const std::wstring process = std::to_wstring(GetCurrentProcessId());
  const std::u16string copy =
      path_ + u"." + std::u16string(process.begin(), process.end()) + u".saving";
  EXPECT_EQ(profile.copy_path(), copy);

  ASSERT_TRUE(profile.WriteString(u"TfrmMain", u"edMyCall_Text", u"DL1ABC"));
  EXPECT_TRUE(Exists(copy));
  EXPECT_EQ(StoredCall(path_), u"K1ABC");
  EXPECT_EQ(profile.ReadString(u"TfrmMain", u"edMyCall_Text", u""), u"DL1ABC");

  ASSERT_TRUE(profile.Commit());
  EXPECT_FALSE(Exists(copy));
  EXPECT_EQ(StoredCall(path_), u"DL1ABC");
}

TEST_F(ProfileFileOnDisk, ASaveDroppedHalfWayLeavesTheFileAndNoCopy) {
  std::u16string copy;
  {
    ProfileFileWin profile(path_);
    copy = profile.copy_path();
    ASSERT_TRUE(profile.WriteString(u"TfrmMain", u"edMyCall_Text", u"DL1ABC"));
    ASSERT_TRUE(Exists(copy));
  }
  EXPECT_FALSE(Exists(copy));
  EXPECT_EQ(StoredCall(path_), u"K1ABC");
}

}  // namespace
}  // namespace spotwright::wintest
