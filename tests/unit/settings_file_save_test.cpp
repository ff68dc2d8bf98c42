#include "settings/settings_file_save.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"

namespace spotwright {
namespace {

constexpr char16_t kPath[] = u"C:\\Spotwright\\Spotwright.ini";
const std::string kOld = "[TfrmMain]\nFormVersion=0\nedMyCall_Text=K1ABC\n";

struct PowerCut {};

// A disk that loses, in a power cut, whatever had not reached it: a file's content reaches it
// when the file is flushed; a new name when its file is flushed; a rename at once (it is made
// with write-through) but not the content of the file renamed. Every operation is a step, and
// the power can be cut before any of them. The settings file itself (kPath) can be written in
// place unless `file_writable` is false; a folder that takes no new file ("copy" failing)
// refuses to make it when it is missing.
class DiskModel : public SettingsFileOperations {
 public:
  DiskModel() {
    files_[0] = {kOld, kOld};
    names_[kPath] = 0;
    names_on_disk_[kPath] = 0;
  }

  // The power goes after this many more steps.
  std::optional<int> steps_until_cut;
  int steps = 0;
  // An operation on the copy of this name fails ("copy", "write", "flush", "replace"); "copy"
  // stands for a folder that takes no new file.
  std::string failing;
  bool file_writable = true;

  // The file's content as the program reads it now; nullopt when it does not exist.
  std::optional<std::string> Content(std::u16string_view path) const {
    const auto name = names_.find(std::u16string(path));
    if (name == names_.end()) return std::nullopt;
    return files_.at(name->second).written;
  }
  // The file's content once the power is back.
  std::optional<std::string> ContentAfterPowerCut(std::u16string_view path) const {
    const auto name = names_on_disk_.find(std::u16string(path));
    if (name == names_on_disk_.end()) return std::nullopt;
    return files_.at(name->second).on_disk;
  }
  std::vector<std::u16string> Names() const {
    std::vector<std::u16string> names;
    for (const auto& [name, file] : names_) names.push_back(name);
    return names;
  }

  bool MakeCopy(std::u16string_view file, std::u16string_view copy) override {
    if (!Step() || failing == "copy") return false;
    const std::optional<std::string> content = Content(file);
    files_[next_file_] = {content.value_or(""), ""};
    names_[std::u16string(copy)] = next_file_++;
    return true;
  }
  bool WriteKey(std::u16string_view path, std::u16string_view, std::u16string_view key,
                std::u16string_view value) override {
    if (!Step() || !Writable(path, "write")) return false;
    const std::u16string name(path);
    if (names_.count(name) == 0) {
      if (failing == "copy") return false;  // the folder takes no new file
      files_[next_file_] = {"", ""};
      names_[name] = next_file_++;
    }
    files_.at(names_.at(name)).written += ToUtf8(key) + "=" + ToUtf8(value) + "\n";
    return true;
  }
  bool Flush(std::u16string_view path) override {
    if (!Step() || !Writable(path, "flush")) return false;
    const int file = names_.at(std::u16string(path));
    files_.at(file).on_disk = files_.at(file).written;
    names_on_disk_[std::u16string(path)] = file;
    return true;
  }
  bool Replace(std::u16string_view copy, std::u16string_view file) override {
    if (!Step() || failing == "replace") return false;
    const int moved = names_.at(std::u16string(copy));
    names_.erase(std::u16string(copy));
    names_[std::u16string(file)] = moved;
    names_on_disk_.erase(std::u16string(copy));
    names_on_disk_[std::u16string(file)] = moved;
    return true;
  }
  void Remove(std::u16string_view path) override {
    if (!Step()) return;
    names_.erase(std::u16string(path));
    names_on_disk_.erase(std::u16string(path));
  }

 private:
  struct File {
    std::string written;  // what the program wrote
    std::string on_disk;  // what of it has reached the disk
  };

  bool Writable(std::u16string_view path, std::string_view operation) const {
    return path == kPath ? file_writable : failing != operation;
  }

  // False once the power is gone: nothing happens any more.
  bool Step() {
    if (power_gone_) return false;
    if (steps_until_cut && *steps_until_cut == steps) {
      power_gone_ = true;
      throw PowerCut{};
    }
    ++steps;
    return true;
  }

  std::map<int, File> files_;
  std::map<std::u16string, int> names_;
  std::map<std::u16string, int> names_on_disk_;
  int next_file_ = 1;
  bool power_gone_ = false;
};

const std::string kNew = kOld + "FormVersion=0\nNormPos=10,20,317,273\nedMyCall_Text=DL1ABC\n";

bool Save(SettingsFileSave& save) {
  return save.Write(u"TfrmMain", u"FormVersion", u"0") &&
         save.Write(u"TfrmMain", u"NormPos", u"10,20,317,273") &&
         save.Write(u"TfrmMain", u"edMyCall_Text", u"DL1ABC") && save.Commit();
}

TEST(SettingsFileSave, APowerCutAfterAnyStepLeavesTheOldFileOrTheNewOneWhole) {
  DiskModel whole_run;
  {
    SettingsFileSave save(whole_run, kPath, 4242);
    ASSERT_TRUE(Save(save));
  }
  ASSERT_EQ(whole_run.Content(kPath), kNew);
  ASSERT_EQ(whole_run.ContentAfterPowerCut(kPath), kNew);
  ASSERT_GE(whole_run.steps, 6);

  bool saw_old = false, saw_new = false;
  for (int cut = 0; cut <= whole_run.steps; ++cut) {
    SCOPED_TRACE(cut);
    DiskModel disk;
    disk.steps_until_cut = cut;
    try {
      SettingsFileSave save(disk, kPath, 4242);
      Save(save);
    } catch (const PowerCut&) {
    }
    const std::optional<std::string> after = disk.ContentAfterPowerCut(kPath);
    ASSERT_TRUE(after == kOld || after == kNew) << (after ? *after : "(no file)");
    saw_old = saw_old || after == kOld;
    saw_new = saw_new || after == kNew;
  }
  EXPECT_TRUE(saw_old && saw_new);
}

TEST(SettingsFileSave, TheCopyIsNamedAfterTheProcessSoTwoSavesDoNotMix) {
  DiskModel disk;
  SettingsFileSave first(disk, kPath, 100);
  SettingsFileSave second(disk, kPath, 200);
  EXPECT_EQ(first.copy_path(), u"C:\\Spotwright\\Spotwright.ini.100.saving");
  EXPECT_EQ(second.copy_path(), u"C:\\Spotwright\\Spotwright.ini.200.saving");

  ASSERT_TRUE(first.Write(u"TfrmMain", u"edMyCall_Text", u"F4XYZ"));
  ASSERT_TRUE(second.Write(u"TfrmMain", u"edMyCall_Text", u"DL1ABC"));
  EXPECT_EQ(first.ReadPath(), first.copy_path());
  ASSERT_TRUE(first.Write(u"TfrmMain", u"edMyGrid_Text", u"JN18"));
  ASSERT_TRUE(second.Write(u"TfrmMain", u"edMyGrid_Text", u"JO31"));
  ASSERT_TRUE(first.Commit());
  EXPECT_EQ(disk.Content(kPath), kOld + "edMyCall_Text=F4XYZ\nedMyGrid_Text=JN18\n");
  ASSERT_TRUE(second.Commit());

  // The last save wins whole; each began from the file as it was when it began.
  EXPECT_EQ(disk.Content(kPath), kOld + "edMyCall_Text=DL1ABC\nedMyGrid_Text=JO31\n");
  EXPECT_EQ(disk.Names(), std::vector<std::u16string>{kPath});
  EXPECT_EQ(first.ReadPath(), kPath);
}

TEST(SettingsFileSave, AStepThatFailsLeavesTheOldFileAndNoCopy) {
  for (const std::string failing : {"copy", "write", "flush", "replace"}) {
    SCOPED_TRACE(failing);
    DiskModel disk;
    disk.failing = failing;
    disk.file_writable = false;  // nor can it be written in place
    {
      SettingsFileSave save(disk, kPath, 4242);
      EXPECT_FALSE(Save(save));
      EXPECT_EQ(save.ReadPath(), kPath);
    }
    EXPECT_EQ(disk.Content(kPath), kOld);
    EXPECT_EQ(disk.ContentAfterPowerCut(kPath), kOld);
    EXPECT_EQ(disk.Names(), std::vector<std::u16string>{kPath});
  }
}

TEST(SettingsFileSave, WhereNoCopyCanTakeTheFilesPlaceTheFileIsWrittenInPlaceAndFlushed) {
  struct Case {
    std::string failing;  // the step of the copy's way that fails
    bool file_exists;
    bool saved;  // and then flushed; else the file is as it was
  };
  const std::vector<Case> cases = {
      {"copy", true, true},     // a folder that takes no new file
      {"replace", true, true},  // one whose files may not be replaced
      {"copy", false, false},   // no file yet, and the folder takes none
      {"write", true, false},   // a disk that fails is not written on in place
      {"flush", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing + (c.file_exists ? "" : ", no file"));
    DiskModel disk;
    if (!c.file_exists) disk.Remove(kPath);
    disk.failing = c.failing;
    {
      SettingsFileSave save(disk, kPath, 4242);
      EXPECT_EQ(Save(save), c.saved);
      EXPECT_EQ(save.ReadPath(), kPath);
    }
    const std::optional<std::string> old = c.file_exists ? std::optional(kOld) : std::nullopt;
    EXPECT_EQ(disk.Content(kPath), c.saved ? kNew : old);
    EXPECT_EQ(disk.ContentAfterPowerCut(kPath), c.saved ? kNew : old);
    EXPECT_EQ(disk.Names(),
              c.file_exists ? std::vector<std::u16string>{kPath} : std::vector<std::u16string>{});
  }
}

TEST(SettingsFileSave, ASaveLeftUncommittedIsDropped) {
  DiskModel disk;
  {
    SettingsFileSave save(disk, kPath, 4242);
    ASSERT_TRUE(save.Write(u"TfrmMain", u"FormVersion", u"0"));
    EXPECT_EQ(disk.Names().size(), 2u);
  }
  EXPECT_EQ(disk.Content(kPath), kOld);
  EXPECT_EQ(disk.Names(), std::vector<std::u16string>{kPath});
}

TEST(SettingsFileSave, AFirstSaveMakesTheFile) {
  DiskModel disk;
  disk.Remove(kPath);
  SettingsFileSave save(disk, kPath, 4242);
  ASSERT_TRUE(save.Write(u"TfrmMain", u"FormVersion", u"0"));
  ASSERT_TRUE(save.Commit());
  EXPECT_EQ(disk.ContentAfterPowerCut(kPath), "FormVersion=0\n");
}

}  // namespace
}  // namespace spotwright
