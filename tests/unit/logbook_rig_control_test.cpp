/*
 * Switches the logbook's rig control on and off against a fake desktop that records posts, sends
 * and waits in one list, so that most tests can compare the exact order. Switching on posts the
 * start entry of a menu. Switching off takes one of two routes, chosen by
 * state.ShowOmniRigInLogbook: the close entry of the same menu, or mouse clicks in the setup
 * dialog. Both routes end with a wait of 1000 ms and then close the rig window if it was hidden
 * beforehand. With the Omnirig box unticked, neither direction does anything.
 */
#include "logbook/rig_control.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_desktop.h"
#include "fake_events.h"
#include "fake_form.h"

namespace spotwright {
namespace {

// The switch-back as the close gives it the window: the box as it is now, the form's waits.
SwitchBackWindow AtClose(testing::FakeForm& form) {
  // The returned object keeps a reference to the form for its waits, so the form must outlive it.
  // Set the box before calling this, since the tick is read here.
  return {form.IsChecked(CheckBox::Omnirig),
          [&form](std::uint32_t ms) { form.WaitWithMessages(ms); }};
}

using testing::FakeDesktop;
using testing::FakeEvent;
using testing::FakeForm;
using testing::Post;
using testing::Send;
using testing::SendWithin;
using testing::Wait;
using Kind = FakeEvent::Kind;

constexpr std::uint32_t kStartId = testing::kLogbookStartId;
constexpr std::uint32_t kCloseId = testing::kLogbookCloseId;
constexpr std::uint32_t kSetupId = testing::kLogbookSetupId;

// A logbook window with the menus Spotwright drives: menu bar entry 1 -> submenu entry 0 ->
// entry 7 is the rig-control submenu (1 close, 2 start); bar entry 1's submenu entry 6 is
// the setup command. Other entries are fillers with identifiers of their own.
struct LogbookOnDesktop {
  // The desktop owns the windows and menus and this struct keeps only handles, so it may be
  // destroyed while the logbook stays on the desktop. Some tests rely on that.
  explicit LogbookOnDesktop(FakeDesktop& desktop) {
    window = desktop.AddTopLevel(u"TfmEditNewQso", u"Log");
    const MenuHandle bar = desktop.AddMenu();
    desktop.Window(window).menu = bar;
    const MenuHandle options = desktop.AddMenu();
    const MenuHandle tools = desktop.AddMenu();
    rig_control = desktop.AddMenu();

    desktop.AddMenuItem(bar, {0x0010});
    // An entry that opens a submenu has identifier 0 and carries the menu as its third value.
    desktop.AddMenuItem(bar, {0, 0, options});
    desktop.AddMenuItem(options, {0, 0, tools});
    // The tools submenu is entry 0 and these five fillers are entries 1 to 5, which puts the setup
    // command at entry 6.
    for (std::uint32_t id = 0x0101; id <= 0x0105; ++id) desktop.AddMenuItem(options, {id});
    desktop.AddMenuItem(options, {kSetupId});
    // Seven fillers take entries 0 to 6, so the rig-control submenu lands at entry 7.
    for (std::uint32_t id = 0x0201; id <= 0x0207; ++id) desktop.AddMenuItem(tools, {id});
    desktop.AddMenuItem(tools, {0, 0, rig_control});
    // This filler is entry 0, which makes close entry 1 and start entry 2. Tests use those
    // positions to change an entry's state or identifier.
    desktop.AddMenuItem(rig_control, {0x0140});
    desktop.AddMenuItem(rig_control, {kCloseId});
    desktop.AddMenuItem(rig_control, {kStartId});
  }

  WindowHandle window = 0;
  MenuHandle rig_control = 0;
};

// The setup dialog with its page control, tab sheet, a decoy check box and the Omni-Rig box.
struct SetupDialogOnDesktop {
  explicit SetupDialogOnDesktop(FakeDesktop& desktop) {
    dialog = desktop.AddTopLevel(u"TfmGlobalSetup");
    page_control = desktop.AddChild(dialog, u"TRzPageControl");
    tab_sheet = desktop.AddChild(page_control, u"TRzTabSheet");
    // A second, empty tab sheet: a search that picks this one finds neither the box nor the tool
    // bar.
    desktop.AddChild(page_control, u"TRzTabSheet");
    // Same class as the Omni-Rig box and placed before it, so the class alone would lead to the
    // wrong box.
    desktop.AddChild(tab_sheet, u"TCheckBox", u"Use CAT");
    omni_rig_box = desktop.AddChild(tab_sheet, u"TCheckBox", u"Omni-Rig");
    tool_bar = desktop.AddChild(tab_sheet, u"TsToolBar");
  }

  WindowHandle dialog = 0, page_control = 0, tab_sheet = 0, omni_rig_box = 0, tool_bar = 0;
};

class RigControlTest : public ::testing::Test {
 protected:
  RigControlTest() : form(&desktop) { form.SetChecked(CheckBox::Omnirig, true); }

  // The desktop must be declared before the form: members are built in this order, and the form
  // takes the desktop's address so that its waits join the same event list.
  FakeDesktop desktop;
  FakeForm form;
  ProgramState state;
};

// --- switching on ---------------------------------------------------------------------------

TEST_F(RigControlTest, EnablePostsTheStartEntryWhenItIsUnchecked) {
  LogbookOnDesktop logbook(desktop);

  EnableLogbookRigControl(desktop, form);

  EXPECT_EQ(desktop.events, std::vector<FakeEvent>{Post(logbook.window, msg::kCommand, kStartId)});
}

TEST_F(RigControlTest, EnablePostsOnlyTheLow16BitsOfTheIdentifier) {
  LogbookOnDesktop logbook(desktop);
  // In WM_COMMAND the low word of wParam is the identifier and the high word is 0 for a menu.
  // Passing 0xABCD1234 whole would put 0xABCD in the high word, so only 0x1234 may be posted.
  desktop.MenuItem(logbook.rig_control, 2).id = 0xABCD1234;

  EnableLogbookRigControl(desktop, form);

  EXPECT_EQ(desktop.events, std::vector<FakeEvent>{Post(logbook.window, msg::kCommand, 0x1234)});
}

TEST_F(RigControlTest, EnableSendsNothingWhenItShouldNot) {
  struct Case {
    const char* name;
    bool box_ticked;
    bool logbook_present;
    std::uint32_t start_state;
  };
  // The first case sets another bit beside kMenuChecked, so the state must be tested with a mask;
  // a comparison for equality would take the entry for unchecked and post.
  for (const Case c :
       {Case{"start entry checked", true, true, kMenuChecked | 0x80},
        Case{"box unticked", false, true, 0}, Case{"no logbook window", true, false, 0}}) {
    // These locals hide the fixture's members, which gives each case an empty desktop and event
    // list.
    FakeDesktop desktop;
    FakeForm form(&desktop);
    form.SetChecked(CheckBox::Omnirig, c.box_ticked);
    if (c.logbook_present) {
      LogbookOnDesktop logbook(desktop);
      desktop.MenuItem(logbook.rig_control, 2).state = c.start_state;
    }

    EnableLogbookRigControl(desktop, form);

    EXPECT_TRUE(desktop.events.empty()) << c.name;
  }
}

TEST_F(RigControlTest, EnableTreatsAMenuOfTheWrongShapeAsChecked) {
  const WindowHandle window = desktop.AddTopLevel(u"TfmEditNewQso");
  const MenuHandle bar = desktop.AddMenu();
  desktop.Window(window).menu = bar;
  // The bar has entry 0 alone, so the way to the start entry breaks at its first step. An entry
  // that can't be reached counts as checked, and nothing is posted to a window whose menu is not
  // the expected one.
  desktop.AddMenuItem(bar, {0x0010});  // no entry 1

  EnableLogbookRigControl(desktop, form);

  EXPECT_TRUE(desktop.events.empty());
}

TEST_F(RigControlTest, BoxClickEnablesOnlyWhenTickedWithALogbook) {
  LogbookOnDesktop logbook(desktop);

  form.SetChecked(CheckBox::Omnirig, false);
  cbOmnirigClick(desktop, form);
  EXPECT_TRUE(desktop.events.empty());

  form.SetChecked(CheckBox::Omnirig, true);
  cbOmnirigClick(desktop, form);
  // The list still holds the events of both clicks, so exactly one post shows that the unticked
  // click added none.
  EXPECT_EQ(desktop.events, std::vector<FakeEvent>{Post(logbook.window, msg::kCommand, kStartId)});
}

// --- switching off through the submenu ------------------------------------------------------

TEST_F(RigControlTest, DisablePostsTheCloseEntryThenWaitsAndClosesAHiddenRigWindow) {
  LogbookOnDesktop logbook(desktop);
  const WindowHandle rig = desktop.AddTopLevel(u"TfmOmniRig");
  desktop.Window(rig).visible = false;

  DisableLogbookRigControl(desktop, AtClose(form), state);

  // The order counts: the close entry is posted, which does not wait for the logbook, so the 1000
  // ms come before the rig window is closed.
  EXPECT_EQ(desktop.events, (std::vector<FakeEvent>{Post(logbook.window, msg::kCommand, kCloseId),
                                                    Wait(1000), Send(rig, msg::kClose, 0)}));
}

TEST_F(RigControlTest, DisableLeavesAVisibleRigWindowOpen) {
  LogbookOnDesktop logbook(desktop);
  // The window is visible unless a test says otherwise, so no close message may follow the wait.
  desktop.AddTopLevel(u"TfmOmniRig");

  DisableLogbookRigControl(desktop, AtClose(form), state);

  EXPECT_EQ(desktop.events,
            (std::vector<FakeEvent>{Post(logbook.window, msg::kCommand, kCloseId), Wait(1000)}));
}

TEST_F(RigControlTest, DisableJudgesVisibilityBeforeSwitchingOff) {
  LogbookOnDesktop logbook(desktop);
  const WindowHandle rig = desktop.AddTopLevel(u"TfmOmniRig");
  desktop.Window(rig).visible = false;
  // Switching off shows the rig window for a moment; it was hidden before, so it is closed.
  form.during_wait = [&](std::uint32_t) { desktop.Window(rig).visible = true; };

  DisableLogbookRigControl(desktop, AtClose(form), state);

  EXPECT_EQ(desktop.events.back(), Send(rig, msg::kClose, 0));
}

TEST_F(RigControlTest, DisableWithTheCloseEntryCheckedOnlyWaits) {
  LogbookOnDesktop logbook(desktop);
  // A checked close entry means there is nothing left to switch off, so no command goes out, but
  // the wait still runs.
  desktop.MenuItem(logbook.rig_control, 1).state = kMenuChecked;
  desktop.AddTopLevel(u"TfmOmniRig");

  DisableLogbookRigControl(desktop, AtClose(form), state);

  EXPECT_EQ(desktop.events, std::vector<FakeEvent>{Wait(1000)});
}

TEST_F(RigControlTest, DisableWithTheBoxUntickedDoesNothing) {
  LogbookOnDesktop logbook(desktop);
  const WindowHandle rig = desktop.AddTopLevel(u"TfmOmniRig");
  desktop.Window(rig).visible = false;
  form.SetChecked(CheckBox::Omnirig, false);

  // Both routes are tried, since the unticked box must stop the work before the route is chosen.
  for (bool setup_path : {false, true}) {
    state.ShowOmniRigInLogbook = setup_path;
    DisableLogbookRigControl(desktop, AtClose(form), state);
  }

  EXPECT_TRUE(desktop.events.empty());
  // The form's own record shows that the wait function was not called either.
  EXPECT_TRUE(form.waits.empty());
}

TEST_F(RigControlTest, DisableWithoutLogbookOrRigWindowSendsNothingButWaits) {
  DisableLogbookRigControl(desktop, AtClose(form), state);

  EXPECT_EQ(desktop.events, std::vector<FakeEvent>{Wait(1000)});
}

// --- switching off through the setup dialog -------------------------------------------------

TEST_F(RigControlTest, DisableThroughTheSetupDialogClicksItsPageBoxAndToolBar) {
  state.ShowOmniRigInLogbook = true;
  LogbookOnDesktop logbook(desktop);
  const WindowHandle rig = desktop.AddTopLevel(u"TfmOmniRig");
  desktop.Window(rig).visible = false;
  // The dialog opens in answer to the setup command, while Spotwright waits.
  std::optional<SetupDialogOnDesktop> setup;
  // The first wait, right after the setup command, opens the dialog. The test on setup keeps the
  // later waits from adding a second one.
  form.during_wait = [&](std::uint32_t) {
    if (!setup) setup.emplace(desktop);
  };

  DisableLogbookRigControl(desktop, AtClose(form), state);

  ASSERT_TRUE(setup);
  const std::intptr_t tab = MakePointParam(60, 239);
  const std::intptr_t tool_bar_point = MakePointParam(1, 3);
  // The clicks on the tab and the box are sent, so each is answered before the next step, and
  // their button-ups carry a patience of 4000 ms. The tool bar click is posted, so Spotwright does
  // not wait for it to be handled. The first wait gives the dialog time to open, and the hidden
  // rig window is closed last.
  EXPECT_EQ(desktop.events, (std::vector<FakeEvent>{
                                Post(logbook.window, msg::kCommand, kSetupId),
                                Wait(500),
                                Send(setup->page_control, msg::kLButtonDown, 1, tab),
                                SendWithin(setup->page_control, msg::kLButtonUp, 0, tab, 4000),
                                Send(setup->omni_rig_box, msg::kLButtonDown, 1, 0),
                                SendWithin(setup->omni_rig_box, msg::kLButtonUp, 1, 0, 4000),
                                Wait(500),
                                Post(setup->tool_bar, msg::kLButtonDown, 1, tool_bar_point),
                                Post(setup->tool_bar, msg::kLButtonUp, 0, tool_bar_point),
                                Wait(1000),
                                Send(rig, msg::kClose, 0),
                            }));
  // The route leaves its handles in the shared state. ReadLogPanel puts the SSTV window and its
  // "Log" group into the same h and h1, so neither value may be relied on after the other function
  // has run.
  EXPECT_EQ(state.h, setup->dialog);
  EXPECT_EQ(state.h1, setup->tool_bar);
  EXPECT_EQ(state.h2, setup->tab_sheet);
}

TEST_F(RigControlTest, OnTheSetupPathAButtonUpFollowsOnlyADeliveredButtonDown) {
  // Which button-downs time out undelivered; each click of the setup path is whole or absent.
  struct Case {
    const char* name;
    bool tab_down_lost;
    bool box_down_lost;
  };
  for (const Case c :
       {Case{"tab", true, false}, Case{"box", false, true}, Case{"both", true, true}}) {
    SCOPED_TRACE(c.name);
    FakeDesktop desktop;
    FakeForm form(&desktop);
    form.SetChecked(CheckBox::Omnirig, true);
    ProgramState state;
    state.ShowOmniRigInLogbook = true;
    const LogbookOnDesktop logbook(desktop);
    const SetupDialogOnDesktop setup(desktop);
    desktop.AddTopLevel(u"TfmOmniRig");
    // Returning true makes a sent message time out. Among the sent button-downs there are only two
    // targets, the page control and the box, so the second branch stands for the box.
    desktop.times_out = [&](const FakeEvent& e) {
      if (e.message != msg::kLButtonDown) return false;
      return e.window == setup.page_control ? c.tab_down_lost : c.box_down_lost;
    };

    DisableLogbookRigControl(desktop, AtClose(form), state);

    const std::intptr_t tab = MakePointParam(60, 239);
    // A lost button-down is still in the list, because the attempt is recorded; only its button-up
    // must be absent.
    std::vector<FakeEvent> expected = {Post(logbook.window, msg::kCommand, kSetupId), Wait(500),
                                       Send(setup.page_control, msg::kLButtonDown, 1, tab)};
    if (!c.tab_down_lost) {
      expected.push_back(SendWithin(setup.page_control, msg::kLButtonUp, 0, tab, 4000));
    }
    expected.push_back(Send(setup.omni_rig_box, msg::kLButtonDown, 1, 0));
    if (!c.box_down_lost) {
      expected.push_back(SendWithin(setup.omni_rig_box, msg::kLButtonUp, 1, 0, 4000));
    }
    // The tool bar click is expected whole in each case, as a lost click earlier on the route does
    // not stop the rest. The rig window is visible here, so the list ends with the wait.
    for (const FakeEvent& rest :
         {Wait(500), Post(setup.tool_bar, msg::kLButtonDown, 1, MakePointParam(1, 3)),
          Post(setup.tool_bar, msg::kLButtonUp, 0, MakePointParam(1, 3)), Wait(1000)}) {
      expected.push_back(rest);
    }
    EXPECT_EQ(desktop.events, expected);
  }
}

TEST_F(RigControlTest, AButtonUpHasThePatienceOfItsButtonDown) {
  state.ShowOmniRigInLogbook = true;
  LogbookOnDesktop logbook(desktop);
  SetupDialogOnDesktop setup(desktop);
  desktop.AddTopLevel(u"TfmOmniRig");
  // The desktop's patience changes after each button-down (say, the session began to end while
  // the logbook handled it): the button-up keeps the patience its button-down had.
  desktop.send_patience_ms = 4000;
  // Traced: the tab's button-down goes out at 4000, then the hook sets 1000, and the tab's
  // button-up must still use 4000. The box's button-down already starts at 1000, so its button-up
  // uses 1000.
  desktop.on_send = [&](const FakeEvent& e) {
    if (e.message == msg::kLButtonDown) desktop.send_patience_ms = 1000;
  };

  DisableLogbookRigControl(desktop, AtClose(form), state);

  std::vector<FakeEvent> ups;
  for (const FakeEvent& event : desktop.events) {
    // Asking for Kind::Send leaves out the tool bar's button-up, which is posted and has no
    // patience.
    if (event.message == msg::kLButtonUp && event.kind == Kind::Send) ups.push_back(event);
  }
  EXPECT_EQ(ups,
            (std::vector<FakeEvent>{
                SendWithin(setup.page_control, msg::kLButtonUp, 0, MakePointParam(60, 239), 4000),
                SendWithin(setup.omni_rig_box, msg::kLButtonUp, 1, 0, 1000)}));
}

TEST_F(RigControlTest, DisableThroughTheSetupDialogDoesNotLookAtTheCloseEntry) {
  state.ShowOmniRigInLogbook = true;
  LogbookOnDesktop logbook(desktop);
  desktop.MenuItem(logbook.rig_control, 1).state = 0;  // unchecked: the menu path would post it
  SetupDialogOnDesktop setup(desktop);
  desktop.AddTopLevel(u"TfmOmniRig");

  DisableLogbookRigControl(desktop, AtClose(form), state);

  // The setup command is a kCommand message too, so the identifier has to be compared as well.
  for (const FakeEvent& event : desktop.events) {
    EXPECT_FALSE(event.message == msg::kCommand && event.wparam == kCloseId);
  }
}

TEST_F(RigControlTest, MissingPartsOfTheSetupPathReceiveNothingAndTheWaitsStillRun) {
  // Each case removes one part; everything before it still gets its messages.
  struct Case {
    const char* name;
    bool logbook;
    bool dialog;
    bool omni_rig_box;
    bool tool_bar;
    bool tab_sheet;
  };
  // Without a logbook the dialog is still on the desktop, and it gets its clicks as usual: the
  // route looks for the dialog itself and does not give up when the command could not be posted.
  for (const Case c : {Case{"no logbook", false, true, true, true, true},
                       Case{"no dialog", true, false, true, true, true},
                       Case{"no tab sheet", true, true, true, true, false},
                       Case{"no Omni-Rig box", true, true, false, true, true},
                       Case{"no tool bar", true, true, true, false, true}}) {
    FakeDesktop desktop;
    FakeForm form(&desktop);
    form.SetChecked(CheckBox::Omnirig, true);
    ProgramState state;
    state.ShowOmniRigInLogbook = true;
    WindowHandle logbook = 0;
    // The temporary is gone after this line, but the window stays on the desktop and its handle
    // remains valid.
    if (c.logbook) logbook = LogbookOnDesktop(desktop).window;
    std::optional<SetupDialogOnDesktop> setup;
    if (c.dialog) {
      setup.emplace(desktop);
      if (!c.omni_rig_box) desktop.Remove(setup->omni_rig_box);
      if (!c.tool_bar) desktop.Remove(setup->tool_bar);
      if (!c.tab_sheet) desktop.Remove(setup->tab_sheet);
    }

    DisableLogbookRigControl(desktop, AtClose(form), state);

    std::vector<std::uint32_t> waits;
    for (const FakeEvent& event : desktop.events) {
      if (event.kind == Kind::Wait) {
        // A wait is recorded with its length in wparam and no window, so it must be kept out of
        // the null check below.
        waits.push_back(static_cast<std::uint32_t>(event.wparam));
      } else {
        EXPECT_NE(event.window, 0u) << c.name << ": a message went to a null window";
      }
    }
    // The three waits do not depend on what was found: 500 after the setup command, 500 after the
    // box and 1000 before the rig window.
    EXPECT_EQ(waits, (std::vector<std::uint32_t>{500, 500, 1000})) << c.name;

    const auto received = [&](WindowHandle window) {
      int count = 0;
      for (const FakeEvent& event : desktop.events) count += event.window == window ? 1 : 0;
      return count;
    };
    if (c.logbook) {
      // The one message is the setup command.
      EXPECT_EQ(received(logbook), 1) << c.name;
    }
    if (setup) {
      // Two messages make one click, down and up. The page control gets its click even when its
      // tab sheet is missing, because the click goes to the page control itself.
      EXPECT_EQ(received(setup->page_control), 2) << c.name;
      // The box and the tool bar are reached through the tab sheet. With that sheet removed, the
      // empty second one remains and leads to neither, so both counts are 0.
      EXPECT_EQ(received(setup->omni_rig_box), c.omni_rig_box && c.tab_sheet ? 2 : 0) << c.name;
      EXPECT_EQ(received(setup->tool_bar), c.tool_bar && c.tab_sheet ? 2 : 0) << c.name;
    }
  }
}

}  // namespace
}  // namespace spotwright
