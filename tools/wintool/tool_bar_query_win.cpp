/*
 * Has a tool bar in another process write a button's rectangle into memory of that process, then
 * copies it back and reports it with the raw answer as JSON. Failures before the answer return
 * early, without JSON.
 */
#include "wintool/tool_bar_query_win.h"

#include <commctrl.h>

#include "common/handles_win.h"
#include "wintool/json_text.h"
#include "wintool/window_access_win.h"
#include "wintool/window_report_win.h"

namespace spotwright::wintool {

std::string QueryToolBarItemRect(HWND tool_bar, int index) {
  DWORD process_id = 0;
  GetWindowThreadProcessId(tool_bar, &process_id);
  const KernelHandle process(
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ, FALSE, process_id));
  if (!process) return {};
  const RemoteMemory block(process.get(), sizeof(RECT));
  if (block.get() == nullptr) return {};
  const auto result = SendTimed(tool_bar, TB_GETITEMRECT, static_cast<WPARAM>(index),
                                reinterpret_cast<LPARAM>(block.get()));
  if (!result) return "timeout";
  RECT rect{};
  SIZE_T read = 0;
  // The block is read only after a nonzero answer, and a partial read counts as no rectangle. A
  // refusal thus gives result 0 and rect null.
  const bool have_rect =
      *result != 0 && ReadProcessMemory(process.get(), block.get(), &rect, sizeof(rect), &read) &&
      read == sizeof(rect);
  const std::string rect_json = have_rect ? RectJson(rect) : "null";
  return JsonObject()
      .Add("result", static_cast<std::int64_t>(*result))
      .Add("rect", rect_json)
      .Text();
}

}  // namespace spotwright::wintool
