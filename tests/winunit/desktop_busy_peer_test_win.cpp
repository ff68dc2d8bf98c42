// Messages to another program's window that is busy, hung or gone, through the real desktop:
// the window lives on a thread of its own that can be made to stop taking messages.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "desktop/desktop_win.h"
#include "common/handles_win.h"
#include "logbook/send_if_present.h"

namespace spotwright::wintest {
namespace {

constexpr UINT kBeBusy = WM_APP + 11;  // wParam: milliseconds without taking messages

// A window on its own thread, with the text "busy peer", that counts the clicks it handles
// (button-downs) and the button-ups.
class PeerWindow {
 public:
  PeerWindow() : ready_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    thread_ = std::thread([this] { Run(); });
    WaitForSingleObject(ready_.get(), 10000);
  }
  ~PeerWindow() {
    if (IsWindow(window_)) PostMessageW(window_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  PeerWindow(const PeerWindow&) = delete;
  PeerWindow& operator=(const PeerWindow&) = delete;

  WindowHandle handle() const { return reinterpret_cast<WindowHandle>(window_); }
  HWND hwnd() const { return window_; }
  int clicks() const { return clicks_; }
  int button_ups() const { return button_ups_; }
  // The thread stops taking messages for `ms`, from when it picks this up.
  void BeBusy(DWORD ms) { PostMessageW(window_, kBeBusy, ms, 0); }
  void Destroy() {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    thread_.join();
    thread_ = std::thread([] {});
  }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<PeerWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
      case kBeBusy: Sleep(static_cast<DWORD>(wparam)); return 0;
      case WM_LBUTTONDOWN:
        if (self) ++self->clicks_;
        return 0;
      case WM_LBUTTONUP:
        if (self) ++self->button_ups_;
        return 0;
      case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }

  void Run() {
    WNDCLASSEXW info = {};
    info.cbSize = sizeof(info);
    info.lpfnWndProc = Proc;
    info.hInstance = GetModuleHandleW(nullptr);
    info.lpszClassName = L"BusyPeerTestWindow";
    RegisterClassExW(&info);
    window_ = CreateWindowExW(0, info.lpszClassName, L"busy peer", WS_OVERLAPPED, 0, 0, 100, 100,
                              nullptr, nullptr, info.hInstance, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetEvent(ready_.get());
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  }

  KernelHandle ready_;
  HWND window_ = nullptr;
  std::atomic<int> clicks_{0};
  std::atomic<int> button_ups_{0};
  std::thread thread_;
};

TEST(DesktopBusyPeer, ATextReadOfABusyWindowIsNotAnswerAndOfAGoneWindowEmpty) {
  Win32Desktop desktop;
  PeerWindow peer;
  EXPECT_EQ(desktop.ReadText(peer.handle()), u"busy peer");

  peer.BeBusy(1500);
  Sleep(100);
  EXPECT_EQ(desktop.ReadText(peer.handle()), std::nullopt);  // busy: the caller keeps its values
  Sleep(1600);

  const WindowHandle gone = peer.handle();
  peer.Destroy();
  EXPECT_EQ(desktop.ReadText(gone), u"");  // gone: reads as empty
}

TEST(DesktopBusyPeer, AReadOfAWindowTheSystemCountsAsHungIsNotAnswer) {
  Win32Desktop desktop;
  PeerWindow peer;
  peer.BeBusy(7000);
  Sleep(5600);  // past the system's 5 s: the window now counts as hung
  const DWORD start = GetTickCount();
  EXPECT_EQ(desktop.ReadText(peer.handle()), std::nullopt);
  EXPECT_LT(GetTickCount() - start, Win32Desktop::kReadTimeoutMs + 300);
}

TEST(DesktopBusyPeer, AClickToAProgramBusyForAFewSecondsArrives) {
  // Busy for a few seconds, and (second case) past the 5 s after which the system counts the
  // program as hung: the send waits for it, and the click is handled.
  for (const DWORD busy_ms : {2500u, 6500u}) {
    SCOPED_TRACE(busy_ms);
    Win32Desktop desktop;
    PeerWindow peer;
    peer.BeBusy(busy_ms);
    Sleep(busy_ms > 5000 ? 5400 : 100);

    desktop.Send(peer.handle(), WM_LBUTTONDOWN, MK_LBUTTON, 0);

    const DWORD deadline = GetTickCount() + 2000;
    while (peer.clicks() == 0 && GetTickCount() < deadline) Sleep(50);
    EXPECT_EQ(peer.clicks(), 1);
  }
}

TEST(DesktopBusyPeer, AHungProgramHoldsTheFirstSendOnlyUntilItAnswersAgain) {
  Win32Desktop desktop;
  PeerWindow peer;
  peer.BeBusy(Win32Desktop::kSendTimeoutMs + 3000);
  Sleep(100);

  DWORD start = GetTickCount();
  desktop.Send(peer.handle(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  const DWORD first = GetTickCount() - start;
  start = GetTickCount();
  desktop.Send(peer.handle(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  desktop.Send(peer.handle(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  const DWORD next_two = GetTickCount() - start;

  EXPECT_GE(first + 50, Win32Desktop::kSendTimeoutMs);
  EXPECT_LT(first, Win32Desktop::kSendTimeoutMs + 500);
  EXPECT_LT(next_two, 2 * Win32Desktop::kUnansweringSendTimeoutMs + 500);

  // Once it has answered a send again, it gets the full wait back.
  Sleep(3500);
  desktop.Send(peer.handle(), WM_NULL, 0, 0);
  peer.BeBusy(1500);
  Sleep(100);
  start = GetTickCount();
  desktop.Send(peer.handle(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_GE(GetTickCount() - start + 100, 1400u);
}

TEST(DesktopBusyPeer, ASendTellsWhetherItWasDelivered) {
  Win32Desktop desktop;
  PeerWindow peer;
  const Sent answered = desktop.Send(peer.handle(), WM_GETTEXTLENGTH, 0, 0);
  EXPECT_TRUE(answered.delivered);
  EXPECT_EQ(answered.answer, 9);  // "busy peer"
  EXPECT_EQ(answered.patience_ms, Win32Desktop::kSendTimeoutMs);

  peer.BeBusy(Win32Desktop::kSendTimeoutMs + 1000);
  Sleep(100);
  EXPECT_FALSE(desktop.Send(peer.handle(), WM_GETTEXTLENGTH, 0, 0).delivered);
  // Less patience for it now, unless the caller brings its own.
  EXPECT_EQ(desktop.Send(peer.handle(), WM_NULL, 0, 0).patience_ms,
            Win32Desktop::kUnansweringSendTimeoutMs);
  Sleep(1500);
  EXPECT_TRUE(desktop.SendWithPatience(peer.handle(), WM_NULL, 0, 0, 2000).delivered);

  const WindowHandle gone = peer.handle();
  peer.Destroy();
  EXPECT_FALSE(desktop.Send(gone, WM_NULL, 0, 0).delivered);
}

TEST(DesktopBusyPeer, AClickIsWholeOrItsButtonUpIsNotSent) {
  // Busy a little past the send's patience: the button-down times out; the program answers
  // again soon after, when a button-up sent then would arrive on its own. Busy for a moment
  // only: the click waits for it and arrives whole.
  struct Case {
    DWORD busy_ms;
    bool whole;
  };
  for (const Case c : {Case{Win32Desktop::kSendTimeoutMs + 120, false}, Case{1500, true}}) {
    SCOPED_TRACE(c.busy_ms);
    Win32Desktop desktop;
    PeerWindow peer;
    peer.BeBusy(c.busy_ms);
    Sleep(50);

    EXPECT_EQ(SendClickIfPresent(desktop, peer.handle(), MK_LBUTTON, 0, MakePointParam(1, 1)),
              c.whole);

    Sleep(1000);  // answering again by now; anything still on its way has arrived
    EXPECT_EQ(peer.button_ups(), c.whole ? 1 : 0);
    if (c.whole) {
      EXPECT_EQ(peer.clicks(), 1);
    }
  }
}

TEST(DesktopBusyPeer, AtTheEndOfTheSessionASendWaitsLess) {
  Win32Desktop desktop;
  desktop.BoundSendsForSessionEnd();
  PeerWindow peer;
  peer.BeBusy(Win32Desktop::kSessionEndSendTimeoutMs + 1500);
  Sleep(100);
  const DWORD start = GetTickCount();
  desktop.Send(peer.handle(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  const DWORD took = GetTickCount() - start;
  EXPECT_GE(took + 50, Win32Desktop::kSessionEndSendTimeoutMs);
  EXPECT_LT(took, Win32Desktop::kSessionEndSendTimeoutMs + 400);
}

}  // namespace
}  // namespace spotwright::wintest
