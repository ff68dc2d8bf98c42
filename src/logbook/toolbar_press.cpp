#include "logbook/toolbar_press.h"

#include "logbook/logbook_windows.h"
#include "logbook/remote_memory.h"
#include "logbook/send_if_present.h"

namespace spotwright {

namespace {

constexpr int kPressedButtonIndex = 2;
constexpr std::uintptr_t kLeftButtonDown = 1;  // MK_LBUTTON
constexpr std::uintptr_t kNoButtons = 0;

// One pixel inside an edge the tool bar reported; only the low 16 bits go into the click, so
// an edge at the end of the range wraps rather than overflows.
int OneInside(std::int32_t edge) { return static_cast<int>(std::int64_t{edge} + 1); }

}  // namespace

ToolbarButtonRect QueryToolbarButtonRect(Desktop& desktop, WindowHandle toolbar, int button) {
  const RemoteProcess process(desktop, desktop.GetWindowProcessId(toolbar));
  RemoteBlock block(desktop, process, sizeof(ToolbarButtonRect));
  if (block.address() == 0) return {};
  const Sent query = desktop.Send(toolbar, msg::kTbGetItemRect, static_cast<std::uintptr_t>(button),
                                  static_cast<std::intptr_t>(block.address()));
  if (!query.delivered) {
    // The tool bar may still be answering: the block is its until then. A few bytes stay behind.
    block.LeaveInProcess();
    return {};
  }
  if (query.answer == 0) return {};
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
  SendClickIfPresent(desktop, toolbar, kLeftButtonDown, kNoButtons,
                     MakePointParam(OneInside(rect.left), OneInside(rect.top)));
}

}  // namespace spotwright
