#include "logbook/toolbar_press.h"

#include "logbook/logbook_windows.h"
#include "logbook/remote_memory.h"

namespace spotwright {

namespace {

constexpr int kPressedButtonIndex = 2;
constexpr std::uintptr_t kLeftButtonDown = 1;  // MK_LBUTTON
constexpr std::uintptr_t kNoButtons = 0;

}  // namespace

ToolbarButtonRect QueryToolbarButtonRect(Desktop& desktop, WindowHandle toolbar, int button) {
  const RemoteProcess process(desktop, desktop.GetWindowProcessId(toolbar));
  const RemoteBlock block(desktop, process, sizeof(ToolbarButtonRect));
  if (block.address() == 0) return {};
  const std::intptr_t answered = desktop.Send(toolbar, msg::kTbGetItemRect,
                                              static_cast<std::uintptr_t>(button),
                                              static_cast<std::intptr_t>(block.address()));
  if (answered == 0) return {};
  ToolbarButtonRect rect;
  if (!desktop.ReadRemote(process.handle(), block.address(), &rect, sizeof(rect))) return {};
  return rect;
}

void PressLogbookToolbarButton(Desktop& desktop, ProgramState& state) {
  const WindowHandle logbook = desktop.FindTopLevel(kLogbookWindowClass);
  state.h1 = desktop.FindChild(logbook, 0, kLogbookPanelClass);
  const WindowHandle toolbar = desktop.FindChild(logbook, state.h1, kLogbookToolBarClass);
  if (toolbar == 0) return;

  const ToolbarButtonRect rect = QueryToolbarButtonRect(desktop, toolbar, kPressedButtonIndex);
  const std::intptr_t point = MakePointParam(rect.left + 1, rect.top + 1);
  desktop.Send(toolbar, msg::kLButtonDown, kLeftButtonDown, point);
  desktop.Send(toolbar, msg::kLButtonUp, kNoButtons, point);
}

}  // namespace spotwright
