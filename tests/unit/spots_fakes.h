// Recording stand-ins for the PSK Reporter library and the DX Summit client, and an outbox in
// memory.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "spots/dx_cluster_client.h"
#include "spots/dx_summit_client.h"
#include "spots/psk_reporter.h"
#include "spots/spot_outbox.h"

namespace spotwright::testing {

struct LibraryCall {
  LibraryCall(std::string function, std::u16string first = {}, std::u16string second = {},
              std::uint32_t flags = 0)
      : function(std::move(function)),
        first(std::move(first)),
        second(std::move(second)),
        flags(flags) {}
  std::string function;   // "Initialize", "SeenCallsign", "Tickle", "Uninitialize"
  std::u16string first;   // host or remote record
  std::u16string second;  // port or local record
  std::uint32_t flags;
  bool operator==(const LibraryCall&) const = default;
};

class RecordingLibrary : public PskReporterLibrary {
 public:
  std::uint32_t Initialize(std::u16string_view host, std::u16string_view port) override {
    calls.push_back({"Initialize", std::u16string(host), std::u16string(port)});
    return answer;
  }
  std::uint32_t SeenCallsign(std::u16string_view remote, std::u16string_view local,
                             std::uint32_t flags) override {
    calls.push_back({"SeenCallsign", std::u16string(remote), std::u16string(local), flags});
    return answer;
  }
  void Tickle() override { calls.push_back({"Tickle"}); }
  void Uninitialize() override { calls.push_back({"Uninitialize"}); }
  bool CanReadOutcomes() const override { return reads_outcomes; }
  std::optional<ReportOutcome> ReadOutcome() override {
    if (outcomes.empty()) return std::nullopt;
    const ReportOutcome first = outcomes.front();
    outcomes.erase(outcomes.begin());
    return first;
  }

  std::vector<LibraryCall> SeenCallsigns() const {
    std::vector<LibraryCall> seen;
    for (const auto& call : calls) {
      if (call.function == "SeenCallsign") seen.push_back(call);
    }
    return seen;
  }

  std::uint32_t answer = 0;
  std::vector<LibraryCall> calls;
  bool reads_outcomes = false;
  std::vector<ReportOutcome> outcomes;  // what ReadOutcome hands out, oldest first
};

class RecordingDxSummit : public DxSummitClient {
 public:
  bool SendSpot(const HttpAddress& address, std::uint64_t spot) override {
    sent.push_back(address);
    spots.push_back(spot);
    return static_cast<int>(sent.size()) <= goes_at_once;
  }
  int goes_at_once = 1000;  // the requests after this many wait for earlier ones
  std::vector<HttpAddress> sent;
  std::vector<std::uint64_t> spots;  // the spot number each request was sent for
};

// A DX cluster node's session that keeps what it was handed; off unless a test switches it on.
class RecordingDxCluster : public DxClusterClient {
 public:
  bool On() const override { return on; }
  bool SendSpot(const Spot& spot, std::uint64_t number, std::int64_t first_due) override {
    const auto entry = ClusterSpotOf(spot, number, first_due, "SSTV");
    if (entry) spots.push_back(*entry);
    return entry.has_value();
  }
  void MayLeave(std::uint64_t number) override { leaving.push_back(number); }
  bool on = false;
  std::vector<std::uint64_t> leaving;
  std::vector<ClusterSpot> spots;
};

// Files that every write reaches at once, for an outbox a test does not look into.
class MemoryOutboxFiles : public OutboxFiles {
 public:
  OutboxOpening Hold(std::u16string_view path) override {
    const auto found = files.find(std::u16string(path));
    if (found == files.end()) return {OutboxHold::Absent, {}};
    return {OutboxHold::Held, found->second};
  }
  std::optional<std::string> Read(std::u16string_view path) override {
    const auto found = files.find(std::u16string(path));
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
  bool Rewrite(std::u16string_view path, std::string_view bytes) override {
    files[std::u16string(path)] = std::string(bytes);
    return true;
  }
  bool WriteThrough(std::u16string_view path, std::string_view bytes) override {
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
  void Remove(std::u16string_view path) override { files.erase(std::u16string(path)); }
  std::map<std::u16string, std::string> files;
};

// The outbox every spot is written ahead to, kept in memory.
struct MemoryOutbox {
  MemoryOutboxFiles files;
  SpotOutbox outbox{files, u"C:\\Spotwright\\Spotwright-outbox.csv"};
};

}  // namespace spotwright::testing
