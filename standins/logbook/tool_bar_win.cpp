/*
 * Builds a text-only comctl32 tool bar and reads button texts and rectangles back by message.
 * ButtonText addresses a button by command id, while DescribeButtonRect takes its zero-based
 * position, so the two numbers must not be mixed up. The messages carry plain pointers, so the
 * tool bar must belong to this process.
 */
#include "logbook/tool_bar_win.h"

#include <commctrl.h>

#include <vector>

namespace spotwright::standins {

HWND CreateTextToolBar(HWND parent, const RECT& bounds, int button_count,
                       std::span<const wchar_t* const> labels, UINT first_command_id) {
  HWND tool_bar = CreateWindowExW(
      0, L"TToolBar", L"",
      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NOPARENTALIGN |
          CCS_NORESIZE | CCS_NODIVIDER,
      bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
      nullptr, GetModuleHandleW(nullptr), nullptr);
  if (tool_bar == nullptr) return nullptr;
  // Tells the control which TBBUTTON layout the caller uses; it must come before any button is
  // added.
  SendMessageW(tool_bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // The buttons have no images, so no room is kept for them.
  SendMessageW(tool_bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));

  std::vector<TBBUTTON> buttons(static_cast<std::size_t>(button_count));
  for (int i = 0; i < button_count; ++i) {
    TBBUTTON& button = buttons[static_cast<std::size_t>(i)];
    button.iBitmap = I_IMAGENONE;
    button.idCommand = static_cast<int>(first_command_id) + i;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE;
    // Labels repeat when there are more buttons than texts: with 3 labels, button 4 gets label 4 %
    // 3 = 1. `labels` must not be empty when buttons are wanted, as its size is the divisor.
    button.iString = reinterpret_cast<INT_PTR>(labels[static_cast<std::size_t>(i) % labels.size()]);
  }
  if (!buttons.empty()) {
    SendMessageW(tool_bar, TB_ADDBUTTONSW, buttons.size(),
                 reinterpret_cast<LPARAM>(buttons.data()));
  }
  SendMessageW(tool_bar, TB_AUTOSIZE, 0, 0);
  return tool_bar;
}

std::wstring ButtonText(HWND tool_bar, UINT command_id) {
  const LRESULT length = SendMessageW(tool_bar, TB_GETBUTTONTEXTW, command_id, 0);
  // The length is -1 for an unknown command id and 0 for an empty text; both give an empty string.
  if (length <= 0) return {};
  // The first call only measured the text; this buffer adds room for the terminator that the
  // second call writes, and the resize drops it again.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(tool_bar, TB_GETBUTTONTEXTW, command_id, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::wstring DescribeButtonRect(HWND tool_bar, int index) {
  RECT rect{};
  if (!SendMessageW(tool_bar, TB_GETITEMRECT, static_cast<WPARAM>(index),
                    reinterpret_cast<LPARAM>(&rect))) {
    return L"result=0";
  }
  return L"result=1 rect=" + std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L"," +
         std::to_wstring(rect.right) + L"," + std::to_wstring(rect.bottom);
}

}  // namespace spotwright::standins
