// The outbox: Spotwright-outbox.csv beside the spot journal, which holds every report and spot
// from just before it is handed over (to PSKReporter.dll, or to the DX Summit requests) until its
// outcome is final, so that one left by a crash, or by a close that could not send it, is handed
// over again at the next start (see spots/left_over_spots.h).
//
// The running Spotwright holds the file open for its whole run (others may read it, none may
// write it), so that a second Spotwright using the same folder, in another Windows session, finds
// it held and hands nothing over twice. Each change rewrites the whole file through that handle,
// the safe way: the new content first goes whole into a copy beside it, which reaches the disk
// under its finished name (".saved"); then the file is rewritten in place and reaches the disk;
// then the copy goes. A crash or a power cut at any moment leaves the old outbox whole (the copy
// was not finished) or the new one whole (in the file, or in the finished copy, which the next
// start takes instead). In a folder that takes no new files there is no copy, and the file is
// rewritten in place alone.
//
// What the last run left is read line by line: a line that cannot be read (a stray quote, a field
// missing, a time not understood) is left out on its own, and named for the journal; the lines
// after it still count. An entry that repeats an earlier one word for word is read once, and at
// most kMostOutboxEntries are read (the spots of hours); the ids are numbered afresh.
//
// What a crash leaves is safe to hand over again:
// - a PSK Reporter report still in the outbox has no SENT outcome yet: it leaves the outbox as soon
//   as the library tells it was sent, before its row is written (and before anything else);
// - a DX Summit spot is marked "request may have left" before its request is handed over, and
//   marked back only when the answer says it surely did not arrive: only unmarked spots are sent
//   again, so none goes twice.
//
// Portable: the file operations are reached through OutboxFiles (outbox_file_win.* on Windows).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "spots/dx_summit_client.h"
#include "spots/spot_outcome.h"

namespace spotwright {

inline constexpr std::u16string_view kOutboxFileName = u"Spotwright-outbox.csv";
inline constexpr std::string_view kOutboxHeader =
    "id,destination,state,heard_utc,first_due_utc,callsign,frequency_hz,frequency_khz,my_call,"
    "my_grid,note\r\n";

// Where an entry stands. A DX Summit spot's request may have left once it was handed to the
// requests; a PSK Reporter report is never marked (the library sends it when it can).
enum class OutboxState { ToSend, MayHaveLeft };

struct OutboxEntry {
  std::uint64_t id = 0;  // unique in the file
  Destination destination = Destination::PskReporter;
  OutboxState state = OutboxState::ToSend;
  std::int64_t heard_at = 0;   // when the spot was made: its rows' time, PSK Reporter's TIME
  std::int64_t first_due = 0;  // DX Summit: when it first fell due (news for 10 minutes)
  std::u16string callsign;
  std::u16string frequency_hertz;  // as PSK Reporter gets it
  std::u16string frequency_khz;    // as DX Summit and the journal get it
  std::u16string my_call;          // PSK Reporter: the station of the local record (or empty)
  std::u16string my_grid;
  std::string note;  // what the spot's rows say after the outcome (a gate switched off)
  bool operator==(const OutboxEntry&) const = default;
};

// The most entries read from the file: more than an hour of spots made every 15 seconds to both
// destinations. Those after them are left out, and counted for the journal.
inline constexpr std::size_t kMostOutboxEntries = 500;

// The file's content: the header, then one CSV line per entry. Times are ISO UTC; a field that a
// spreadsheet would take for a formula, or that begins with an apostrophe, gets an apostrophe in
// front, which reading takes off again.
std::string OutboxText(const std::vector<OutboxEntry>& entries);

// A line of the file that is no entry (not the header, not empty): its number from 1, and its text
// without the line break.
struct OutboxLine {
  std::size_t number = 0;
  std::string text;
  bool operator==(const OutboxLine&) const = default;
};

// What a file's content holds.
struct OutboxRead {
  std::vector<OutboxEntry> entries;    // in the file's order, numbered 1, 2, ... afresh
  std::vector<OutboxLine> unreadable;  // a stray quote, a field missing or not understood
  std::size_t repeated = 0;            // entries the same as an earlier one but for id and state
  std::size_t left_out = 0;            // entries past kMostOutboxEntries
};
// Reads the file's content line by line: a record that cannot be read is left out alone, and
// reading goes on at the next line. Of entries the same but for their id and state, the first is
// kept, marked as may have left if any of them was.
OutboxRead ReadOutbox(std::string_view text);
// The entries of ReadOutbox.
std::vector<OutboxEntry> ParseOutbox(std::string_view text);

// How the outbox's file was found at start.
enum class OutboxHold {
  Held,           // it is there, read, and held for this run
  Absent,         // there is none yet: the first rewrite makes it, and holds it from then on
  HeldElsewhere,  // another program holds it (another Spotwright using this folder)
  ReadOnly,       // it can be read but not written (a read-only file)
  Unreadable,     // it is there but cannot be read (or is too large)
};
struct OutboxOpening {
  OutboxHold hold = OutboxHold::Absent;
  std::string bytes;  // Held and ReadOnly: the whole file
};

// What the outbox does to files.
class OutboxFiles {
 public:
  virtual ~OutboxFiles() = default;
  // Opens the outbox at `path`, reads it whole and, when it can be written, keeps it open until
  // this object goes, so that no other program can write it meanwhile.
  virtual OutboxOpening Hold(std::u16string_view path) = 0;
  // The whole of another file (the finished copy); nothing when it is not there or cannot be read.
  virtual std::optional<std::string> Read(std::u16string_view path) = 0;
  // Writes `bytes` as the whole of `path`, made or emptied first, and makes them reach the disk
  // before it returns.
  virtual bool WriteThrough(std::u16string_view path, std::string_view bytes) = 0;
  // Puts `from` in the place of `to` (never the held outbox), replacing it, in one step that has
  // reached the disk when this returns.
  virtual bool Replace(std::u16string_view from, std::u16string_view to) = 0;
  // Writes `bytes` as the whole of the outbox at `path`, in place, through the handle Hold keeps
  // (made, and held from then on, when there was none yet), and makes them reach the disk.
  virtual bool Rewrite(std::u16string_view path, std::string_view bytes) = 0;
  virtual void Remove(std::u16string_view path) = 0;
};

class SpotOutbox {
 public:
  // `path` is the outbox's full path; the copy a rewrite makes is `path` + ".saving", and
  // `path` + ".saved" once it is whole on the disk.
  SpotOutbox(OutboxFiles& files, std::u16string path)
      : files_(files),
        path_(std::move(path)),
        saving_path_(path_ + u".saving"),
        saved_path_(path_ + u".saved") {}

  // At start: takes hold of the outbox and reads what the last run left, oldest first. An outbox
  // that is there but cannot be read, or that another program holds, is never written: this run
  // then keeps its entries in memory only, and nothing is left over. Lines that could not be
  // read, repeats and entries past the most read are out of the file once this returns
  // (found() tells of them).
  std::vector<OutboxEntry> Load();
  const OutboxRead& found() const { return found_; }
  OutboxHold hold() const { return hold_; }
  // Entries can be taken out of the file once their outcome is final: it could be written at
  // start (or there was none).
  bool CanTakeOut() const { return writable_; }

  // Written ahead: the entry goes into the file before its spot is handed over. Returns its id.
  std::uint64_t Add(OutboxEntry entry);
  // The entry stands for `key` in the ledger from now on: the library's report number (PSK
  // Reporter) or the spot's number (DX Summit).
  void Bind(std::uint64_t id, Destination destination, std::uint64_t key);
  // Takes entries out at once (rows for them are written after).
  void Remove(const std::vector<std::uint64_t>& ids);
  // Takes `remove` out and marks `handing_over` (DX Summit entries about to be handed to the
  // requests) as may have left, in one rewrite.
  void Settle(const std::vector<std::uint64_t>& remove,
              const std::vector<std::uint64_t>& handing_over);

  // DX Summit spot `spot` is about to be handed to the requests (or the DX cluster spot's command
  // to the node): from now on it may arrive.
  void HandingOver(std::uint64_t spot, Destination destination = Destination::DxSummit);
  // What the ledger tells of each change of an open outcome, before it keeps it (and, for a last
  // word, before the row is written). A DX Summit spot tried again later surely did not arrive.
  // A last word takes the entry out, unless the spot can still go at the next start: a PSK
  // Reporter report not sent (nor refused), a DX Summit spot whose request surely never left;
  // then it stays, and the returned text tells the row so. A spot whose entry could not be taken
  // out (the file could not be written) is named so in its row too.
  std::string OutcomeChanged(Destination destination, std::uint64_t key, const Outcome& outcome);

  const std::vector<OutboxEntry>& entries() const { return entries_; }
  // The last rewrite reached the disk (or none was needed).
  bool written() const { return written_; }
  const std::u16string& path() const { return path_; }

 private:
  void Write();
  std::vector<OutboxEntry>::iterator Find(std::uint64_t id);
  std::optional<std::uint64_t> Bound(Destination destination, std::uint64_t key) const;

  OutboxFiles& files_;
  std::u16string path_;
  std::u16string saving_path_;
  std::u16string saved_path_;
  std::vector<OutboxEntry> entries_;  // in the order they were added
  std::map<std::pair<Destination, std::uint64_t>, std::uint64_t> keys_;  // ledger key -> id
  std::uint64_t next_id_ = 1;
  OutboxHold hold_ = OutboxHold::Absent;
  OutboxRead found_;
  bool writable_ = true;  // the file may be written: held, or none there yet
  bool written_ = true;
};

// Between the DX Summit retries and the requests: marks each spot's entry before its request is
// handed over.
class OutboxDxSummit : public DxSummitClient {
 public:
  OutboxDxSummit(DxSummitClient& client, SpotOutbox& outbox) : client_(client), outbox_(outbox) {}
  bool SendSpot(const HttpAddress& address, std::uint64_t spot) override {
    outbox_.HandingOver(spot);
    return client_.SendSpot(address, spot);
  }

 private:
  DxSummitClient& client_;
  SpotOutbox& outbox_;
};

}  // namespace spotwright
