/*
 * Runs PressLogbookToolbarButton against a fake desktop and compares the events it records with
 * the expected ones. The press asks the tool bar for its third button's rectangle through a block
 * of memory in the logbook's process, then sends a button down and a button up just inside the
 * corner. All but the last test build the logbook's windows first and, where the case needs it,
 * remove or break something. That has to happen before the press, because the fake answers from
 * the windows, rectangles and flags it holds at that moment.
 */
#include "logbook/toolbar_press.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

#include "fake_desktop.h"
#include "fake_events.h"

namespace spotwright {
namespace {

using testing::FakeDesktop;
using testing::FakeEvent;
using testing::SendWithin;
using Kind = FakeEvent::Kind;

// The first test expects this id in the OpenProcess event and in the fake's handle, 0x7000 + 4242
// = 32914.
constexpr std::uint32_t kLogbookProcess = 4242;

// The logbook window: a status tool bar before its panel (which must be passed over), the
// panel, then the main tool bar whose third button is pressed.
struct LogbookWithToolBar {
  explicit LogbookWithToolBar(FakeDesktop& desktop) {
    window = desktop.AddTopLevel(u"TfmEditNewQso");
    desktop.Window(window).process_id = kLogbookProcess;
    // The order of these three children matters: the tool bar after the panel is the one to press,
    // and the status bar is pressed only when the panel is gone.
    status_bar = desktop.AddChild(window, u"TToolBar");
    panel = desktop.AddChild(window, u"TPanel");
    tool_bar = desktop.AddChild(window, u"TToolBar");
    // Buttons are counted from zero, so the third one is entry 2. Its corner (54, 2) gives the
    // click at (55, 3).
    desktop.toolbar_rects[tool_bar] = {
        {0, {0, 2, 23, 24}}, {1, {23, 2, 46, 24}}, {2, {54, 2, 77, 24}}};
    // A button 2 here as well lets a press on the wrong bar show itself: it would land on (401,
    // 301).
    desktop.toolbar_rects[status_bar] = {{2, {400, 300, 420, 320}}};
  }

  WindowHandle window = 0, status_bar = 0, panel = 0, tool_bar = 0;
};

// Keeps the order of the record and drops the process and memory events. Callers that take back()
// of the result need at least one send to that window.
std::vector<FakeEvent> SentTo(const FakeDesktop& desktop, WindowHandle window) {
  std::vector<FakeEvent> sent;
  for (const FakeEvent& event : desktop.events) {
    if (event.kind == Kind::Send && event.window == window) sent.push_back(event);
  }
  return sent;
}

FakeEvent Send(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
               std::intptr_t lparam) {
  return {Kind::Send, window, message, wparam, lparam, {}};
}

TEST(ToolbarPress, ClicksTheThirdButtonOnePixelInsideItsCorner) {
  FakeDesktop desktop;
  LogbookWithToolBar logbook(desktop);
  ProgramState state;

  PressLogbookToolbarButton(desktop, state);

  ASSERT_GE(desktop.events.size(), 4u);
  // Third after opening the process and allocating the block. It is copied from the record because
  // the fake chooses the block's address, which the later events must repeat.
  const FakeEvent query = desktop.events[2];
  EXPECT_EQ(query.window, logbook.tool_bar);
  EXPECT_EQ(query.message, msg::kTbGetItemRect);
  EXPECT_EQ(query.wparam, 2u);
  // The query's block lives in the logbook's process, and is read back, freed, then closed.
  const std::intptr_t block = query.lparam;
  const std::intptr_t process = 0x7000 + kLogbookProcess;  // the fake's handle for it
  // Comparing the whole list fixes the order and rules out extra events. The block holds 16 bytes,
  // four 32-bit coordinates.
  EXPECT_EQ(desktop.events,
            (std::vector<FakeEvent>{
                {Kind::OpenProcess, 0, 0, kLogbookProcess, 0, {}},
                {Kind::Allocate, 0, 0, 16, process, {}},
                query,
                {Kind::Read, 0, 0, 16, block, {}},
                {Kind::Free, 0, 0, 0, block, {}},
                {Kind::CloseProcess, 0, 0, 0, process, {}},
                Send(logbook.tool_bar, msg::kLButtonDown, 1, MakePointParam(55, 3)),
                SendWithin(logbook.tool_bar, msg::kLButtonUp, 0, MakePointParam(55, 3), 4000),
            }));
  EXPECT_EQ(state.h1, logbook.panel);
  EXPECT_EQ(desktop.open_process_handles(), 0);
  EXPECT_EQ(desktop.remote_blocks(), 0);
}

TEST(ToolbarPress, CornersAtAnyPlaceGiveTheRightPoint) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // The point is the corner plus one, cut to signed 16-bit halves. kMax + 1 wraps to the smallest
  // 32-bit number, whose low half is 0; kMax - 1 + 1 is kMax, whose low half 0xFFFF reads as -1.
  const struct {
    std::array<std::int32_t, 4> rect;
    int x, y;  // the point as the click's 16-bit halves carry it
  } cases[] = {
      {{-5, -3, 10, 10}, -4, -2},
      {{kMax, kMax - 1, kMax, kMax}, 0, -1},  // the logbook's numbers wrap, they do not overflow
  };
  for (const auto& c : cases) {
    FakeDesktop desktop;
    LogbookWithToolBar logbook(desktop);
    desktop.toolbar_rects[logbook.tool_bar][2] = c.rect;
    ProgramState state;

    PressLogbookToolbarButton(desktop, state);

    EXPECT_EQ(desktop.events.back(),
              SendWithin(logbook.tool_bar, msg::kLButtonUp, 0, MakePointParam(c.x, c.y), 4000))
        << c.rect[0] << "," << c.rect[1];
  }
}

// Each case breaks one step of getting the rectangle. The click must still be sent, at the point a
// corner of (0, 0) would give.
TEST(ToolbarPress, WithoutTheRectangleTheClickGoesToOneOne) {
  struct Case {
    const char* name;
    void (*break_it)(FakeDesktop&, const LogbookWithToolBar&);
    int blocks_left;  // scratch blocks left in the logbook
  };
  const Case cases[] = {
      {"fewer than three buttons",
       [](FakeDesktop& d, const LogbookWithToolBar& l) { d.toolbar_rects[l.tool_bar].erase(2); },
       0},
      {"tool bar fails the query",
       [](FakeDesktop& d, const LogbookWithToolBar& l) { d.toolbar_rects.erase(l.tool_bar); }, 0},
      // The logbook may still write the answer later: its block must not be freed under it.
      {"tool bar does not answer in time",
       [](FakeDesktop& d, const LogbookWithToolBar&) {
         // Matches the query alone, so the two clicks after it still get through.
         d.times_out = [](const FakeEvent& e) { return e.message == msg::kTbGetItemRect; };
       },
       1},
      {"process cannot be opened",
       [](FakeDesktop& d, const LogbookWithToolBar&) { d.open_process_fails = true; }, 0},
      {"block cannot be made",
       [](FakeDesktop& d, const LogbookWithToolBar&) { d.allocate_fails = true; }, 0},
  };
  for (const Case& c : cases) {
    FakeDesktop desktop;
    LogbookWithToolBar logbook(desktop);
    c.break_it(desktop, logbook);
    ProgramState state;

    PressLogbookToolbarButton(desktop, state);

    // The query is among these sends in the cases that reach it, so only the last two are
    // compared.
    const std::vector<FakeEvent> sent = SentTo(desktop, logbook.tool_bar);
    ASSERT_GE(sent.size(), 2u) << c.name;
    EXPECT_EQ(std::vector<FakeEvent>(sent.end() - 2, sent.end()),
              (std::vector<FakeEvent>{
                  Send(logbook.tool_bar, msg::kLButtonDown, 1, MakePointParam(1, 1)),
                  SendWithin(logbook.tool_bar, msg::kLButtonUp, 0, MakePointParam(1, 1), 4000)}))
        << c.name;
    EXPECT_EQ(desktop.open_process_handles(), 0) << c.name;
    EXPECT_EQ(desktop.remote_blocks(), c.blocks_left) << c.name;
    int frees = 0;
    for (const FakeEvent& event : desktop.events) frees += event.kind == Kind::Free ? 1 : 0;
    // One free is due when a block was made and the query came back, which is so in the first two
    // cases. The late answer leaves its block, and the last two cases never had one.
    EXPECT_EQ(frees,
              c.blocks_left == 0 && !desktop.open_process_fails && !desktop.allocate_fails ? 1 : 0)
        << c.name;
  }
}

// The query still succeeds here, so the button down goes to (55, 3) and the block is already freed
// when the time runs out.
TEST(ToolbarPress, AButtonDownThatTimedOutGetsNoButtonUp) {
  FakeDesktop desktop;
  LogbookWithToolBar logbook(desktop);
  desktop.times_out = [](const FakeEvent& e) { return e.message == msg::kLButtonDown; };
  ProgramState state;

  PressLogbookToolbarButton(desktop, state);

  EXPECT_EQ(SentTo(desktop, logbook.tool_bar).back(),
            Send(logbook.tool_bar, msg::kLButtonDown, 1, MakePointParam(55, 3)));
  EXPECT_EQ(desktop.remote_blocks(), 0);
}

TEST(ToolbarPress, WithoutAPanelTheFirstToolBarIsPressed) {
  FakeDesktop desktop;
  LogbookWithToolBar logbook(desktop);
  desktop.Remove(logbook.panel);
  ProgramState state;
  // A start value other than zero lets the check after the press tell a zero written by it from
  // one that was there before.
  state.h1 = 0x999;

  PressLogbookToolbarButton(desktop, state);

  EXPECT_EQ(state.h1, 0u);
  EXPECT_EQ(SentTo(desktop, logbook.status_bar).back(),
            SendWithin(logbook.status_bar, msg::kLButtonUp, 0, MakePointParam(401, 301), 4000));
  EXPECT_TRUE(SentTo(desktop, logbook.tool_bar).empty());
}

// The status bar is still there but stands before the panel, so it must not be taken instead.
TEST(ToolbarPress, NothingIsSentWithoutAToolBar) {
  FakeDesktop desktop;
  LogbookWithToolBar logbook(desktop);
  desktop.Remove(logbook.tool_bar);
  ProgramState state;

  PressLogbookToolbarButton(desktop, state);

  for (const FakeEvent& event : desktop.events) {
    EXPECT_NE(event.kind, Kind::Send);
  }
  EXPECT_EQ(desktop.open_process_handles(), 0);
  EXPECT_EQ(desktop.remote_blocks(), 0);
}

TEST(ToolbarPress, NothingHappensWithoutALogbook) {
  FakeDesktop desktop;
  ProgramState state;

  PressLogbookToolbarButton(desktop, state);

  EXPECT_TRUE(desktop.events.empty());
}

}  // namespace
}  // namespace spotwright
