/*
 * Finds the tip text for a window by asking each tooltip control of that window's process in turn.
 * One block in the target process serves every question: a tool description is written there, the
 * control fills it in, and it is read back and compared with the wanted window. The first matching
 * tool ends the search. No value with `failed` false means that no match was found, while an empty
 * string means that a matching tool gave no text.
 */
#include "wintool/tooltip_query_win.h"

#include <commctrl.h>

#include <vector>

#include "common/handles_win.h"
#include "wintool/window_access_win.h"

namespace spotwright::wintool {

namespace {

constexpr std::size_t kTextChars = 4096;

// The block's layout: the tool's description, then room for its text.
struct ToolQuery {
  TTTOOLINFOW tool;
  wchar_t text[kTextChars];
};

// Tooltip controls are top-level windows, so they are picked from that list by process and class,
// not looked for among the tool's children.
std::vector<HWND> TooltipsOfProcess(DWORD process_id) {
  std::vector<HWND> tooltips;
  for (HWND window : TopLevelWindows()) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == process_id && SameClassName(ClassNameOf(window), TOOLTIPS_CLASSW)) {
      tooltips.push_back(window);
    }
  }
  return tooltips;
}

}  // namespace

std::optional<std::wstring> QueryToolTipText(HWND tool, bool& failed) {
  failed = false;
  DWORD process_id = 0;
  GetWindowThreadProcessId(tool, &process_id);
  const KernelHandle process(
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id));
  if (!process) {
    failed = true;
    return std::nullopt;
  }
  const RemoteMemory block(process.get(), sizeof(ToolQuery));
  if (block.get() == nullptr) {
    failed = true;
    return std::nullopt;
  }
  // This pointer is valid only in the target process. Here it serves to compute member addresses
  // and must not be dereferenced.
  auto* remote = static_cast<ToolQuery*>(block.get());
  const auto write = [&](const TTTOOLINFOW& info) {
    SIZE_T written = 0;
    return WriteProcessMemory(process.get(), &remote->tool, &info, sizeof(info), &written) &&
           written == sizeof(info);
  };
  const auto read = [&](void* local, const void* there, SIZE_T bytes) {
    SIZE_T got = 0;
    return ReadProcessMemory(process.get(), there, local, bytes, &got) && got == bytes;
  };

  for (HWND tooltip : TooltipsOfProcess(process_id)) {
    const auto count = SendTimed(tooltip, TTM_GETTOOLCOUNT, 0, 0);
    if (!count) {
      failed = true;
      return std::nullopt;
    }
    for (LRESULT index = 0; index < *count; ++index) {
      // The description is written afresh for each index, since the control overwrote the last
      // one. cbSize must be set for the control to accept it, and the null lpszText asks for no
      // text yet.
      TTTOOLINFOW info = {};
      info.cbSize = sizeof(info);
      if (!write(info)) {
        failed = true;
        return std::nullopt;
      }
      const auto found = SendTimed(tooltip, TTM_ENUMTOOLSW, static_cast<WPARAM>(index),
                                   reinterpret_cast<LPARAM>(&remote->tool));
      if (!found || *found == 0 || !read(&info, &remote->tool, sizeof(info))) continue;
      // uId holds a window handle only when TTF_IDISHWND is set; otherwise it is a number chosen
      // by the program that could equal the handle by chance.
      if ((info.uFlags & TTF_IDISHWND) == 0 || info.uId != reinterpret_cast<UINT_PTR>(tool))
        continue;

      // The control writes through this pointer in its own process, so it must be the remote
      // address, not a local buffer.
      info.lpszText = remote->text;
      // The text is emptied first, so a control that copies nothing leaves an empty string.
      const wchar_t nothing = L'\0';
      SIZE_T written = 0;
      if (!write(info) ||
          !WriteProcessMemory(process.get(), remote->text, &nothing, sizeof nothing, &written)) {
        failed = true;
        return std::nullopt;
      }
      if (!SendTimed(tooltip, TTM_GETTEXTW, kTextChars, reinterpret_cast<LPARAM>(&remote->tool))) {
        failed = true;
        return std::nullopt;
      }
      std::vector<wchar_t> text(kTextChars);
      if (!read(text.data(), remote->text, kTextChars * sizeof(wchar_t))) {
        failed = true;
        return std::nullopt;
      }
      // Guarantees an end for the string built next, which therefore has at most 4095 characters.
      text.back() = L'\0';
      return std::wstring(text.data());
    }
  }
  return std::nullopt;
}

}  // namespace spotwright::wintool
