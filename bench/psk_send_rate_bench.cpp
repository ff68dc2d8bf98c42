// How many datagrams the PSK Reporter library sends for a busy evening: the library's own send
// policy driven by a simulated clock, one new station every `interval` seconds for `hours` hours,
// the policy polled every second as the reporting thread would be woken. Prints datagrams and
// bytes per hour, the shortest gap between datagrams and how many left sooner than the network's
// five-minute spacing.
//
//   psk_send_rate_bench [interval_seconds=60] [hours=4]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/outcome_log.h"
#include "core/send_policy.h"

namespace {

using spotwright::psk::Bytes;
using spotwright::psk::HeardStation;
using spotwright::psk::Receiver;

class SimulatedClock : public spotwright::psk::Clock {
 public:
  std::int64_t SecondsSinceStart() const override { return now; }
  std::uint32_t UnixSeconds() const override {
    return static_cast<std::uint32_t>(1'700'000'000 + now);
  }
  std::int64_t now = 0;
};

// A different, well-formed callsign for every n: "K" digit and three letters.
std::string Callsign(int n) {
  std::string call = "K" + std::to_string(n % 10);
  n /= 10;
  for (int i = 0; i < 3; ++i, n /= 26) call += static_cast<char>('A' + n % 26);
  return call;
}

// True when the datagram carries a template or options template set (set id 2 or 3).
bool HasTemplates(const Bytes& datagram) {
  std::size_t pos = 16;  // after the message header
  while (pos + 4 <= datagram.size()) {
    const unsigned set_id = (datagram[pos] << 8) | datagram[pos + 1];
    const unsigned length = (datagram[pos + 2] << 8) | datagram[pos + 3];
    if (set_id == 2 || set_id == 3) return true;
    if (length < 4) break;
    pos += length;
  }
  return false;
}

struct Sent {
  std::int64_t at;
  std::size_t bytes;
  bool templates;
};

}  // namespace

int main(int argc, char** argv) {
  const int interval = argc > 1 ? std::atoi(argv[1]) : 60;
  const int hours = argc > 2 ? std::atoi(argv[2]) : 4;
  if (interval <= 0 || hours <= 0) {
    std::fprintf(stderr, "usage: psk_send_rate_bench [interval_seconds] [hours]\n");
    return 2;
  }

  SimulatedClock clock;
  std::vector<Sent> sent;
  spotwright::psk::OutcomeLog outcomes;
  spotwright::psk::SendPolicy policy(
      clock,
      [&](const Bytes& d) {
        sent.push_back({clock.now, d.size(), HasTemplates(d)});
        return true;
      },
      0x5157, outcomes);
  const Receiver receiver{"DL1ABC", "JO62qm", "Spotwright 1.0.0.6"};

  const std::int64_t end = static_cast<std::int64_t>(hours) * 3600;
  int reports = 0;
  for (clock.now = 0; clock.now < end; ++clock.now) {
    if (clock.now % interval == 0) {
      const std::string call = Callsign(reports++);
      policy.Add(receiver, HeardStation{call, "SSTV", 14230000, 1, 0},
                 static_cast<std::uint32_t>(reports));
    }
    policy.Poll();
    while (outcomes.Read()) {
    }
  }
  const std::size_t left_at_close = policy.queued();

  std::printf("reports=%d interval_s=%d hours=%d\n", reports, interval, hours);
  for (int hour = 0; hour < hours; ++hour) {
    int datagrams = 0, with_templates = 0;
    std::size_t bytes = 0;
    for (const Sent& s : sent) {
      if (s.at / 3600 != hour) continue;
      ++datagrams;
      bytes += s.bytes;
      with_templates += s.templates ? 1 : 0;
    }
    std::printf("hour=%d datagrams=%d with_templates=%d bytes=%zu\n", hour + 1, datagrams,
                with_templates, bytes);
  }
  std::int64_t shortest_gap = -1;
  int sooner_than_spacing = 0;
  for (std::size_t i = 1; i < sent.size(); ++i) {
    const std::int64_t gap = sent[i].at - sent[i - 1].at;
    shortest_gap = shortest_gap < 0 ? gap : std::min(shortest_gap, gap);
    if (gap < spotwright::psk::kSpacingSeconds) ++sooner_than_spacing;
  }
  std::printf(
      "datagrams=%zu shortest_gap_s=%lld sooner_than_spacing=%d spacing_s=%lld "
      "queued_at_close=%zu\n",
      sent.size(), static_cast<long long>(shortest_gap), sooner_than_spacing,
      static_cast<long long>(spotwright::psk::kSpacingSeconds), left_at_close);
  return 0;
}
