#include "spots/spot_outbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/program_identity.h"
#include "core/text.h"
#include "core/utc_text.h"
#include "fake_form.h"
#include "journal/csv.h"
#include "memory_journal_file.h"
#include "pskreporter.h"
#include "spots/dx_summit_answer.h"
#include "spots/left_over_spots.h"
#include "spots/spot_dispatcher.h"
#include "spots/spotting.h"
#include "spots_fakes.h"

namespace spotwright {
namespace {

using testing::FakeForm;
using testing::MemoryJournalFile;
using testing::RecordingDxSummit;
using testing::RecordingLibrary;

constexpr std::int64_t kNow = 1798386372;  // 2026-12-27T15:46:12Z
constexpr char16_t kOutboxPath[] = u"C:\\Ham\\Spotwright-outbox.csv";
constexpr char16_t kCopyPath[] = u"C:\\Ham\\Spotwright-outbox.csv.saving";
constexpr char16_t kSavedPath[] = u"C:\\Ham\\Spotwright-outbox.csv.saved";

// -- The file's format -----------------------------------------------------------------------

OutboxEntry Entry(std::uint64_t id, Destination destination, std::u16string callsign) {
  OutboxEntry entry;
  entry.id = id;
  entry.destination = destination;
  entry.heard_at = kNow;
  entry.first_due = kNow;
  entry.callsign = std::move(callsign);
  entry.frequency_hertz = u"14230500";
  entry.frequency_khz = u"14230.5";
  entry.my_call = u"DL1ABC";
  entry.my_grid = u"JO31";
  return entry;
}

TEST(OutboxFormat, OneCsvLinePerEntryAfterTheHeader) {
  OutboxEntry dx = Entry(7, Destination::DxSummit, u"F4XYZ/P");
  dx.state = OutboxState::MayHaveLeft;
  dx.first_due = kNow + 30;
  dx.note = " (let through with the band check off)";
  EXPECT_EQ(OutboxText({Entry(3, Destination::PskReporter, u"K1ABC"), dx}),
            "id,destination,state,heard_utc,first_due_utc,callsign,frequency_hz,frequency_khz,"
            "my_call,my_grid,note\r\n"
            "3,PSK Reporter,to send,2026-12-27T15:46:12Z,2026-12-27T15:46:12Z,K1ABC,14230500,"
            "14230.5,DL1ABC,JO31,\r\n"
            "7,DX Summit,request may have left,2026-12-27T15:46:12Z,2026-12-27T15:46:42Z,F4XYZ/P,"
            "14230500,14230.5,DL1ABC,JO31, (let through with the band check off)\r\n");
}

// Whatever the texts hold comes back as it went in: commas, quotes, line breaks, what a
// spreadsheet takes for a formula, an apostrophe of its own, other scripts.
TEST(OutboxFormat, EveryTextReadsBackAsItWent) {
  std::vector<OutboxEntry> entries;
  const std::u16string texts[] = {u"=1+2",         u"'quoted",    u"''",           u"-5",
                                  u"a,b",          u"say \"hi\"", u"two\r\nlines", u"@x",
                                  u"\u00e9\u4e2d", u"+",          u"\tTAB"};
  std::uint64_t id = 1;
  for (const std::u16string& text : texts) {
    OutboxEntry entry = Entry(id++, Destination::DxSummit, text);
    entry.frequency_hertz = text;
    entry.frequency_khz = text;
    entry.my_call = text;
    entry.my_grid = text;
    entry.note = ToUtf8(text);
    entries.push_back(entry);
  }
  EXPECT_EQ(ParseOutbox(OutboxText(entries)), entries);
}

TEST(OutboxFormat, LinesThatAreNoEntryAreLeftOut) {
  const std::string good = OutboxText({Entry(2, Destination::PskReporter, u"K1ABC")});
  const std::string line = good.substr(kOutboxHeader.size());
  const struct {
    const char* name;
    std::string text;
    std::size_t entries;
  } cases[] = {
      {"the entry", good, 1},
      {"no header", line, 1},
      {"an unknown destination",
       good + "3,Cluster,to send,2026-12-27T15:46:12Z,2026-12-27T15:46:12Z,K1ABC,1,1,,,\r\n", 1},
      {"an unknown state",
       good + "3,DX Summit,sent,2026-12-27T15:46:12Z,2026-12-27T15:46:12Z,K1ABC,1,1,,,\r\n", 1},
      {"a time not in the journal's form",
       good + "3,DX Summit,to send,2026-12-27 15:46:12,2026-12-27T15:46:12Z,K1ABC,1,1,,,\r\n", 1},
      {"a field missing",
       good + "3,DX Summit,to send,2026-12-27T15:46:12Z,2026-12-27T15:46:12Z,K1ABC,1,1,,\r\n", 1},
      {"id 0", good + "0" + line.substr(1), 1},
      {"the same id twice", good + line, 1},
      {"no callsign",
       good + "3,DX Summit,to send,2026-12-27T15:46:12Z,2026-12-27T15:46:12Z,,1,1,,,\r\n", 1},
      {"a quote left open", good + "\"3,", 1},
      {"empty", "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseOutbox(c.text).size(), c.entries) << c.name;
}

// -- A disk that a crash stops after any step -------------------------------------------------

struct Crash {};

// Counts the steps of a run and stops it, by throwing Crash, before the step after
// `crash_after`; -1 never stops.
class Steps {
 public:
  void Step(const std::string& name) {
    if (Stops()) throw Crash{};
    names.push_back(name);
  }
  // The next step is where the run stops.
  bool Stops() const { return static_cast<int>(names.size()) == crash_after; }
  int crash_after = -1;
  std::vector<std::string> names;  // the steps done, in order
};

// What reached the disk, which a crash cannot take back: each write reaches it before it returns
// (as the Windows files' FlushFileBuffers and MOVEFILE_WRITE_THROUGH make it), and one that a
// crash stops leaves half of its bytes. The copy taking its finished name is part of its step.
class FakeDisk : public OutboxFiles {
 public:
  explicit FakeDisk(Steps& steps) : steps_(steps) {}
  OutboxOpening Hold(std::u16string_view path) override {
    if (held_elsewhere) return {OutboxHold::HeldElsewhere, {}};
    if (unreadable) return {OutboxHold::Unreadable, {}};
    const auto found = files.find(std::u16string(path));
    if (found == files.end()) return {OutboxHold::Absent, {}};
    return {read_only ? OutboxHold::ReadOnly : OutboxHold::Held, found->second};
  }
  std::optional<std::string> Read(std::u16string_view path) override {
    const auto found = files.find(std::u16string(path));
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
  bool WriteThrough(std::u16string_view path, std::string_view bytes) override {
    // A write the crash stops is left half done.
    if (steps_.Stops())
      files[std::u16string(path)] = std::string(bytes.substr(0, bytes.size() / 2));
    steps_.Step("outbox: the copy written");
    if (full || no_new_files) return false;
    files[std::u16string(path)] = std::string(bytes);
    return true;
  }
  bool Replace(std::u16string_view from, std::u16string_view to) override {
    const auto found = files.find(std::u16string(from));
    if (found == files.end()) return false;
    files[std::u16string(to)] = found->second;
    files.erase(found);
    return true;
  }
  bool Rewrite(std::u16string_view path, std::string_view bytes) override {
    if (steps_.Stops())
      files[std::u16string(path)] = std::string(bytes.substr(0, bytes.size() / 2));
    steps_.Step("outbox: the file rewritten");
    ++rewrites;
    if (full || read_only || (no_new_files && !files.contains(std::u16string(path)))) return false;
    files[std::u16string(path)] = std::string(bytes);
    return true;
  }
  void Remove(std::u16string_view path) override { files.erase(std::u16string(path)); }

  // The outbox's entries as the file holds them.
  std::vector<OutboxEntry> Entries() const {
    const auto found = files.find(kOutboxPath);
    return found == files.end() ? std::vector<OutboxEntry>() : ParseOutbox(found->second);
  }

  std::map<std::u16string, std::string> files;
  bool full = false;            // no write reaches the disk
  bool unreadable = false;      // the outbox is there but cannot be read
  bool held_elsewhere = false;  // another program holds the outbox
  bool read_only = false;       // the outbox can be read, not written
  bool no_new_files = false;    // the folder takes no new files
  int rewrites = 0;

 private:
  Steps& steps_;
};

class SteppedJournalFile : public JournalFile {
 public:
  explicit SteppedJournalFile(Steps& steps) : steps_(steps) {}
  std::optional<JournalWriteFailure> Append(std::string_view header,
                                            std::string_view lines) override {
    steps_.Step("journal: the row written");
    return file.Append(header, lines);
  }
  std::unique_ptr<JournalFile> Beside(std::u16string_view name) const override {
    return file.Beside(name);
  }
  MemoryJournalFile file;

 private:
  Steps& steps_;
};

// What outlives a run of Spotwright: the disk, the journal's file, the clock, and what reached
// the collector and the cluster.
struct World {
  Steps steps;
  FakeDisk disk{steps};
  SteppedJournalFile journal_file{steps};
  std::int64_t clock = kNow;
  bool host_up = true;                // the DX Summit host takes connections
  bool requests_queue = false;        // the client keeps new requests waiting behind others
  std::vector<std::u16string> heard;  // each report in a datagram that left: its remote record
  std::vector<HttpAddress> arrived;   // each DX Summit request that reached the host

  // The journal's rows for `destination`: time and outcome.
  std::vector<std::string> Rows(std::string_view destination) const {
    std::vector<std::string> rows;
    const auto records = ParseCsv(journal_file.file.content);
    EXPECT_TRUE(records) << journal_file.file.content;
    for (const auto& record : records.value_or(std::vector<std::vector<std::string>>())) {
      EXPECT_EQ(record.size(), 5u);
      if (record.size() == 5 && record[3] == destination)
        rows.push_back(record[0] + " " + record[4]);
    }
    return rows;
  }
};

class SteppedLibrary : public RecordingLibrary {
 public:
  explicit SteppedLibrary(Steps& steps) : steps_(steps) { reads_outcomes = true; }
  std::uint32_t SeenCallsign(std::u16string_view remote, std::u16string_view local,
                             std::uint32_t flags) override {
    steps_.Step("library: the report taken");
    return RecordingLibrary::SeenCallsign(remote, local, flags);
  }

 private:
  Steps& steps_;
};

class SteppedRequests : public DxSummitClient {
 public:
  explicit SteppedRequests(World& world) : world_(world) {}
  bool SendSpot(const HttpAddress& address, std::uint64_t spot) override {
    if (world_.requests_queue) {
      waiting.push_back(spot);
      return false;
    }
    world_.steps.Step("DX Summit: the request left");
    if (world_.host_up) world_.arrived.push_back(address);
    out.push_back({spot, world_.host_up ? HttpResult{200, 0, true} : HttpResult{0, 12029}});
    return true;
  }
  std::vector<DxSummitAnswer> out;     // the answers still to come
  std::vector<std::uint64_t> waiting;  // requests the client keeps waiting, unsent

 private:
  World& world_;
};

// One run of Spotwright, with the parts the window holds and what its outcome watch does.
class Session {
 public:
  explicit Session(World& world, bool journal_on = true, SpottingSettings settings = {})
      : world_(world),
        library_(world.steps),
        requests_(world),
        journal_(journal_on ? &world.journal_file : nullptr, u"C:\\Ham\\Spotwright-spots.csv"),
        checks_(std::move(settings), [this] { return world_.clock; }) {
    form_.SetEditText(Edit::MyCall, u"DL1ABC");
    form_.SetEditText(Edit::MyGrid, u"JO31");
    form_.SetEditText(Edit::Freq, u"14.2305");
    hosts_.dx_summit = {u"dx.test", 80};
  }

  // FormCreate: the library started, what the last run left handed over again.
  void Start() {
    reporter_.ReporterStart(u"127.0.0.1", u"4739");
    spotting_.HandOverLeftOvers(world_.clock, form_.EditText(Edit::MyCall));
  }
  void Spot(std::u16string_view callsign, bool psk_reporter, bool dx_summit) {
    form_.SetChecked(CheckBox::PskReporter, psk_reporter);
    form_.SetChecked(CheckBox::DxSummit, dx_summit);
    form_.SetEditText(Edit::Callsign, callsign);
    spotting_.SendFromForm();
  }
  // The library's datagram leaves with every report it took, and then it tells so.
  void DatagramLeaves() {
    const auto seen = library_.SeenCallsigns();
    for (std::size_t report = sent_; report < seen.size(); ++report) {
      world_.steps.Step("library: the datagram left");
      world_.heard.push_back(seen[report].first);
      library_.outcomes.push_back(
          {static_cast<std::uint32_t>(report + 1), PSK_OUTCOME_SENT, 0, world_.clock});
    }
    sent_ = seen.size();
    ReadOutcomes();
  }
  // The collector's name does not resolve: the library tells each report waits.
  void CollectorUnresolved() {
    const auto seen = library_.SeenCallsigns();
    for (std::size_t report = sent_; report < seen.size(); ++report) {
      library_.outcomes.push_back({static_cast<std::uint32_t>(report + 1), PSK_OUTCOME_FAILED,
                                   PSK_FAILED_UNRESOLVED, world_.clock});
    }
    ReadOutcomes();
  }
  // Every answer still to come comes, as the watch takes it.
  void Answers() {
    for (const DxSummitAnswer& answer : std::exchange(requests_.out, {})) {
      world_.steps.Step("DX Summit: the answer came");
      TakeDxSummitAnswer(answer, dx_summit_, checks_, ledger_);
    }
  }
  // The close: the library stops, telling each report it could not send, then every outcome
  // still open is written.
  void Close() {
    reporter_.BeginStop();
    const auto seen = library_.SeenCallsigns();
    for (std::size_t report = sent_; report < seen.size(); ++report) {
      library_.outcomes.push_back({static_cast<std::uint32_t>(report + 1), PSK_OUTCOME_FAILED,
                                   PSK_FAILED_STOPPED, world_.clock});
    }
    reporter_.Stop();
    ReadOutcomes();
    TakeDroppedRequests(std::exchange(requests_.waiting, {}), dx_summit_, checks_, ledger_);
    ledger_.CloseAll();
  }

  const SteppedLibrary& library() const { return library_; }
  void SetMyCall(std::u16string_view call) { form_.SetEditText(Edit::MyCall, call); }
  const SpotOutbox& outbox() const { return outbox_; }

 private:
  void ReadOutcomes() {
    while (const auto outcome = reporter_.ReadOutcome()) ledger_.TakePskOutcome(*outcome);
  }

  World& world_;
  FakeForm form_;
  ProgramState state_;
  SteppedLibrary library_;
  PskReporter reporter_{library_};
  SteppedRequests requests_;
  SpotOutbox outbox_{world_.disk, kOutboxPath};
  OutboxDxSummit handing_over_{requests_, outbox_};
  RetryingDxSummit dx_summit_{handing_over_, [this] { return world_.clock; }};
  ServerHosts hosts_;
  SpotJournal journal_;
  SpotLedger ledger_{journal_, [this] { return world_.clock; },
                     [this](Destination destination, std::uint64_t key, const Outcome& outcome) {
                       return outbox_.OutcomeChanged(destination, key, outcome);
                     }};
  SpotChecks checks_;
  testing::RecordingDxCluster cluster_;
  Spotting spotting_{{form_, state_, reporter_, dx_summit_, hosts_, cluster_, checks_, ledger_,
                      outbox_, journal_}};
  std::size_t sent_ = 0;
};

const std::string kAgain = kHandedOverAgainNote;
const std::string kT0 = IsoUtcText(kNow);           // when the spot was made
const std::string kT1 = IsoUtcText(kNow + 5 * 60);  // the next start, 5 minutes later
const std::u16string kRemote = BuildRemoteRecord(u"F4XYZ", u"SSTV", u"14230500");
const std::u16string kRemoteAgain = BuildRemoteRecord(u"F4XYZ", u"SSTV", u"14230500", kNow);
const HttpAddress kRequest = DxSummitSpotAddress({u"dx.test", 80}, u"DL1ABC", u"F4XYZ", u"14230.5");

// A run stopped after each step of one report or spot: writing it ahead, handing it over, its
// outcome, taking it out, its row. The next start, 5 minutes later, finds what reached the disk
// and hands it over again; the collector's datagram then leaves, the host answers. Counted: what
// reached the collector and the cluster in both runs, and the rows.
TEST(OutboxCrash, AtEveryStepNothingStillFreshIsLostAndNothingThatMayHaveArrivedGoesTwice) {
  enum Scenario { Psk, Dx, DxRetried };
  const struct {
    Scenario scenario;
    int crash_after;
    const char* last_step;  // the last step done before the crash
    std::vector<std::u16string> heard;
    std::vector<HttpAddress> arrived;
    std::vector<std::string> rows;
  } cases[] = {
      // A PSK Reporter report: written ahead, taken by the library, sent, out of the outbox.
      {Psk, 0, "", {}, {}, {}},
      // The copy is whole: the next start takes it, whatever the rewrite left.
      {Psk,
       1,
       "outbox: the copy written",
       {kRemoteAgain},
       {},
       {kT0 + " sent: in a datagram at " + kT1 + kAgain}},
      {Psk,
       2,
       "outbox: the file rewritten",
       {kRemoteAgain},
       {},
       {kT0 + " sent: in a datagram at " + kT1 + kAgain}},
      {Psk,
       3,
       "library: the report taken",
       {kRemoteAgain},
       {},
       {kT0 + " sent: in a datagram at " + kT1 + kAgain}},
      // The one gap: the datagram left, and the report is out of the outbox only once the
      // library has told so. Sent again, with the time it was heard.
      {Psk,
       4,
       "library: the datagram left",
       {kRemote, kRemoteAgain},
       {},
       {kT0 + " sent: in a datagram at " + kT1 + kAgain}},
      // Out of the outbox before its row: the row is lost, never the report sent twice.
      {Psk, 5, "outbox: the copy written", {kRemote}, {}, {}},
      {Psk, 6, "outbox: the file rewritten", {kRemote}, {}, {}},
      {Psk, 7, "journal: the row written", {kRemote}, {}, {kT0 + " sent: in a datagram at " + kT0}},
      // A DX Summit spot: written ahead, marked, its request out, answered, out of the outbox.
      {Dx, 0, "", {}, {}, {}},
      {Dx, 1, "outbox: the copy written", {}, {kRequest}, {kT0 + " sent: HTTP 200" + kAgain}},
      {Dx, 2, "outbox: the file rewritten", {}, {kRequest}, {kT0 + " sent: HTTP 200" + kAgain}},
      // Marked as may have left: never sent again, though this request never left.
      {Dx, 3, "outbox: the copy written", {}, {}, {kT0 + " " + kMayHaveArrivedOutcome}},
      {Dx, 4, "outbox: the file rewritten", {}, {}, {kT0 + " " + kMayHaveArrivedOutcome}},
      {Dx, 5, "DX Summit: the request left", {}, {kRequest}, {kT0 + " " + kMayHaveArrivedOutcome}},
      {Dx, 6, "DX Summit: the answer came", {}, {kRequest}, {kT0 + " " + kMayHaveArrivedOutcome}},
      {Dx, 7, "outbox: the copy written", {}, {kRequest}, {}},
      {Dx, 8, "outbox: the file rewritten", {}, {kRequest}, {}},
      {Dx, 9, "journal: the row written", {}, {kRequest}, {kT0 + " sent: HTTP 200"}},
      // Its first request refused: marked back as surely not arrived, then sent at the next start.
      {DxRetried, 6, "DX Summit: the answer came", {}, {}, {kT0 + " " + kMayHaveArrivedOutcome}},
      {DxRetried,
       7,
       "outbox: the copy written",
       {},
       {kRequest},
       {kT0 + " sent: HTTP 200" + kAgain}},
      {DxRetried,
       8,
       "outbox: the file rewritten",
       {},
       {kRequest},
       {kT0 + " sent: HTTP 200" + kAgain}},
  };
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.scenario) + " stopped after step " +
                             std::to_string(c.crash_after) + " (" + c.last_step + ")";
    World world;
    world.host_up = c.scenario != DxRetried;
    world.steps.crash_after = c.crash_after;
    bool crashed = false;
    try {
      Session run(world);
      run.Start();
      run.Spot(u"F4XYZ", c.scenario == Psk, c.scenario != Psk);
      run.DatagramLeaves();
      run.Answers();
      world.steps.Step("(the run goes on)");
    } catch (const Crash&) {
      crashed = true;
    }
    ASSERT_TRUE(crashed) << name;
    ASSERT_EQ(world.steps.names.size(), static_cast<std::size_t>(c.crash_after)) << name;
    if (c.crash_after > 0) {
      EXPECT_EQ(world.steps.names.back(), c.last_step) << name;
    }

    world.steps = Steps();
    world.host_up = true;
    world.clock += 5 * 60;
    Session next(world);
    next.Start();
    next.DatagramLeaves();
    next.Answers();

    EXPECT_EQ(world.heard, c.heard) << name;
    EXPECT_EQ(world.arrived, c.arrived) << name;
    EXPECT_EQ(world.Rows(c.scenario == Psk ? "PSK Reporter" : "DX Summit"), c.rows) << name;
    EXPECT_TRUE(world.disk.Entries().empty()) << name;
    EXPECT_FALSE(world.disk.files.contains(kCopyPath)) << name;
    EXPECT_FALSE(world.disk.files.contains(kSavedPath)) << name;
  }
}

// -- The close, the next start, and what is too old ----------------------------------------------

// The close with the collector unreachable keeps the report for the next start, and with the DX
// Summit host down the spot waiting for its next try; a request still out may have arrived and
// leaves the outbox. The next start hands over what was kept, once.
TEST(Outbox, AnUnfinishedCloseKeepsWhatSurelyDidNotGoForTheNextStart) {
  World world;
  world.host_up = false;
  {
    Session run(world);
    run.Start();
    run.Spot(u"F4XYZ", true, true);
    run.CollectorUnresolved();
    run.Answers();  // refused: tried again in 30 s
    world.clock += 10;
    world.host_up = true;
    run.Spot(u"G0ABC", false, true);  // waits behind the first
    world.clock += 40;
    run.Close();
    EXPECT_EQ(run.outbox().entries().size(), 3u);
  }
  EXPECT_EQ(world.Rows("PSK Reporter"),
            (std::vector<std::string>{kT0 + " failed: still unsent when Spotwright closed (before "
                                            "that failed: collector name not resolved, will "
                                            "retry); kept in the outbox for the next start"}));
  EXPECT_EQ(world.Rows("DX Summit"),
            (std::vector<std::string>{
                kT0 + " failed: no final outcome when Spotwright closed (last known: retrying in "
                      "30 s: could not connect (refused or unreachable)); kept in the outbox for "
                      "the next start",
                IsoUtcText(kNow + 10) +
                    " failed: no final outcome when Spotwright closed (last known: waiting: "
                    "request not sent yet: earlier ones go first); kept in the outbox for the "
                    "next start"}));
  const auto kept = world.disk.Entries();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].destination, Destination::PskReporter);
  EXPECT_EQ(kept[1].callsign, u"F4XYZ");
  EXPECT_EQ(kept[1].state, OutboxState::ToSend);  // marked back after its refused request
  EXPECT_EQ(kept[2].callsign, u"G0ABC");
  EXPECT_EQ(kept[2].state, OutboxState::ToSend);  // never handed over
  EXPECT_TRUE(world.arrived.empty());

  world.clock = kNow + 5 * 60;
  Session next(world);
  next.Start();
  next.DatagramLeaves();
  next.Answers();
  EXPECT_EQ(world.heard, (std::vector<std::u16string>{kRemoteAgain}));
  EXPECT_EQ(next.library().SeenCallsigns().at(0).second,
            BuildLocalRecord(u"DL1ABC", u"JO31", u"Spotwright", kProgramVersion));
  EXPECT_EQ(world.arrived,
            (std::vector<HttpAddress>{
                kRequest, DxSummitSpotAddress({u"dx.test", 80}, u"DL1ABC", u"G0ABC", u"14230.5")}));
  EXPECT_EQ(world.Rows("PSK Reporter").back(), kT0 + " sent: in a datagram at " + kT1 + kAgain);
  const auto dx_rows = world.Rows("DX Summit");
  ASSERT_EQ(dx_rows.size(), 4u);
  EXPECT_EQ(dx_rows[2], kT0 + " sent: HTTP 200" + kAgain);
  EXPECT_EQ(dx_rows[3], IsoUtcText(kNow + 10) + " sent: HTTP 200" + kAgain);
  EXPECT_TRUE(world.disk.Entries().empty());
}

TEST(Outbox, ARequestStillOutAtCloseMayHaveArrivedAndIsNotSentAgain) {
  World world;
  {
    Session run(world);
    run.Start();
    run.Spot(u"F4XYZ", false, true);  // no answer before the close
    run.Close();
  }
  EXPECT_TRUE(world.disk.Entries().empty());
  world.clock += 60;
  Session next(world);
  next.Start();
  next.Answers();
  EXPECT_EQ(world.arrived.size(), 1u);
  EXPECT_EQ(world.Rows("DX Summit"),
            (std::vector<std::string>{kT0 + " failed: no final outcome when Spotwright closed "
                                            "(last known: waiting: request sent, no answer yet)"}));
}

// A spot the client still kept waiting behind other requests at the close never left: it stays
// in the outbox and goes at the next start, once.
TEST(Outbox, ARequestThatNeverLeftBeforeTheCloseGoesAtTheNextStart) {
  World world;
  world.requests_queue = true;
  {
    Session run(world);
    run.Start();
    run.Spot(u"F4XYZ", false, true);
    run.Close();
  }
  EXPECT_TRUE(world.arrived.empty());
  const auto kept = world.disk.Entries();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].state, OutboxState::ToSend);
  EXPECT_EQ(world.Rows("DX Summit"),
            (std::vector<std::string>{
                kT0 + " failed: no final outcome when Spotwright closed (last known: retrying in "
                      "30 s: request not sent: Spotwright closed first); kept in the outbox for "
                      "the next start"}));

  world.requests_queue = false;
  world.clock += 60;
  Session next(world);
  next.Start();
  next.Answers();
  EXPECT_EQ(world.arrived, (std::vector<HttpAddress>{kRequest}));
  EXPECT_EQ(world.Rows("DX Summit").back(), kT0 + " sent: HTTP 200" + kAgain);
  EXPECT_TRUE(world.disk.Entries().empty());
}

// An entry too old to report gets its row once, and is never sent.
TEST(Outbox, WhatIsTooOldIsJournalledOnceAndNeverSent) {
  const struct {
    Destination destination;
    std::int64_t age;
    OutboxState state;
    bool sent;
  } cases[] = {
      {Destination::PskReporter, 3599, OutboxState::ToSend, true},
      {Destination::PskReporter, 3600, OutboxState::ToSend, false},
      {Destination::DxSummit, 599, OutboxState::ToSend, true},
      {Destination::DxSummit, 600, OutboxState::ToSend, false},
  };
  for (const auto& c : cases) {
    World world;
    OutboxEntry entry = Entry(5, c.destination, u"F4XYZ");
    entry.state = c.state;
    entry.note = " (let through with the band check off)";
    world.disk.files[kOutboxPath] = OutboxText({entry});
    world.clock = kNow + c.age;
    const std::string destination = ToUtf8(DestinationName(c.destination));
    for (int start = 0; start < 2; ++start) {
      Session run(world);
      run.Start();
      run.DatagramLeaves();
      run.Answers();
    }
    const std::string name = destination + " " + std::to_string(c.age) + " s old";
    EXPECT_EQ(world.heard.size() + world.arrived.size(), c.sent ? 1u : 0u) << name;
    ASSERT_EQ(world.Rows(destination).size(), 1u) << name;
    if (!c.sent) {
      EXPECT_EQ(world.Rows(destination)[0],
                kT0 + " " + kTooOldOutcome + " (let through with the band check off)")
          << name;
    }
    EXPECT_TRUE(world.disk.Entries().empty()) << name;
  }
}

// A spot handed over again at the start, and one whose request may have left, hold the station
// for the repeat guard as their rows would: the same station spotted after the start is a repeat,
// and the host gets at most the one request handed over.
TEST(Outbox, ASpotLeftOverIsARepeatAfterTheStart) {
  const struct {
    OutboxState state;
    std::string row;
    std::size_t requests;
  } cases[] = {
      {OutboxState::MayHaveLeft, kT0 + " " + kMayHaveArrivedOutcome, 0},
      {OutboxState::ToSend, kT0 + " sent: HTTP 200" + kAgain, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    World world;
    OutboxEntry entry = Entry(5, Destination::DxSummit, u"F4XYZ");
    entry.state = c.state;
    world.disk.files[kOutboxPath] = OutboxText({entry});
    world.clock = kNow + 120;
    Session run(world);
    run.Start();
    run.Answers();
    run.Spot(u"F4XYZ", false, true);
    run.Answers();
    EXPECT_EQ(world.arrived.size(), c.requests);
    const auto rows = world.Rows("DX Summit");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], c.row);
    EXPECT_NE(rows[1].find("skipped: F4XYZ was spotted on 20m at "), std::string::npos) << rows[1];
  }
}

TEST(Outbox, WorksWithTheJournalSwitchedOff) {
  World world;
  {
    Session run(world, /*journal_on=*/false);
    run.Start();
    run.Spot(u"F4XYZ", true, false);
    EXPECT_EQ(world.disk.Entries().size(), 1u);
  }  // a crash
  world.clock += 60;
  Session next(world, /*journal_on=*/false);
  next.Start();
  next.DatagramLeaves();
  EXPECT_EQ(world.heard, (std::vector<std::u16string>{kRemoteAgain}));
  EXPECT_TRUE(world.disk.Entries().empty());
  EXPECT_TRUE(world.journal_file.file.content.empty());
}

// An outbox that cannot be written does not stop a spot; the close's row says it is not kept.
// One that is there but cannot be read is never written over.
TEST(Outbox, AFileThatCannotBeWrittenOrReadStopsNoSpot) {
  World world;
  world.disk.full = true;
  {
    Session run(world);
    run.Start();
    run.Spot(u"F4XYZ", true, false);
    run.Close();
    EXPECT_FALSE(run.outbox().written());
  }
  EXPECT_EQ(world.Rows("PSK Reporter"),
            (std::vector<std::string>{kT0 + " failed: still unsent when Spotwright closed; not "
                                            "kept for the next start: the outbox could not be "
                                            "written"}));
  EXPECT_EQ(world.disk.files.size(), 0u);

  World held;
  held.disk.files[kOutboxPath] = "left by the last run";
  held.disk.unreadable = true;
  Session run(held);
  run.Start();
  run.Spot(u"F4XYZ", true, false);
  EXPECT_EQ(run.library().SeenCallsigns().size(), 1u);
  EXPECT_EQ(held.disk.files.at(kOutboxPath), "left by the last run");
  EXPECT_EQ(held.steps.names, std::vector<std::string>{"library: the report taken"});
}

// -- What the last run left, checked as a spot made now -----------------------------------------

constexpr std::int64_t kYear2099 = 4070908800;  // 2099-01-01T00:00:00Z

// The file as a planted one holds them: the header, then each entry's line as it is.
std::string Planted(const std::vector<OutboxEntry>& entries) { return OutboxText(entries); }

// Each case one entry, left for both destinations: whether it goes again (to the library and
// to the host) and what its row says otherwise. Every gate as set now decides, with My Call as
// this run has it.
TEST(OutboxHandOver, EveryGateAndTodaysMyCallDecideWhatGoesAgain) {
  const struct {
    const char* name;
    void (*plant)(OutboxEntry&);
    bool goes;
    const char* row;  // part of the row of an entry that does not go
  } cases[] = {
      {"a station as any", [](OutboxEntry&) {}, true, ""},
      {"no callsign", [](OutboxEntry& e) { e.callsign = u"TEST"; }, false,
       "skipped: the Callsign field does not hold a callsign (left in the outbox)"},
      {"the operator's own call", [](OutboxEntry& e) { e.callsign = u"DL1ABC/P"; }, false,
       "skipped: DL1ABC/P is your own call"},
      {"a call never to spot", [](OutboxEntry& e) { e.callsign = u"K1NEV"; }, false,
       "skipped: K1NEV is on the never-spot list"},
      {"another spotter", [](OutboxEntry& e) { e.my_call = u"W1AW"; }, false,
       "skipped: made under My Call W1AW, and My Call is DL1ABC now; not sent again under "
       "another call"},
      {"no spotter", [](OutboxEntry& e) { e.my_call = u""; }, false,
       "skipped: made with no My Call, and My Call is DL1ABC now"},
      {"on no band",
       [](OutboxEntry& e) {
         e.frequency_hertz = u"99999999000";
         e.frequency_khz = u"99999999";
       },
       false, "skipped: 99999.999 MHz is on no amateur band"},
      // What goes is made from the hertz: a kilohertz text that says otherwise is not sent.
      {"kilohertz that disagree", [](OutboxEntry& e) { e.frequency_khz = u"99999999"; }, true, ""},
      {"heard in 2099",
       [](OutboxEntry& e) {
         e.heard_at = kYear2099;
         e.first_due = kYear2099;
       },
       false,
       "failed: not sent before Spotwright stopped; too old to report now (its time in the "
       "outbox, 2099-01-01T00:00:00Z, is later than now)"},
      {"due in 2099", [](OutboxEntry& e) { e.first_due = kYear2099; }, false, "is later than now"},
      {"a minute ahead of the clock",
       [](OutboxEntry& e) {
         e.heard_at += 60;
         e.first_due += 60;
       },
       true, ""},
  };
  SpottingSettings settings;
  settings.never_spot = {"K1NEV"};
  for (const auto& c : cases) {
    for (const Destination destination : {Destination::PskReporter, Destination::DxSummit}) {
      const std::string name = std::string(c.name) + " to " + ToUtf8(DestinationName(destination));
      World world;
      OutboxEntry entry = Entry(1, destination, u"F4XYZ");
      c.plant(entry);
      world.disk.files[kOutboxPath] = Planted({entry});
      Session run(world, true, settings);
      run.Start();
      run.DatagramLeaves();
      run.Answers();
      const std::size_t went = world.heard.size() + world.arrived.size();
      EXPECT_EQ(went, c.goes ? 1u : 0u) << name;
      for (const HttpAddress& request : world.arrived) {
        EXPECT_EQ(request, kRequest) << name;
      }
      const auto rows = world.Rows(ToUtf8(DestinationName(destination)));
      ASSERT_EQ(rows.size(), 1u) << name;
      if (!c.goes) {
        EXPECT_NE(rows[0].find(c.row), std::string::npos) << name << ": " << rows[0];
        EXPECT_TRUE(world.disk.Entries().empty()) << name;
      }
    }
  }
}

// A spot whose time says 2099 is not kept trying for ever either: its row is the only thing.
TEST(OutboxHandOver, ASpotDueIn2099GetsOneRowAndNoRequest) {
  World world;
  OutboxEntry entry = Entry(1, Destination::DxSummit, u"F4XYZ");
  entry.first_due = kYear2099;
  world.disk.files[kOutboxPath] = Planted({entry});
  world.host_up = false;
  Session run(world);
  run.Start();
  run.Answers();
  EXPECT_TRUE(world.arrived.empty());
  const auto rows = world.Rows("DX Summit");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].substr(0, 20), IsoUtcText(kNow));  // the row is dated now, not 2099
}

// The repeat guard sees the spots handed over before it in the same start: the same station on
// the same band, left twice, goes once.
TEST(OutboxHandOver, TheRepeatGuardHoldsTheSecondOfTheSameStation) {
  World world;
  OutboxEntry first = Entry(1, Destination::DxSummit, u"F4XYZ");
  OutboxEntry second = Entry(2, Destination::DxSummit, u"F4XYZ");
  second.heard_at += 60;
  second.first_due += 60;
  world.disk.files[kOutboxPath] = Planted({first, second});
  world.clock += 120;
  Session run(world);
  run.Start();
  run.Answers();
  EXPECT_EQ(world.arrived, (std::vector<HttpAddress>{kRequest}));
  const auto rows = world.Rows("DX Summit");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].find("skipped: F4XYZ was spotted on 20m at 15:48 UTC"), std::string::npos)
      << rows[0];
  EXPECT_EQ(rows[1], kT0 + " sent: HTTP 200" + kAgain);
}

// Entries the same but for their id go once; one of them marked "may have left" makes them all
// so.
TEST(OutboxHandOver, EntriesTheSameButForTheirIdGoOnce) {
  const struct {
    OutboxState second;
    std::size_t arrived;
  } cases[] = {{OutboxState::ToSend, 1}, {OutboxState::MayHaveLeft, 0}};
  for (const auto& c : cases) {
    World world;
    OutboxEntry first = Entry(1, Destination::DxSummit, u"F4XYZ");
    OutboxEntry again = first;
    again.id = 9;
    again.state = c.second;
    world.disk.files[kOutboxPath] = Planted({first, again, again});
    Session run(world);
    run.Start();
    run.Answers();
    EXPECT_EQ(world.arrived.size(), c.arrived);
    EXPECT_EQ(world.Rows("DX Summit").size(), 1u);
    EXPECT_TRUE(world.disk.Entries().empty());
  }
}

// Thousands of fresh entries: at most ten minutes' worth go to DX Summit and an hour's to the
// library, the rest are journalled; the file is rewritten twice at the start (the lines left out,
// then the batch), not once per entry; at most kMostOutboxEntries are read.
TEST(OutboxHandOver, AHugeOutboxIsCappedAndRewrittenOncePerBatch) {
  World world;
  std::vector<OutboxEntry> entries;
  for (std::uint64_t i = 0; i < 4000; ++i) {
    const Destination destination = i % 2 ? Destination::DxSummit : Destination::PskReporter;
    OutboxEntry entry = Entry(i + 1, destination, u"K" + Ascii(std::to_string(i)) + u"AB");
    entry.callsign = u"K" + Ascii(std::to_string(i % 10)) + u"A" +
                     std::u16string(1, static_cast<char16_t>(u'A' + i / 10 % 26)) +
                     std::u16string(1, static_cast<char16_t>(u'A' + i / 260 % 26));
    entries.push_back(entry);
  }
  world.disk.files[kOutboxPath] = Planted(entries);
  Session run(world);
  run.Start();
  EXPECT_EQ(world.disk.rewrites, 2);
  run.DatagramLeaves();
  run.Answers();
  EXPECT_EQ(world.arrived.size(), kMostDxSummitSpotsAgain);
  EXPECT_EQ(world.heard.size(), kMostPskReportsAgain);
  const auto psk = world.Rows("PSK Reporter");
  const auto dx = world.Rows("DX Summit");
  EXPECT_EQ(psk.size() + dx.size(), kMostOutboxEntries);
  const auto past = std::count_if(dx.begin(), dx.end(), [](const std::string& row) {
    return row.find(
               "failed: not sent again: more were left in the outbox than one start hands "
               "over (40)") != std::string::npos;
  });
  EXPECT_EQ(past, 250 - 40);
  const auto other = world.Rows("");
  ASSERT_EQ(other.size(), 1u);
  EXPECT_NE(other[0].find("3500 entries of Spotwright-outbox.csv past the first 500 were left "
                          "out, not sent"),
            std::string::npos)
      << other[0];
  EXPECT_TRUE(world.disk.Entries().empty());
}

// A line that cannot be read is left out alone, and named in a row; the entries after it still
// go. The file no longer holds it afterwards, so the row is not written again.
TEST(OutboxHandOver, ALineThatCannotBeReadIsLeftOutAloneAndJournalled) {
  World world;
  const std::string text =
      Planted({Entry(1, Destination::PskReporter, u"F4XYZ")}) +
      "2,PSK Reporter,to send,\"2026-12-27T15:46:12Z,oops\r\n" +
      Planted({Entry(3, Destination::PskReporter, u"G0ABC")}).substr(kOutboxHeader.size()) +
      "4,PSK Reporter,sent,2026-12-27T15:46:12Z,2026-12-27T15:46:12Z,K1ABC,"
      "14230500,14230.5,DL1ABC,JO31,\r\n"
      "\xff\xfe not UTF-8 \xe2\x82\r\n";
  world.disk.files[kOutboxPath] = text;
  for (int start = 0; start < 2; ++start) {
    Session run(world);
    run.Start();
    run.DatagramLeaves();
  }
  EXPECT_EQ(world.heard.size(), 2u);
  const auto rows = world.Rows("");
  ASSERT_EQ(rows.size(), 3u);
  // The journal stays UTF-8, whatever the line held.
  EXPECT_EQ(ToUtf8(FromUtf8(rows[2])), rows[2]);
  EXPECT_NE(rows[2].find("line 6 of Spotwright-outbox.csv"), std::string::npos) << rows[2];
  EXPECT_EQ(rows[0], kT0 +
                         " failed: line 3 of Spotwright-outbox.csv could not be read and was left "
                         "out: 2,PSK Reporter,to send,\"2026-12-27T15:46:12Z,oops");
  EXPECT_NE(rows[1].find("line 5 of Spotwright-outbox.csv"), std::string::npos) << rows[1];
}

TEST(OutboxFormat, IdsAreNumberedAfreshSoNoneWrapsToZero) {
  World world;
  OutboxEntry last = Entry(18446744073709551614u, Destination::PskReporter, u"F4XYZ");
  world.disk.files[kOutboxPath] = Planted({last});
  Session run(world);
  run.Start();
  run.CollectorUnresolved();  // it stays, and so do the two after it
  run.Spot(u"G0ABC", true, false);
  run.Spot(u"K1ABC", true, false);
  run.CollectorUnresolved();
  const auto kept = world.disk.Entries();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].callsign, u"F4XYZ");
  EXPECT_EQ(kept[1].callsign, u"G0ABC");
  EXPECT_EQ(kept[2].callsign, u"K1ABC");
}

// -- An outbox that cannot be taken out of, or that another Spotwright holds -------------------

// Found read-only at start: nothing goes again, since it could not be taken out once sent and
// would go at every start; each entry's row says so.
TEST(OutboxHold, AReadOnlyOutboxSendsNothingAgain) {
  World world;
  world.disk.files[kOutboxPath] = Planted(
      {Entry(1, Destination::PskReporter, u"F4XYZ"), Entry(2, Destination::DxSummit, u"G0ABC")});
  world.disk.read_only = true;
  Session run(world);
  run.Start();
  run.DatagramLeaves();
  run.Answers();
  EXPECT_TRUE(world.heard.empty());
  EXPECT_TRUE(world.arrived.empty());
  for (const char* destination : {"PSK Reporter", "DX Summit"}) {
    const auto rows = world.Rows(destination);
    ASSERT_EQ(rows.size(), 1u) << destination;
    EXPECT_NE(rows[0].find("failed: not sent again: Spotwright-outbox.csv cannot be written, so it "
                           "could not be taken out of it once sent"),
              std::string::npos)
        << rows[0];
  }
}

// A folder that takes no new files: no copy, the file is rewritten in place, and what was
// delivered is out of it, so the next start sends nothing twice.
TEST(OutboxHold, InAFolderThatTakesNoNewFilesTheFileIsRewrittenInPlace) {
  World world;
  world.disk.files[kOutboxPath] = Planted({Entry(1, Destination::PskReporter, u"F4XYZ")});
  world.disk.no_new_files = true;
  for (int start = 0; start < 2; ++start) {
    Session run(world);
    run.Start();
    run.DatagramLeaves();
  }
  EXPECT_EQ(world.heard, (std::vector<std::u16string>{kRemoteAgain}));
  EXPECT_TRUE(world.disk.Entries().empty());
  EXPECT_EQ(world.Rows("PSK Reporter").size(), 1u);
}

// The file stops taking writes during the run: a delivered spot that could not be taken out is
// named so in its row.
TEST(OutboxHold, ADeliveredSpotThatCouldNotBeTakenOutIsNamedInItsRow) {
  World world;
  Session run(world);
  run.Start();
  run.Spot(u"F4XYZ", false, true);
  world.disk.full = true;
  run.Answers();
  EXPECT_EQ(
      world.Rows("DX Summit"),
      (std::vector<std::string>{kT0 + " sent: HTTP 200; but it could not be taken out of the "
                                      "outbox (the file could not be written), so the next start "
                                      "may send it again"}));
}

// Held by another Spotwright (another Windows session using this folder): this one hands nothing
// over and writes nothing; its own spots' rows say they are not kept.
TEST(OutboxHold, AnOutboxHeldByAnotherSpotwrightIsLeftToIt) {
  World world;
  world.disk.files[kOutboxPath] = Planted({Entry(1, Destination::PskReporter, u"F4XYZ")});
  const std::string before = world.disk.files[kOutboxPath];
  world.disk.held_elsewhere = true;
  Session run(world);
  run.Start();
  run.DatagramLeaves();
  EXPECT_TRUE(world.heard.empty());
  run.Spot(u"G0ABC", true, false);
  run.Close();
  EXPECT_EQ(world.disk.files[kOutboxPath], before);
  EXPECT_EQ(world.disk.rewrites, 0);
  const auto rows = world.Rows("PSK Reporter");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].find("not kept for the next start: the outbox is held by another program"),
            std::string::npos)
      << rows[0];
}

}  // namespace
}  // namespace spotwright
