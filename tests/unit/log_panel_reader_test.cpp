#include "sstv/log_panel_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_desktop.h"
#include "fake_form.h"

namespace spotwright {
namespace {

using testing::FakeDesktop;
using testing::FakeForm;

// An SSTV window shaped like the real one, with decoys that catch a wrong search: a group
// before "Log", and combo boxes and edits around the three targets.
struct SstvWindow {
  FakeDesktop desktop;
  // With with_log false, the last four handles stay 0, because the constructor returns before it
  // creates those controls.
  WindowHandle main = 0, log = 0, freq = 0, rst = 0, call = 0;

  explicit SstvWindow(bool with_log = true) {
    main = desktop.AddTopLevel(u"TMmsstv", u"MMSSTV");
    WindowHandle history = desktop.AddChild(main, u"TGroupBox", u"History");
    desktop.AddChild(history, u"TComboBox", u"7.171");
    desktop.AddChild(history, u"TEdit", u"WRONG");
    if (!with_log) return;
    // "Logbook" starts with "Log" and comes first, so a search by prefix would stop at this empty
    // group.
    desktop.AddChild(main, u"TGroupBox", u"Logbook");
    log = desktop.AddChild(main, u"TGroupBox", u"Log");
    // The order of the children matters, because the targets are found by class and position: freq
    // is the 1st TComboBox, rst the 3rd (after 14.230 and C2) and call the 5th TEdit (after E1 to
    // E4). Adding a child of either class in between moves a target.
    desktop.AddChild(log, u"TEdit", u"E1");
    freq = desktop.AddChild(log, u"TComboBox", u"14.230");
    desktop.AddChild(log, u"TEdit", u"E2");
    desktop.AddChild(log, u"TComboBox", u"C2");
    desktop.AddChild(log, u"TLabel", u"RST");
    rst = desktop.AddChild(log, u"TComboBox", u"595");
    desktop.AddChild(log, u"TComboBox", u"C4");
    desktop.AddChild(log, u"TEdit", u"E3");
    desktop.AddChild(log, u"TEdit", u"E4");
    call = desktop.AddChild(log, u"TEdit", u"");
    desktop.AddChild(log, u"TEdit", u"E6");
  }
};

TEST(LogPanelReader, CopiesTheThreeTargetsAndNotTheDecoys) {
  SstvWindow sstv;
  sstv.desktop.Window(sstv.call).text = u"  dl1abc ";
  sstv.desktop.Window(sstv.rst).text = u" 59 ";
  sstv.desktop.Window(sstv.freq).text = u" 14.230 ";
  FakeForm form;
  ProgramState state;

  ReadLogPanel(sstv.desktop, form, state);

  EXPECT_EQ(form.EditText(Edit::Freq), u" 14.230 ");  // untrimmed
  EXPECT_EQ(form.EditText(Edit::Rst), u"59");
  EXPECT_EQ(form.EditText(Edit::Callsign), u"DL1ABC");  // trimmed, held in capitals
  EXPECT_EQ(state.callsign, u"  dl1abc ");              // the field keeps what was read
  EXPECT_EQ(state.rst, u" 59 ");
  EXPECT_EQ(state.frequency, u" 14.230 ");
  EXPECT_EQ(state.h, sstv.main);
  EXPECT_EQ(state.h1, sstv.log);
  EXPECT_EQ(state.h3, sstv.call);
  EXPECT_EQ(form.close_requests, 0);
}

// MMSSTV not there yet (slow to show its window, or started later): the ticks only look for it,
// the first that finds it reads it, and from then on its going closes the program.
TEST(LogPanelReader, WhileLookingATickWithoutTheWindowWaitsAndTheFirstWithItReads) {
  FakeForm form;
  ProgramState state;
  state.LookingForSstvWindow = true;
  FakeDesktop nothing_yet;
  for (int tick = 0; tick < 20; ++tick) ReadLogPanel(nothing_yet, form, state);
  EXPECT_EQ(form.close_requests, 0);
  EXPECT_TRUE(state.LookingForSstvWindow);
  EXPECT_TRUE(form.EditText(Edit::Callsign).empty());

  SstvWindow sstv;
  sstv.desktop.Window(sstv.call).text = u"K1ABC";
  ReadLogPanel(sstv.desktop, form, state);
  EXPECT_FALSE(state.LookingForSstvWindow);
  EXPECT_EQ(form.EditText(Edit::Callsign), u"K1ABC");
  EXPECT_EQ(form.close_requests, 0);

  sstv.desktop.Remove(sstv.main);
  ReadLogPanel(sstv.desktop, form, state);
  EXPECT_EQ(form.close_requests, 1);
}

TEST(LogPanelReader, UnchangedValuesRaiseNoWriteAndNoChangeEvent) {
  SstvWindow sstv;
  // A comparison that minded letter case would see dl1abc against DL1ABC as a difference on each
  // tick, and would write and raise the change event again.
  sstv.desktop.Window(sstv.call).text = u"dl1abc";  // lower case: the edit holds DL1ABC
  FakeForm form;
  ProgramState state;

  ReadLogPanel(sstv.desktop, form, state);
  ASSERT_EQ(form.callsign_changes, 1);
  const auto writes = form.writes;
  ReadLogPanel(sstv.desktop, form, state);
  ReadLogPanel(sstv.desktop, form, state);

  EXPECT_EQ(form.callsign_changes, 1);
  EXPECT_EQ(form.writes, writes);
}

TEST(LogPanelReader, CutsLongTextsToNineteenCharacters) {
  SstvWindow sstv;
  // The 19th letter is S, so T to Z must be dropped.
  sstv.desktop.Window(sstv.call).text = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  FakeForm form;
  ProgramState state;

  ReadLogPanel(sstv.desktop, form, state);

  EXPECT_EQ(form.EditText(Edit::Callsign), u"ABCDEFGHIJKLMNOPQRS");
}

TEST(LogPanelReader, TextsOfEveryShapeArriveIntact) {
  struct Case {
    std::u16string in;
    std::u16string held;
  };
  // Trimming takes control characters as well as spaces, at both ends: tab, CR, LF and space go
  // from the front of W1AW and \x01 from its end.
  const Case cases[] = {
      {u"", u""},
      {u"      ", u""},
      {u"\t\r\nW1AW\x01", u"W1AW"},
      {u"Ж7АБВ", u"Ж7АБВ"},                  // non-ASCII kept (capitals are the edit's business)
      {u"K1\U0001F4E1X", u"K1\U0001F4E1X"},  // a surrogate pair survives
      {u"W1AW/P", u"W1AW/P"},
  };
  for (const Case& c : cases) {
    SstvWindow sstv;
    sstv.desktop.Window(sstv.call).text = c.in;
    FakeForm form;
    ProgramState state;
    ReadLogPanel(sstv.desktop, form, state);
    EXPECT_EQ(form.EditText(Edit::Callsign), c.held);
  }
}

TEST(LogPanelReader, MissingControlsReadAsEmpty) {
  // The main window is there but has no "Log" group. The old texts set below must be overwritten
  // with empty ones, and the 7.171 and WRONG in "History" must not be picked up instead.
  SstvWindow sstv(/*with_log=*/false);
  FakeForm form;
  form.edits[Edit::Callsign] = u"OLD";
  form.edits[Edit::Freq] = u"7.1";
  ProgramState state;

  ReadLogPanel(sstv.desktop, form, state);

  EXPECT_EQ(form.EditText(Edit::Callsign), u"");
  EXPECT_EQ(form.EditText(Edit::Freq), u"");
  EXPECT_EQ(state.h1, 0u);
  EXPECT_EQ(form.close_requests, 0);
}

TEST(LogPanelReader, AFifthEditMissingReadsAsEmptyCallsign) {
  SstvWindow sstv;
  sstv.desktop.Remove(sstv.call);
  // Now the 5th TEdit is the former 6th: that is what a search by position finds.
  FakeForm form;
  ProgramState state;
  ReadLogPanel(sstv.desktop, form, state);
  EXPECT_EQ(form.EditText(Edit::Callsign), u"E6");

  // Four edits are left here, E1 to E4. The form still holds E6 from the first half, so an empty
  // callsign proves that the missing control was written as empty.
  SstvWindow short_log;
  short_log.desktop.Remove(short_log.call);
  short_log.desktop.Remove(short_log.desktop.FindChild(short_log.log, 0, u"TEdit", u"E6"));
  ReadLogPanel(short_log.desktop, form, state);
  EXPECT_EQ(form.EditText(Edit::Callsign), u"");
}

TEST(LogPanelReader, MissingSstvWindowClosesTheProgramAndWritesNothing) {
  FakeDesktop desktop;
  FakeForm form;
  form.edits[Edit::Callsign] = u"DL1ABC";
  ProgramState state;

  ReadLogPanel(desktop, form, state);

  EXPECT_EQ(form.close_requests, 1);
  EXPECT_EQ(form.EditText(Edit::Callsign), u"DL1ABC");
  EXPECT_EQ(state.h, 0u);
}

TEST(LogPanelReader, AHungReadLeavesTheFieldsAsTheyWere) {
  // Each of the three reads in turn does not answer; the tick stops there.
  struct Case {
    const char* name;
    // A pointer to member lets the table name a control before its window exists; sstv.*c.hung
    // then gives the handle in the window of the current round.
    WindowHandle SstvWindow::*hung;
    std::vector<WindowHandle SstvWindow::*> not_asked;
  };
  const Case cases[] = {
      {"frequency", &SstvWindow::freq, {&SstvWindow::rst, &SstvWindow::call}},
      {"report", &SstvWindow::rst, {&SstvWindow::call}},
      {"callsign", &SstvWindow::call, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SstvWindow sstv;
    sstv.desktop.Window(sstv.call).text = u"DL1ABC";
    FakeForm form;
    ProgramState state;
    ReadLogPanel(sstv.desktop, form, state);
    ASSERT_EQ(form.EditText(Edit::Callsign), u"DL1ABC");
    const auto written = form.edits;

    sstv.desktop.Window(sstv.*c.hung).hung = true;
    // All three texts now differ from the first tick. If the reader wrote each value as soon as it
    // had it, a hang at the callsign would leave a new frequency in the form; the comparison with
    // written shows that nothing is written until all reads have answered.
    sstv.desktop.Window(sstv.call).text = u"";
    sstv.desktop.Window(sstv.rst).text = u"57";
    sstv.desktop.Window(sstv.freq).text = u"7.171";
    // The first tick asked all three controls, so its events must go before the check on who was
    // not asked.
    sstv.desktop.events.clear();
    ReadLogPanel(sstv.desktop, form, state);

    EXPECT_EQ(form.edits, written);
    EXPECT_EQ(form.callsign_changes, 1);
    for (WindowHandle SstvWindow::*control : c.not_asked) {
      for (const auto& e : sstv.desktop.events) EXPECT_NE(e.window, sstv.*control);
    }
  }
}

TEST(LogPanelReader, SstvClosingInTheMiddleOfATickLeavesTheFields) {
  SstvWindow sstv;
  sstv.desktop.Window(sstv.call).text = u"DL1ABC";
  FakeForm form;
  ProgramState state;
  ReadLogPanel(sstv.desktop, form, state);

  const WindowHandle main = sstv.main;
  // The window vanishes while the report is being read, after the tick has already found its
  // handles.
  sstv.desktop.on_send = [&](const testing::FakeEvent& e) {
    if (e.window == sstv.rst) sstv.desktop.Remove(main);
  };
  ReadLogPanel(sstv.desktop, form, state);
  EXPECT_EQ(form.EditText(Edit::Callsign), u"DL1ABC");
  EXPECT_EQ(form.callsign_changes, 1);

  // With the window gone from the start of the tick, the reader asks to close. The count of 1 also
  // shows that the interrupted tick did not ask.
  sstv.desktop.on_send = nullptr;
  ReadLogPanel(sstv.desktop, form, state);
  EXPECT_EQ(form.close_requests, 1);
}

}  // namespace
}  // namespace spotwright
