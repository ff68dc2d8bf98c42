// The waiting primitive on the real message queue: what it processes, what it leaves for the
// main loop, and that it sleeps rather than spins.
#include "windows/wait_with_messages_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "recording_window_win.h"

namespace spotwright::wintest {
namespace {

// CPU time this thread has used, in milliseconds.
double ThreadCpuMs() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  const auto ms = [](const FILETIME& t) {
    return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) /
           10000.0;
  };
  return ms(kernel) + ms(user);
}

void DropPendingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST(WaitWithMessages, AZeroWaitProcessesWhatIsPendingOnceAndReturns) {
  MessageLog log;
  TestWindow window(CreateRecordingTopLevel(L"WaitTestWindow", &log, false));
  DropPendingMessages();
  PostMessageW(window.get(), WM_COMMAND, 1, 0);
  PostMessageW(window.get(), WM_COMMAND, 2, 0);

  const DWORD start = GetTickCount();
  WaitWithMessages(0);

  EXPECT_LT(GetTickCount() - start, 200u);
  ASSERT_EQ(log.received.size(), 2u);
  EXPECT_EQ(log.received[0].wparam, 1u);
  EXPECT_EQ(log.received[1].wparam, 2u);
}

TEST(WaitWithMessages, AQuitMessageEndsTheWaitAndIsPutBackForTheMainLoop) {
  DropPendingMessages();
  PostQuitMessage(7);

  const DWORD start = GetTickCount();
  WaitWithMessages(3000);

  EXPECT_LT(GetTickCount() - start, 1000u);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
}

TEST(WaitWithMessages, WaitsTheWholeTimeRunningTimersWithoutSpinning) {
  MessageLog log;
  TestWindow window(CreateRecordingTopLevel(L"WaitTestWindow", &log, false));
  DropPendingMessages();
  int ticks = 0;
  log.on_message = [&](const ReceivedMessage& m) {
    if (m.message == WM_COMMAND) ++ticks;
  };
  // A timer's handler posts a command, so each tick shows in the window's record.
  struct Timer {
    static void CALLBACK Tick(HWND hwnd, UINT, UINT_PTR, DWORD) {
      PostMessageW(hwnd, WM_COMMAND, 9, 0);
    }
  };
  SetTimer(window.get(), 1, 100, Timer::Tick);

  const double cpu_before = ThreadCpuMs();
  const DWORD start = GetTickCount();
  WaitWithMessages(800);
  const DWORD elapsed = GetTickCount() - start;
  const double cpu = ThreadCpuMs() - cpu_before;
  KillTimer(window.get(), 1);

  EXPECT_GE(elapsed, 800u);
  EXPECT_LT(elapsed, 1200u);
  EXPECT_GE(ticks, 4);
  // A loop that polled instead of blocking would burn most of the 800 ms.
  EXPECT_LT(cpu, 150.0) << "the wait spun";
}

}  // namespace
}  // namespace spotwright::wintest
