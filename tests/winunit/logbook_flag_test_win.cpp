// The logbook's flag read through the real registry of the current user.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop/desktop_win.h"
#include "logbook/logbook_flag.h"

namespace spotwright::wintest {
namespace {

// The test drives ReadLogbookFlag through a missing, a valid and an invalid value in turn, sharing
// one ProgramState between the steps. It changes the current user's real registry, so
// SavedFlagValue must exist before the first change.
constexpr wchar_t kKey[] = L"Software\\Ledgerwood\\TfmEditNewQso";
constexpr wchar_t kValue[] = L"IfShowOmniRig";

// Puts the value back as it was (or removes it) when the test ends.
class SavedFlagValue {
 public:
  SavedFlagValue() {
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) ==
        ERROR_SUCCESS) {
      // The first call only reports a size in bytes; 10 bytes give 10 / 2 + 1 = 6 characters, one
      // spare for a terminator.
      std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1);
      bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
      RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_SZ, nullptr, text.data(), &bytes);
      saved_ = std::wstring(text.data());
    }
  }
  ~SavedFlagValue() {
    // An empty text that was stored is still written back; deletion is for a value that could not
    // be read at the start.
    if (saved_) {
      Write(*saved_);
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue);
    }
  }
  SavedFlagValue(const SavedFlagValue&) = delete;
  SavedFlagValue& operator=(const SavedFlagValue&) = delete;

  static void Write(const std::wstring& text) {
    // The size counts the terminator: "yes" takes (3 + 1) * 2 = 8 bytes.
    RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_SZ, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  static void Remove() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue); }

 private:
  std::optional<std::wstring> saved_;
};

TEST(LogbookFlagWin, ReadsTheLogbooksValue) {
  SavedFlagValue saved;
  Win32Desktop desktop;
  ProgramState state;

  SavedFlagValue::Remove();
  EXPECT_FALSE(ReadLogbookFlag(desktop, state).has_value()) << "a missing value is no error";
  EXPECT_FALSE(state.ShowOmniRigInLogbook);

  SavedFlagValue::Write(L"True");
  EXPECT_FALSE(ReadLogbookFlag(desktop, state).has_value());
  EXPECT_TRUE(state.ShowOmniRigInLogbook);

  // The flag is still true from the step before, so the last check shows that a bad text resets
  // it.
  SavedFlagValue::Write(L"yes");
  const std::optional<UserError> error = ReadLogbookFlag(desktop, state);
  ASSERT_TRUE(error.has_value());
  EXPECT_STREQ(error->what(), "'yes' is not a valid boolean value");
  EXPECT_FALSE(state.ShowOmniRigInLogbook);
}

}  // namespace
}  // namespace spotwright::wintest
