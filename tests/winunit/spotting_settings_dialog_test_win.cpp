// The spotting settings dialog over a real settings file, opened as the main window opens it:
// each switch shows its own key, and OK with nothing changed leaves the file as it was.
#include "windows/spotting_settings_dialog_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "recording_window_win.h"
#include "settings/profile_file_win.h"
#include "spots/spotting_settings_fields.h"
#include "windows/key_route_win.h"

namespace spotwright::wintest {
namespace {

constexpr wchar_t kCallsignBox[] = L"Spot only &callsigns";
constexpr wchar_t kBandBox[] = L"Spot only frequencies on an amateur &band";

// A file that cannot be opened reads as an empty string, so a lost settings file shows up as a
// mismatch against the expected text, which is not empty.
std::string FileBytes(const std::wstring& path) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  std::string bytes;
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  // CREATE_ALWAYS empties a file left by the case before, so each case starts from its own text
  // alone.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // A failed assertion returns from this helper only; the test that called it goes on.
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// The check boxes' states by caption, read from inside the dialog's loop; then OK.
std::map<std::wstring, bool> TickedThenOk(const std::u16string& path) {
  RegisterRecordingClass(L"SettingsDialogTestOwner");
  HWND owner =
      CreateWindowExW(0, L"SettingsDialogTestOwner", L"Spotwright", WS_OVERLAPPEDWINDOW, 100, 100,
                      300, 250, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ProfileFileWin profile(path);
  // The same fields fill the dialog and serve as the baseline that the save callback is given
  // along with the edited ones.
  const SpottingSettingsFields shown = ReadSpottingSettingsFields(profile);
  MessageBoxes boxes;
  SpottingSettingsDialog dialog(GetModuleHandleW(nullptr), owner, boxes,
                                [&](const SpottingSettingsFields& edited) {
                                  return SaveSpottingSettingsFields(profile, shown, edited);
                                });
  std::map<std::wstring, bool> ticked;
  bool looked = false;
  // The modal loop must take a message before the key route is called; this one makes sure there
  // is one.
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
  SetKeyRoute([&](MSG&) {
    if (looked) return false;
    // Set before the click, so that messages taken after this go on their usual way and the look
    // happens once.
    looked = true;
    HWND window = FindWindowW(L"SpotwrightSpottingSettings", nullptr);
    EXPECT_NE(window, nullptr);
    for (const wchar_t* caption : {kCallsignBox, kBandBox}) {
      HWND box = FindWindowExW(window, nullptr, L"Button", caption);
      EXPECT_NE(box, nullptr) << "no box " << caption;
      ticked[caption] = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    // Sent, not posted: the click has been handled before the route returns to the loop.
    SendMessageW(FindWindowExW(window, nullptr, L"Button", L"OK"), BM_CLICK, 0, 0);
    return true;
  });
  EXPECT_TRUE(dialog.Run(shown));
  // The route holds references to this function's locals and must be taken out before they end.
  SetKeyRoute({});
  DestroyWindow(owner);
  EXPECT_TRUE(looked);
  return ticked;
}

TEST(SpottingSettingsDialogFile, EachSwitchShowsItsOwnKeyAndOkWithNothingChangedKeepsTheFile) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + L"spotwright-settings-dialog-test.ini";
  const struct {
    const char* spotting;
    bool callsign;
    bool bands;
  } cases[] = {
      {"CheckCallsign=False\r\n", false, true},
      {"CheckBands=False\r\n", true, false},
      {"CheckCallsign=False\r\nCheckBands=False\r\n", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spotting);
    // In the first case CheckBands is missing and its box is expected ticked: an absent key counts
    // as on. The last two lines stand after the switches so that a save which reordered or
    // reformatted them, such as the space in "G4XYZ, M0ABC/P", would fail the byte comparison.
    const std::string text = std::string("[TfrmMain]\r\nedMyCall_Text=DL1ABC\r\n[Spotting]\r\n") +
                             c.spotting + "RepeatMinutes=45\r\nNeverSpot=G4XYZ, M0ABC/P\r\n";
    WriteFileBytes(path, text);
    const auto ticked = TickedThenOk(std::u16string(path.begin(), path.end()));
    EXPECT_EQ(ticked.at(kCallsignBox), c.callsign);
    EXPECT_EQ(ticked.at(kBandBox), c.bands);
    EXPECT_EQ(FileBytes(path), text);
  }
  DeleteFileW(path.c_str());
}

}  // namespace
}  // namespace spotwright::wintest
