// The resource owners against the real system: each gives its resource back with the call that
// kind of resource needs, once, and a moved-from or released owner gives back nothing.
#include "common/handles_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <utility>

namespace spotwright::wintest {
namespace {

// Each test creates real Windows objects, hands their raw handles to the owner types, and asks the
// system about those handles again once the owners' scope has ended. The small probes turn a
// system query into a yes or no without changing the object. Raw values are therefore kept outside
// the inner scopes, where they outlive the owners they are compared with.
bool IsOpenHandle(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != FALSE;
}

bool IsOpenKey(HKEY key) {
  DWORD values = 0;
  return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                          nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// VirtualQuery also succeeds for free address ranges, so the state decides; a reserved block and a
// committed one both count.
bool IsReserved(const void* address) {
  MEMORY_BASIC_INFORMATION info = {};
  return VirtualQuery(address, &info, sizeof(info)) == sizeof(info) && info.State != MEM_FREE;
}

TEST(HandlesTest, KernelAndFileHandlesCloseOnceAndMoveTheirHandle) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  {
    // At the closing brace both owners are destroyed, but only the second still holds the event.
    KernelHandle first(event);
    const KernelHandle second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), event);
    EXPECT_TRUE(IsOpenHandle(event));
  }
  EXPECT_FALSE(IsOpenHandle(event));

  // A failed CreateFileW is INVALID_HANDLE_VALUE, which the file owner holds as nothing.
  const FileHandle missing(CreateFileW(L"Z:\\no such folder\\none.txt", GENERIC_READ, 0, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_FALSE(missing);

  HANDLE released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  { KernelHandle(released).release(); }
  // The temporary owner ended with its statement after giving up the event, so the test must close
  // it itself.
  EXPECT_TRUE(IsOpenHandle(released));
  CloseHandle(released);
}

TEST(HandlesTest, EachKindIsGivenBackWithItsOwnCall) {
  HKEY raw_key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &raw_key), ERROR_SUCCESS);
  HFONT raw_font =
      CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  HMENU raw_menu = CreatePopupMenu();
  void* remote = nullptr;
  {
    const RegistryKey key(raw_key);
    const GdiFont font(raw_font);
    const OwnedMenu menu(raw_menu);
    // The block is made in this very process because VirtualQuery looks only at the caller's own
    // address space.
    const RemoteMemory block(GetCurrentProcess(), 4096);
    remote = block.get();
    ASSERT_NE(remote, nullptr);
    EXPECT_TRUE(IsOpenKey(raw_key));
    EXPECT_EQ(GetObjectType(raw_font), static_cast<DWORD>(OBJ_FONT));
    EXPECT_TRUE(IsMenu(raw_menu));
    EXPECT_TRUE(IsReserved(remote));
  }
  EXPECT_FALSE(IsOpenKey(raw_key));
  EXPECT_EQ(GetObjectType(raw_font), 0u);
  EXPECT_FALSE(IsMenu(raw_menu));
  EXPECT_FALSE(IsReserved(remote));
}

TEST(HandlesTest, ASelectionPutsBackTheObjectSelectedBefore) {
  const ScopedDc screen(nullptr);
  ASSERT_TRUE(screen);
  const GdiFont font(
      CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
  const HGDIOBJ before = GetCurrentObject(screen.get(), OBJ_FONT);
  // If both fonts were the same, the last check would pass even when nothing was put back.
  ASSERT_NE(before, font.get());
  {
    const ScopedSelection selected(screen.get(), font.get());
    EXPECT_EQ(GetCurrentObject(screen.get(), OBJ_FONT), font.get());
  }
  EXPECT_EQ(GetCurrentObject(screen.get(), OBJ_FONT), before);
}

}  // namespace
}  // namespace spotwright::wintest
