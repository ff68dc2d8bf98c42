// How long one poll tick takes: runs the poll timer's handler (ReadLogPanel) through the real
// desktop against a running SSTV program (or its stand-in) N times, back to back, and prints
// the median, 95th percentile and worst tick in microseconds.
//
//   poll_tick_bench [ticks]      default 500 ticks
//
// The window is a data-only form, so what is measured is finding the SSTV program's windows
// and reading its three fields across processes, which is the tick's whole cost. Exit code 2
// when no SSTV window is open.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/program_state.h"
#include "core/text.h"
#include "data_form.h"
#include "desktop/desktop_win.h"
#include "sstv/log_panel_reader.h"
#include "tick_statistics.h"

namespace {

using spotwright::bench::DataForm;

constexpr int kDefaultTicks = 500;

double MicrosecondsBetween(LARGE_INTEGER start, LARGE_INTEGER end, LARGE_INTEGER frequency) {
  return static_cast<double>(end.QuadPart - start.QuadPart) * 1e6 /
         static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : kDefaultTicks;
  if (ticks <= 0) {
    std::fprintf(stderr, "usage: poll_tick_bench [ticks]\n");
    return 2;
  }

  spotwright::Win32Desktop desktop;
  if (desktop.FindTopLevel(spotwright::kSstvWindowClass) == 0) {
    std::fprintf(stderr, "no SSTV program window (TMmsstv) is open\n");
    return 2;
  }
  DataForm form;
  spotwright::ProgramState state;

  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  std::vector<double> timings;
  timings.reserve(static_cast<std::size_t>(ticks));
  for (int i = 0; i < ticks; ++i) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    spotwright::ReadLogPanel(desktop, form, state);
    QueryPerformanceCounter(&end);
    timings.push_back(MicrosecondsBetween(start, end, frequency));
  }

  if (form.close_requests() != 0) {
    std::fprintf(stderr, "the SSTV program went away during the run\n");
    return 2;
  }
  const auto stats = spotwright::bench::Summarise(timings);
  std::printf("poll ticks: %d, callsign read: \"%s\", first tick %.0f us\n", ticks,
              spotwright::ToUtf8(form.EditText(spotwright::Edit::Callsign)).c_str(),
              timings.front());
  std::printf("median_us=%.0f p95_us=%.0f worst_us=%.0f\n", stats.median, stats.p95, stats.worst);
  return 0;
}
