/*
 * Checks how the SSTV program is started, both at start-up and from the button, against a fake
 * desktop and form that record what was asked of them. Either way a path is trimmed or picked,
 * split into file and folder, kept in the program state and handed to the shell, unless the
 * program already runs or there is no path. The button goes further: after launching it waits,
 * then starts the poll timer, which also looks for a window that has not appeared yet. A missing
 * file brings a warning, while a shell failure is raised as an error and ends the handler.
 */
#include "sstv/sstv_launcher.h"

#include <gtest/gtest.h>

#include "core/text.h"
#include "core/user_error.h"
#include "fake_desktop.h"
#include "fake_form.h"

namespace spotwright {
namespace {

using testing::FakeDesktop;
using testing::FakeEvent;
using testing::FakeForm;

constexpr char16_t kPath[] = u"C:\\Ham\\MMSSTV\\MMSSTV.EXE";
constexpr char16_t kFolder[] = u"C:\\Ham\\MMSSTV";

struct Launcher {
  // The form is given the desktop's address, so the desktop has to be declared first. Waits and
  // timer starts from the form land in the desktop's event list, which lets a test compare their
  // order with the launches.
  FakeDesktop desktop;
  FakeForm form{&desktop};
  ProgramState state;

  // The one file that exists here; launching another path takes the missing file branch.
  Launcher() { desktop.files.push_back(kPath); }

  std::vector<std::u16string> ShellCalls() const {
    std::vector<std::u16string> calls;
    for (const auto& event : desktop.events) {
      if (event.kind == FakeEvent::Kind::ShellExecute) calls.push_back(event.text);
    }
    return calls;
  }
  // The launch recorded as "file|parameters|folder".
  static std::u16string Call(std::u16string_view file, std::u16string_view folder) {
    // Nothing stands between the two bars because the SSTV program is started without parameters.
    return std::u16string(file) + u"||" + std::u16string(folder);
  }
};

TEST(SstvLauncher, FolderIsTheTextUpToTheLastBackslashOrColon) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"C:\\MMSSTV\\MMSSTV.EXE", u"C:\\MMSSTV"},
      {u"C:\\MMSSTV.EXE", u"C:\\"},  // a drive's root keeps its backslash
      {u"MMSSTV.EXE", u""},
      {u"\\\\server\\share\\x.exe", u"\\\\server\\share"},
      {u"C:x.exe", u"C:"},       // a colon is kept
      {u"\\MMSSTV.EXE", u"\\"},  // the root of the present drive
      {u"\\\\x.exe", u"\\\\"},
      {u"C:\\Ham\\", u"C:\\Ham"},
      {u"C:\\Ham\\\\x.exe", u"C:\\Ham\\\\"},
      {u"D:\\Программы\\MMSSTV.EXE", u"D:\\Программы"},
      {u"", u""},
  };
  for (const auto& [path, folder] : cases) {
    SCOPED_TRACE(ToUtf8(path));
    EXPECT_EQ(FolderOfPath(path), folder);
  }
}

TEST(SstvLauncher, LaunchingAMissingFileWarnsAndStartsNothing) {
  Launcher l;
  EXPECT_FALSE(LaunchProgram(l.desktop, l.form, u"C:\\Gone\\MMSSTV.EXE", u"-x", u"C:\\Gone"));
  ASSERT_EQ(l.form.warnings.size(), 1u);
  EXPECT_EQ(l.form.warnings[0], u"Can not find file to run:\r\nC:\\Gone\\MMSSTV.EXE");
  EXPECT_TRUE(l.ShellCalls().empty());
}

TEST(SstvLauncher, LaunchingAnExistingFileOpensItWithParametersAndFolder) {
  Launcher l;
  EXPECT_TRUE(LaunchProgram(l.desktop, l.form, kPath, u"-x", kFolder));
  EXPECT_EQ(l.ShellCalls(), std::vector<std::u16string>{std::u16string(kPath) + u"|-x|" + kFolder});
  EXPECT_TRUE(l.form.warnings.empty());
}

TEST(SstvLauncher, AShellFailurePropagatesToTheErrorBox) {
  Launcher l;
  l.desktop.shell_execute_error = "Access is denied.";
  // Caught by hand rather than with EXPECT_THROW because the message has to arrive unchanged as
  // well.
  try {
    LaunchProgram(l.desktop, l.form, kPath, u"", kFolder);
    FAIL() << "no error raised";
  } catch (const UserError& error) {
    EXPECT_STREQ(error.what(), "Access is denied.");
  }
}

TEST(SstvLauncher, StartUpLaunchesTheTrimmedPathFromItsFolder) {
  Launcher l;
  // The blanks around the path must be gone before the file is looked up and the folder is worked
  // out.
  l.form.edits[Edit::MmsstvPath] = std::u16string(u"  ") + kPath + u" ";
  LaunchSstvProgramAtStartUp(l.desktop, l.form, l.state);
  EXPECT_EQ(l.state.SstvProgramPath, kPath);
  EXPECT_EQ(l.state.SstvProgramDir, kFolder);
  EXPECT_EQ(l.ShellCalls(), std::vector<std::u16string>{Launcher::Call(kPath, kFolder)});
  EXPECT_TRUE(l.form.waits.empty());
  EXPECT_TRUE(l.form.timer_starts.empty());  // polling is decided by the show handler itself
}

// In each case the handler leaves before it stores anything, so the state's path and folder stay
// empty along with the list of launches.
TEST(SstvLauncher, StartUpLaunchesNothingWhenRunningOrWithoutAPath) {
  struct Case {
    const char* name;
    std::u16string text;
    bool running;
  };
  const Case cases[] = {
      {"already running", kPath, true},
      {"empty path", u"", false},
      {"blank path", u"   \t ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Launcher l;
    l.form.edits[Edit::MmsstvPath] = c.text;
    if (c.running) l.desktop.processes[kSstvExeName] = 4242;
    LaunchSstvProgramAtStartUp(l.desktop, l.form, l.state);
    EXPECT_TRUE(l.ShellCalls().empty());
    EXPECT_TRUE(l.form.warnings.empty());
    EXPECT_TRUE(l.state.SstvProgramPath.empty());
    EXPECT_TRUE(l.state.SstvProgramDir.empty());
  }
}

// The running program is matched by its exact name, so mmsstv.exe in lower case does not hold back
// a launch.
TEST(SstvLauncher, StartUpLaunchesWhenOnlyADifferentlyCasedNameRunsOrNoSnapshotExists) {
  for (const bool snapshot_fails : {false, true}) {
    Launcher l;
    l.form.edits[Edit::MmsstvPath] = kPath;
    l.desktop.processes[u"mmsstv.exe"] = 17;
    if (snapshot_fails) {
      // The exact name is in the list this time, but with the snapshot failing it can't be seen,
      // and the program counts as not running.
      l.desktop.processes[kSstvExeName] = 4242;
      l.desktop.snapshot_fails = true;
    }
    LaunchSstvProgramAtStartUp(l.desktop, l.form, l.state);
    EXPECT_EQ(l.ShellCalls().size(), 1u);
  }
}

TEST(SstvLauncher, StartUpWithAMissingFileWarns) {
  Launcher l;
  l.form.edits[Edit::MmsstvPath] = u"C:\\Nowhere\\MMSSTV.EXE";
  LaunchSstvProgramAtStartUp(l.desktop, l.form, l.state);
  EXPECT_EQ(l.form.warnings,
            std::vector<std::u16string>{u"Can not find file to run:\r\nC:\\Nowhere\\MMSSTV.EXE"});
  // The path and folder are stored before the file is looked up, so they remain after a launch
  // that failed.
  EXPECT_EQ(l.state.SstvProgramPath, u"C:\\Nowhere\\MMSSTV.EXE");
  EXPECT_EQ(l.state.SstvProgramDir, u"C:\\Nowhere");
}

TEST(SstvLauncher, ButtonPutsThePickedPathInLaunchesWaitsAndStartsPolling) {
  Launcher l;
  // The picked path has to replace this older one in the field as well as in the state.
  l.form.edits[Edit::MmsstvPath] = u"C:\\Old\\MMSSTV.EXE";
  l.form.dialog_answer = kPath;
  // MMSSTV opens its window while the handler waits.
  l.form.during_wait = [&](std::uint32_t) { l.desktop.AddTopLevel(u"TMmsstv", u"MMSSTV"); };
  PickAndLaunchSstvProgram(l.desktop, l.form, l.state);
  EXPECT_EQ(l.form.EditText(Edit::MmsstvPath), kPath);
  EXPECT_EQ(l.state.SstvProgramPath, kPath);
  EXPECT_EQ(l.state.SstvProgramDir, kFolder);
  const std::vector<FakeEvent> expected = {
      {FakeEvent::Kind::ShellExecute, 0, 0, 0, 0, Launcher::Call(kPath, kFolder)},
      {FakeEvent::Kind::Wait, 0, 0, 1000, 0, {}},
      {FakeEvent::Kind::TimerStart, 0, 0, static_cast<std::uintptr_t>(Timer::Poll), 0, {}},
  };
  // The whole list is compared, so the order counts and an extra event fails too: launch, wait,
  // then the poll timer.
  EXPECT_EQ(l.desktop.events, expected);
  EXPECT_TRUE(l.form.IsTimerEnabled(Timer::Poll));
}

// A slow MMSSTV: the poll timer looks for its window once a second, and reads it from the tick
// that finds it.
TEST(SstvLauncher, ButtonLooksForTheWindowWhenItIsNotThereAfterTheWait) {
  Launcher l;
  l.form.dialog_answer = kPath;
  PickAndLaunchSstvProgram(l.desktop, l.form, l.state);
  EXPECT_EQ(l.ShellCalls().size(), 1u);
  EXPECT_EQ(l.form.waits, std::vector<std::uint32_t>{1000});
  EXPECT_TRUE(l.form.IsTimerEnabled(Timer::Poll));
  // The same timer runs whether the window is there or still awaited; this flag tells the two
  // apart.
  EXPECT_TRUE(l.state.LookingForSstvWindow);
}

// No dialog answer is set, which stands for a cancelled dialog. Cancelling leaves the field alone
// and still launches the path in it.
TEST(SstvLauncher, ButtonCancelledLaunchesTheFieldsPath) {
  Launcher l;
  l.form.edits[Edit::MmsstvPath] = kPath;
  l.desktop.AddTopLevel(u"TMmsstv");
  PickAndLaunchSstvProgram(l.desktop, l.form, l.state);
  EXPECT_EQ(l.form.dialogs, 1);
  EXPECT_EQ(l.form.EditText(Edit::MmsstvPath), kPath);
  EXPECT_EQ(l.ShellCalls().size(), 1u);
  EXPECT_TRUE(l.form.IsTimerEnabled(Timer::Poll));
}

TEST(SstvLauncher, ButtonLaunchesNothingWhenNothingIsToBeLaunched) {
  struct Case {
    const char* name;
    std::u16string text;
    std::optional<std::u16string> picked;
    bool running;
    bool window;
    bool polls;    // the poll timer runs afterwards
    bool looking;  // for a window not there yet
  };
  const Case cases[] = {
      {"cancelled, empty field", u"", std::nullopt, false, true, false, false},
      {"cancelled, blank field", u"   ", std::nullopt, false, true, false, false},
      // MMSSTV running: it is read, at once or from the moment its window appears.
      {"already running, cancelled", kPath, std::nullopt, true, true, true, false},
      {"already running, picked", u"", kPath, true, true, true, false},
      {"already running, no window yet", kPath, std::nullopt, true, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Launcher l;
    l.form.edits[Edit::MmsstvPath] = c.text;
    l.form.dialog_answer = c.picked;
    if (c.running) l.desktop.processes[kSstvExeName] = 4242;
    // The window is present in the empty and blank field cases too, so polling stays off there for
    // want of a path and not of a window.
    if (c.window) l.desktop.AddTopLevel(u"TMmsstv");
    PickAndLaunchSstvProgram(l.desktop, l.form, l.state);
    EXPECT_EQ(l.form.dialogs, 1);
    // A picked path goes into the field even when the program already runs and nothing is
    // launched.
    EXPECT_EQ(l.form.EditText(Edit::MmsstvPath), c.picked.value_or(c.text));
    EXPECT_TRUE(l.ShellCalls().empty());  // no launch
    EXPECT_TRUE(l.form.waits.empty());    // no wait
    EXPECT_EQ(l.form.IsTimerEnabled(Timer::Poll), c.polls);
    EXPECT_EQ(l.state.LookingForSstvWindow, c.looking);
    // The state takes a path only on the way to a launch, so a pick made while the program runs
    // does not reach it.
    EXPECT_TRUE(l.state.SstvProgramPath.empty());
  }
}

// Unlike a shell failure, a missing file does not end the handler: after the warning it waits as
// usual, finds the window that is already open and starts polling.
TEST(SstvLauncher, ButtonWithAMissingFileWarnsThenStillWaitsAndChecks) {
  Launcher l;
  l.form.dialog_answer = u"C:\\Nowhere\\MMSSTV.EXE";
  l.desktop.AddTopLevel(u"TMmsstv");
  PickAndLaunchSstvProgram(l.desktop, l.form, l.state);
  EXPECT_EQ(l.form.warnings,
            std::vector<std::u16string>{u"Can not find file to run:\r\nC:\\Nowhere\\MMSSTV.EXE"});
  EXPECT_EQ(l.form.waits, std::vector<std::uint32_t>{1000});
  EXPECT_TRUE(l.form.IsTimerEnabled(Timer::Poll));
}

TEST(SstvLauncher, ButtonStopsAtAShellFailure) {
  Launcher l;
  l.form.dialog_answer = kPath;
  // With a window open, polling would start if the handler went on, so the empty timer list below
  // shows that the error ended it.
  l.desktop.AddTopLevel(u"TMmsstv");
  l.desktop.shell_execute_error = "The specified executable is not a valid application.";
  EXPECT_THROW(PickAndLaunchSstvProgram(l.desktop, l.form, l.state), UserError);
  EXPECT_TRUE(l.form.waits.empty());
  EXPECT_TRUE(l.form.timer_starts.empty());
  // Stored before the shell was called, so it outlives the failure.
  EXPECT_EQ(l.state.SstvProgramPath, kPath);
}

}  // namespace
}  // namespace spotwright
