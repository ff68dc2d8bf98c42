// The outbox: Spotwright-outbox.csv beside the spot journal, which holds every report and spot
// from just before it is handed over (to PSKReporter.dll, or to the DX Summit requests) until its
// outcome is final, so that one left by a crash, or by a close that could not send it, is handed
// over again at the next start (see spots/left_over_spots.h).
//
// Each change rewrites the whole file the safe way: the new content goes into a copy beside it,
// the copy reaches the disk, and only then takes the file's place in one step, so a crash or a
// power cut at any moment leaves the old outbox or the new one, whole. The outbox stays small (the
// spots of a few minutes, or of an hour while the collector cannot be reached), and a rewrite
// also takes an entry out without leaving marks behind.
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

// The file's content: the header, then one CSV line per entry. Times are ISO UTC; a field that a
// spreadsheet would take for a formula, or that begins with an apostrophe, gets an apostrophe in
// front, which reading takes off again.
std::string OutboxText(const std::vector<OutboxEntry>& entries);
// The entries of a file's content; lines that are not entries (another header, a field missing
// or not understood) are left out.
std::vector<OutboxEntry> ParseOutbox(std::string_view text);

// What the outbox does to files.
class OutboxFiles {
 public:
  virtual ~OutboxFiles() = default;
  // The whole file; empty when there is none; nothing when it is there but cannot be read.
  virtual std::optional<std::string> Read(std::u16string_view path) = 0;
  // Writes `bytes` as the whole of `path`, made or emptied first, and makes them reach the disk
  // before it returns.
  virtual bool WriteThrough(std::u16string_view path, std::string_view bytes) = 0;
  // Puts `from` in the place of `to`, replacing it, in one step that has reached the disk when
  // this returns.
  virtual bool Replace(std::u16string_view from, std::u16string_view to) = 0;
  virtual void Remove(std::u16string_view path) = 0;
};

class SpotOutbox {
 public:
  // `path` is the outbox's full path; the copy a rewrite makes is `path` + ".saving".
  SpotOutbox(OutboxFiles& files, std::u16string path)
      : files_(files), path_(std::move(path)), copy_path_(path_ + u".saving") {}

  // At start: reads what the last run left, oldest first. An outbox that is there but cannot be
  // read is never written over: this run then keeps its entries in memory only.
  std::vector<OutboxEntry> Load();

  // Written ahead: the entry goes into the file before its spot is handed over. Returns its id.
  std::uint64_t Add(OutboxEntry entry);
  // The entry stands for `key` in the ledger from now on: the library's report number (PSK
  // Reporter) or the spot's number (DX Summit).
  void Bind(std::uint64_t id, Destination destination, std::uint64_t key);
  // Takes entries out at once (rows for them are written after).
  void Remove(const std::vector<std::uint64_t>& ids);

  // DX Summit spot `spot` is about to be handed to the requests (or the DX cluster spot's command
  // to the node): from now on it may arrive.
  void HandingOver(std::uint64_t spot, Destination destination = Destination::DxSummit);
  // What the ledger tells of each change of an open outcome, before it keeps it (and, for a last
  // word, before the row is written). A DX Summit spot tried again later surely did not arrive.
  // A last word takes the entry out, unless the spot can still go at the next start: a PSK
  // Reporter report not sent (nor refused), a DX Summit spot whose request surely never left;
  // then it stays, and the returned text tells the row so.
  std::string OutcomeChanged(Destination destination, std::uint64_t key, const Outcome& outcome);

  const std::vector<OutboxEntry>& entries() const { return entries_; }
  // The last rewrite reached the file (or none was needed).
  bool written() const { return written_; }
  const std::u16string& path() const { return path_; }

 private:
  void Write();
  std::vector<OutboxEntry>::iterator Find(std::uint64_t id);
  std::optional<std::uint64_t> Bound(Destination destination, std::uint64_t key) const;

  OutboxFiles& files_;
  std::u16string path_;
  std::u16string copy_path_;
  std::vector<OutboxEntry> entries_;  // in the order they were added
  std::map<std::pair<Destination, std::uint64_t>, std::uint64_t> keys_;  // ledger key -> id
  std::uint64_t next_id_ = 1;
  bool written_ = true;
  bool unreadable_ = false;  // the file left by the last run could not be read: never replaced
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
