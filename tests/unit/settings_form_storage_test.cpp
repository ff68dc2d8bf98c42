/*
 * Checks how FormStorage saves a form's window position, check boxes and edit texts to a section
 * of keys and restores them. Harness joins it to three fakes that stand for the settings file, the
 * form and the window. Restore reads the profile's lines, places the window and fills the form;
 * Save writes every key back and then commits. Save does nothing before a Restore, and each of the
 * two acts once per storage, so the test that reads saved values back uses a second Harness.
 */
#include "settings/form_storage.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/settings_values.h"
#include "core/text.h"
#include "core/user_error.h"
#include "fake_form.h"

namespace spotwright {
namespace {

using testing::FakeForm;
using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

// An INI section kept in memory. Reading gives what the profile functions give: the value
// trimmed, one enclosing pair of quotes removed, the first of duplicated keys.
class MemoryProfile : public ProfileFile {
 public:
  Pairs lines;                          // the section's keys and stored values, in file order
  std::vector<std::u16string> written;  // keys in the order they were written
  bool writes_fail = false;
  // The failed call is still counted, so a test can tell a commit that failed from one that was
  // never made.
  bool commit_fails = false;
  int commits = 0;

  // A key stored with an empty value gives an empty text, not the fallback. Trimming comes before
  // unquoting, so spaces inside the quotes are kept.
  std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                            std::u16string_view fallback) override {
    EXPECT_EQ(section, u"TfrmMain");
    for (const auto& [stored_key, value] : lines) {
      if (stored_key == key) return UnwrapQuoted(Trim(value));
    }
    return std::u16string(fallback);
  }
  // Stores the value as given, quotes included. A key already present keeps its place in the
  // section and a new one goes to the end. A write set to fail leaves no trace in either list.
  bool WriteString(std::u16string_view section, std::u16string_view key,
                   std::u16string_view value) override {
    EXPECT_EQ(section, u"TfrmMain");
    if (writes_fail) return false;
    written.emplace_back(key);
    for (auto& [stored_key, stored] : lines) {
      if (stored_key == key) {
        stored = value;
        return true;
      }
    }
    lines.emplace_back(key, value);
    return true;
  }
  bool Commit() override {
    ++commits;
    return !commit_fails;
  }

  // Gives the value as stored, without the trimming and unquoting of ReadString. The pointer is
  // null for an absent key and holds only until lines changes.
  const std::u16string* Find(std::u16string_view key) const {
    for (const auto& [stored_key, value] : lines) {
      if (stored_key == key) return &value;
    }
    return nullptr;
  }
};

// A window whose state the test sets by hand. What Apply is given is recorded and also becomes the
// current placement.
class FakeWindowPlacement : public WindowPlacement {
 public:
  // In order: flags, show command, minimised position, maximised position and normal rectangle.
  // The rectangle's size, 507 - 200 by 403 - 150, returns in most expected positions.
  Placement placement{0, 1, {-1, -1}, {-1, -1}, {200, 150, 507, 403}};
  bool minimized = false;
  int ppi = 96;
  ScreenSize screen{1920, 1080};
  // The second rectangle is 40 shorter than the first, and it is the one that limits a restored
  // window: its lowest top is 1040 - 253 = 787.
  std::vector<Monitor> monitors{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}};
  std::vector<Placement> applied;
  bool apply_fails = false;

  Placement Current() const override { return placement; }
  // Throws before recording, so a failed placement leaves both the list and the current placement
  // as they were.
  void Apply(const Placement& p) override {
    if (apply_fails) throw UserError("The window can not be placed.");
    applied.push_back(p);
    placement = p;
  }
  bool IsApplicationMinimized() const override { return minimized; }
  int ScreenPixelsPerInch() const override { return ppi; }
  ScreenSize PrimaryScreenSize() const override { return screen; }
  std::vector<Monitor> Monitors() const override { return monitors; }
};

struct Harness {
  MemoryProfile profile;
  FakeForm form;
  FakeWindowPlacement window;
  // Must stay the last member: members are built in the order of declaration, and the storage is
  // handed the three fakes above it.
  FormStorage storage{profile, form, window};
};

TEST(FormStorageSave, WritesEveryKeyInOrder) {
  Harness h;
  h.window.placement = {2, 1, {-32000, -32000}, {-1, -1}, {200, 150, 507, 403}};
  h.window.ppi = 120;
  h.window.screen = {1280, 1024};
  h.form.checks[CheckBox::DxSummit] = true;
  h.form.checks[CheckBox::PskReporter] = true;
  h.form.edits[Edit::MyCall] = u"  K1ABC ";
  h.form.edits[Edit::MyGrid] = u"\"FN42\"";
  h.form.edits[Edit::MmsstvPath] = u"C:\\Ham Radio\\MMSSTV\\MMSSTV.EXE";
  // Needed before Save has any effect. The profile is still empty, so it changes nothing set
  // above.
  h.storage.Restore();
  h.storage.Save();
  // Both positions are written twice, under a key with the screen size and under a plain one,
  // which is what a restore on another screen falls back on. The call is stored trimmed. The
  // quoted grid gets one more pair of quotes, because reading takes one pair off.
  const Pairs expected = {
      {u"FormVersion", u"0"},
      {u"Flags", u"2"},
      {u"ShowCmd", u"1"},
      {u"PixelsPerInch", u"120"},
      {u"MinMaxPos(1280x1024)", u"-32000,-32000,-1,-1"},
      {u"MinMaxPos", u"-32000,-32000,-1,-1"},
      {u"NormPos(1280x1024)", u"200,150,507,403"},
      {u"NormPos", u"200,150,507,403"},
      {u"Visible", u"0"},
      {u"cbDXSummit_Checked", u"True"},
      {u"cbOmnirig_Checked", u"False"},
      {u"cbPSKReporter_Checked", u"True"},
      {u"edMyCall_Text", u"K1ABC"},
      {u"edMyGrid_Text", u"\"\"FN42\"\""},
      {u"edMMSSTVVPath_Text", u"C:\\Ham Radio\\MMSSTV\\MMSSTV.EXE"},
  };
  EXPECT_EQ(h.profile.lines, expected);
  std::vector<std::u16string> keys;
  for (const auto& line : expected) keys.push_back(line.first);
  // The lines alone would not show a key written twice, since the second write replaces the first
  // in place.
  EXPECT_EQ(h.profile.written, keys);
  EXPECT_EQ(h.profile.commits, 1);
}

// The window itself reports show command 1; the minimised application overrides it.
TEST(FormStorageSave, AMinimisedApplicationIsStoredWithShowCommandTwo) {
  Harness h;
  h.window.placement.show_cmd = 1;
  h.window.minimized = true;
  h.storage.Restore();
  h.storage.Save();
  ASSERT_NE(h.profile.Find(u"ShowCmd"), nullptr);
  EXPECT_EQ(*h.profile.Find(u"ShowCmd"), u"2");
}

// A save before the restore would replace the stored settings with whatever the form holds before
// they are read.
TEST(FormStorageSave, HappensOnceAndNeverBeforeARestore) {
  Harness h;
  h.storage.Save();
  EXPECT_TRUE(h.profile.written.empty());
  EXPECT_EQ(h.profile.commits, 0);

  h.storage.Restore();
  h.storage.Save();
  const std::size_t first_save = h.profile.written.size();
  EXPECT_EQ(first_save, 15u);
  // Makes the form differ from what was saved, as it would when a second save had something new to
  // write.
  h.form.edits[Edit::MyCall] = u"CHANGED";
  h.storage.Save();
  EXPECT_EQ(h.profile.written.size(), first_save);
  EXPECT_EQ(h.profile.commits, 1);
}

// The failed attempt counts as the one save, so the second call returns quietly although writes
// would still fail.
TEST(FormStorageSave, AFileThatCanNotBeWrittenIsReportedOnceAndNotCommitted) {
  Harness h;
  h.profile.writes_fail = true;
  h.storage.Restore();
  EXPECT_THROW(h.storage.Save(), UserError);
  EXPECT_EQ(h.profile.commits, 0);
  EXPECT_NO_THROW(h.storage.Save());  // a second close shows no second box
}

// Here every key is written and the error comes from the commit alone, which is tried once.
TEST(FormStorageSave, AFileThatCanNotBeReplacedIsReported) {
  Harness h;
  h.profile.commit_fails = true;
  h.storage.Restore();
  EXPECT_THROW(h.storage.Save(), UserError);
  EXPECT_EQ(h.profile.commits, 1);
}

TEST(FormStorageRestore, AnEmptyFileLeavesTheWindowAsDesigned) {
  Harness h;
  h.storage.Restore();
  EXPECT_TRUE(h.window.applied.empty());
  // An empty record shows that no edit was set at all, not even to the text it already had.
  EXPECT_TRUE(h.form.writes.empty());
  EXPECT_TRUE(h.form.checks.empty());
  EXPECT_TRUE(h.profile.written.empty());
}

// Texts with quotes of their own are the risky ones: they come back whole only if saving makes up
// for the pair that reading removes.
TEST(FormStorageRestore, ASavedWindowComesBackAsItWas) {
  Harness first;
  first.window.placement.normal = {640, 480, 947, 733};
  first.form.checks[CheckBox::Omnirig] = true;
  first.form.edits[Edit::MyCall] = u"'K1ABC'";
  first.form.edits[Edit::MyGrid] = u"\"FN42\"";
  first.form.edits[Edit::MmsstvPath] = u"D:\\Программы\\MMSSTV.EXE";
  first.storage.Restore();
  first.storage.Save();

  Harness second;
  // Only the stored lines are carried over, so whatever the second form and window show was read
  // from them.
  second.profile.lines = first.profile.lines;
  second.storage.Restore();
  EXPECT_EQ(second.form.checks, first.form.checks);
  EXPECT_EQ(second.form.EditText(Edit::MyCall), u"'K1ABC'");
  EXPECT_EQ(second.form.EditText(Edit::MyGrid), u"\"FN42\"");
  EXPECT_EQ(second.form.EditText(Edit::MmsstvPath), u"D:\\Программы\\MMSSTV.EXE");
  ASSERT_EQ(second.window.applied.size(), 1u);
  // Only the corner comes from the file. The size is the second window's own, 640 + 307 = 947 and
  // 480 + 253 = 733, and agrees because both windows are equally large.
  EXPECT_EQ(second.window.applied[0].normal, (ScreenRect{640, 480, 947, 733}));
  EXPECT_EQ(second.window.applied[0].show_cmd, 1u);  // the show state is never restored
}

// The user's change after the first restore must survive a second call, and the window must not be
// moved again.
TEST(FormStorageRestore, RestoresOnlyOnce) {
  Harness h;
  h.profile.lines = {{u"NormPos", u"10,10,0,0"}, {u"edMyCall_Text", u"K1ABC"}};
  h.storage.Restore();
  h.form.edits[Edit::MyCall] = u"W1AW";
  h.storage.Restore();
  EXPECT_EQ(h.window.applied.size(), 1u);
  EXPECT_EQ(h.form.EditText(Edit::MyCall), u"W1AW");
}

struct PositionCase {
  const char* name;
  Pairs lines;
  std::optional<ScreenRect> applied;  // nullopt: the window is not moved
};

// The window is 307 x 253 at (200, 150) on a 1920 x 1080 screen at 96 ppi.
TEST(FormStorageRestore, PositionTakesTheKeyForThePresentScreenThenThePlainOne) {
  // The stored corner is kept and the window's own size added: 10,20 gives 317 and 273 for the far
  // corner. A missing or unreadable number leaves that coordinate as it is, so "300" keeps the top
  // at 150. A corner off the monitor is pulled back until the window fits, at most to 1920 - 307 =
  // 1613 and 787. The extreme corners would overflow 32 bits if the size were simply added.
  const PositionCase cases[] = {
      {"resolution key",
       {{u"NormPos(1920x1080)", u"30,40,337,293"}, {u"NormPos", u"1,2,3,4"}},
       ScreenRect{30, 40, 337, 293}},
      {"other resolution only, plain key",
       {{u"NormPos(1280x1024)", u"1,2,3,4"}, {u"NormPos", u"50,60,357,313"}},
       ScreenRect{50, 60, 357, 313}},
      {"empty resolution key",
       {{u"NormPos(1920x1080)", u""}, {u"NormPos", u"50,60,0,0"}},
       ScreenRect{50, 60, 357, 313}},
      {"stored size ignored", {{u"NormPos", u"10,20,15,25"}}, ScreenRect{10, 20, 317, 273}},
      {"missing top", {{u"NormPos", u"300"}}, ScreenRect{300, 150, 607, 403}},
      {"garbage left", {{u"NormPos", u"x,70"}}, ScreenRect{200, 70, 507, 323}},
      {"same ppi",
       {{u"NormPos", u"10,20,0,0"}, {u"PixelsPerInch", u"96"}},
       ScreenRect{10, 20, 317, 273}},
      {"other ppi", {{u"NormPos", u"10,20,0,0"}, {u"PixelsPerInch", u"120"}}, std::nullopt},
      {"no position", {{u"Flags", u"0"}, {u"PixelsPerInch", u"96"}}, std::nullopt},
      {"off every monitor", {{u"NormPos", u"-4000,300,0,0"}}, ScreenRect{0, 300, 307, 553}},
      {"below the screen", {{u"NormPos", u"100,3000,0,0"}}, ScreenRect{100, 787, 407, 1040}},
      {"largest corner",
       {{u"NormPos", u"2147483647,2147483647,0,0"}},
       ScreenRect{1613, 787, 1920, 1040}},
      {"smallest corner",
       {{u"NormPos", u"-2147483648,-2147483648,2147483647,2147483647"}},
       ScreenRect{0, 0, 307, 253}},
      {"largest left, smallest top",
       {{u"NormPos(1920x1080)", u"2147483647 -2147483648"}},
       ScreenRect{1613, 0, 1920, 253}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.profile.lines = c.lines;
    h.storage.Restore();
    if (c.applied) {
      ASSERT_EQ(h.window.applied.size(), 1u);
      EXPECT_EQ(h.window.applied[0].normal, *c.applied);
    } else {
      // Without a usable position, or with one saved at another ppi, Apply must not be called at
      // all.
      EXPECT_TRUE(h.window.applied.empty());
    }
  }
}

// The defaults differ. Missing or unreadable flags keep the window's own 7, while missing
// positions become 0,0 and not the window's -1,-1. Each number stands alone: "5,6" fills the
// minimised position and leaves the maximised one at zero.
TEST(FormStorageRestore, FlagsAndMinMaxPositionsDefaultWhenMissing) {
  struct Case {
    const char* name;
    Pairs lines;
    std::uint32_t flags;
    ScreenPoint min_position, max_position;
  };
  const Case cases[] = {
      {"all stored",
       {{u"Flags", u"2"}, {u"MinMaxPos(1920x1080)", u"-1,-2,-3,-4"}},
       2,
       {-1, -2},
       {-3, -4}},
      {"plain key",
       {{u"MinMaxPos(1280x1024)", u"9,9,9,9"}, {u"MinMaxPos", u"5,6"}},
       7,
       {5, 6},
       {0, 0}},
      {"nothing stored", {}, 7, {0, 0}, {0, 0}},
      {"garbage flags", {{u"Flags", u"many"}}, 7, {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.window.placement.flags = 7;
    h.profile.lines = c.lines;
    // Nothing is applied without a position, so each case needs one for its flags to be seen.
    h.profile.lines.emplace_back(u"NormPos", u"10,10,0,0");
    h.storage.Restore();
    ASSERT_EQ(h.window.applied.size(), 1u);
    EXPECT_EQ(h.window.applied[0].flags, c.flags);
    EXPECT_EQ(h.window.applied[0].min_position, c.min_position);
    EXPECT_EQ(h.window.applied[0].max_position, c.max_position);
  }
}

TEST(FormStorageRestore, ANegativeVersionSkipsPositionAndProperties) {
  for (const char16_t* version : {u"-1", u"-2147483648"}) {
    Harness h;
    // Each of these lines would be restored under version 0, so the version alone explains why
    // nothing happens.
    h.profile.lines = {{u"FormVersion", version},
                       {u"NormPos", u"10,10,0,0"},
                       {u"cbDXSummit_Checked", u"True"},
                       {u"edMyCall_Text", u"K1ABC"}};
    h.storage.Restore();
    EXPECT_TRUE(h.window.applied.empty());
    EXPECT_TRUE(h.form.checks.empty());
    EXPECT_TRUE(h.form.edits.empty());
  }
}

// Zero is not negative, so the properties are restored as usual.
TEST(FormStorageRestore, AnUnreadableVersionCountsAsZero) {
  Harness h;
  h.profile.lines = {{u"FormVersion", u"new"}, {u"edMyCall_Text", u"K1ABC"}};
  h.storage.Restore();
  EXPECT_EQ(h.form.EditText(Edit::MyCall), u"K1ABC");
}

TEST(FormStorageRestore, CheckBoxesTakeTrueOrFalseInAnyCaseAndIgnoreTheRest) {
  // {stored value, checked afterwards whatever it was before}
  const std::pair<std::u16string, bool> cases[] = {
      {u"True", true},     {u"true", true},   {u" TRUE ", true},
      {u"\"True\"", true}, {u"False", false}, {u"fAlSe", false},
  };
  for (const auto& [stored, checked] : cases) {
    // Both starting states are tried, since a value that was ignored would pass by chance on a box
    // already in the expected state.
    for (const bool before : {false, true}) {
      SCOPED_TRACE(ToUtf8(stored) + (before ? " over checked" : " over unchecked"));
      Harness h;
      h.form.checks[CheckBox::DxSummit] = before;
      h.profile.lines = {{u"cbDXSummit_Checked", stored}};
      h.storage.Restore();
      EXPECT_EQ(h.form.IsChecked(CheckBox::DxSummit), checked);
    }
  }
  // Anything else, and an absent key, leaves the box as it is.
  for (const std::u16string stored : {u"yes", u"1", u"", u"Tru"}) {
    // The box must keep either state, which shows that unknown text is not taken as False.
    for (const bool before : {false, true}) {
      SCOPED_TRACE(ToUtf8(stored) + (before ? " over checked" : " over unchecked"));
      Harness h;
      h.form.checks[CheckBox::Omnirig] = before;
      h.profile.lines = {{u"cbOmnirig_Checked", stored}};
      h.storage.Restore();
      EXPECT_EQ(h.form.IsChecked(CheckBox::Omnirig), before);
      EXPECT_EQ(h.form.IsChecked(CheckBox::PskReporter), false);  // absent
    }
  }
}

TEST(FormStorageRestore, TextsAreTrimmedAndUnquotedOnce) {
  Harness h;
  // One pair of quotes goes and no more, so the doubled pair around the path leaves one. The
  // spaces inside the grid's quotes outlast the reading, yet the edit ends up without them.
  h.profile.lines = {{u"edMyCall_Text", u"   k1abc   "},
                     {u"edMyGrid_Text", u"\"  fn42  \""},
                     {u"edMMSSTVVPath_Text", u"\"\"C:\\Mixed Case\\MMSSTV.EXE\"\""}};
  h.storage.Restore();
  EXPECT_EQ(h.form.EditText(Edit::MyCall), u"K1ABC");  // the edit takes capitals
  EXPECT_EQ(h.form.EditText(Edit::MyGrid), u"FN42");
  EXPECT_EQ(h.form.EditText(Edit::MmsstvPath), u"\"C:\\Mixed Case\\MMSSTV.EXE\"");
}

TEST(FormStorageRestore, AnAbsentTextKeyLeavesTheEditUntouched) {
  Harness h;
  h.form.edits[Edit::MyGrid] = u"FN42";
  // The key for the call is present but empty; the other two edits have no key at all, and a write
  // count of zero shows they were not even set to their old text.
  h.profile.lines = {{u"edMyCall_Text", u""}};
  h.storage.Restore();
  EXPECT_EQ(h.form.EditText(Edit::MyGrid), u"FN42");
  EXPECT_EQ(h.form.writes[Edit::MyGrid], 0);
  EXPECT_EQ(h.form.writes[Edit::MmsstvPath], 0);
}

// The error from placing the window is held back until the edits are filled, so a bad position
// does not cost the user the stored texts.
TEST(FormStorageRestore, APlacementFailureIsReportedAfterThePropertiesAreBack) {
  Harness h;
  h.window.apply_fails = true;
  h.profile.lines = {{u"NormPos", u"10,10,0,0"}, {u"edMyCall_Text", u"K1ABC"}};
  EXPECT_THROW(h.storage.Restore(), UserError);
  EXPECT_EQ(h.form.EditText(Edit::MyCall), u"K1ABC");
  // The run goes on: the close still saves.
  h.window.apply_fails = false;
  // A restore that threw still counts as done; otherwise this save would be skipped as one made
  // before any restore.
  h.storage.Save();
  EXPECT_EQ(h.profile.commits, 1);
}

}  // namespace
}  // namespace spotwright
