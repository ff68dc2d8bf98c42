#include "wintool/tool_bar_query_win.h"

#include <commctrl.h>

#include "common/handles_win.h"
#include "wintool/json_text.h"
#include "wintool/remote_block_win.h"
#include "wintool/window_access_win.h"

namespace spotwright::wintool {

std::string QueryToolBarItemRect(HWND tool_bar, int index) {
  DWORD process_id = 0;
  GetWindowThreadProcessId(tool_bar, &process_id);
  standins::UniqueHandle process = standins::AdoptHandle(
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ, FALSE, process_id));
  if (!process) return {};
  RemoteBlock block(process.get(), sizeof(RECT));
  if (block.Address() == nullptr) return {};
  const auto result = SendTimed(tool_bar, TB_GETITEMRECT, static_cast<WPARAM>(index),
                                reinterpret_cast<LPARAM>(block.Address()));
  if (!result) return "timeout";
  RECT rect{};
  SIZE_T read = 0;
  const bool have_rect =
      *result != 0 &&
      ReadProcessMemory(process.get(), block.Address(), &rect, sizeof(rect), &read) &&
      read == sizeof(rect);
  const std::string rect_json = have_rect ? JsonArray()
                                                .Add(std::to_string(rect.left))
                                                .Add(std::to_string(rect.top))
                                                .Add(std::to_string(rect.right))
                                                .Add(std::to_string(rect.bottom))
                                                .Text()
                                          : "null";
  return JsonObject().Add("result", static_cast<std::int64_t>(*result)).Add("rect", rect_json).Text();
}

}  // namespace spotwright::wintool
