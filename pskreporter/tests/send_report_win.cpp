// Sends one report through PSKReporter.dll, for checking datagrams by hand against a local
// collector (scripts/wine_session/ipfix.py PORT):
//   pskreporter_send_report HOST PORT CALL [FREQ_HZ [MY_CALL [MY_GRID]]]
#include <cstdio>
#include <string>

#include "pskreporter.h"

namespace {

std::wstring Field(const wchar_t* name, const std::wstring& value) {
  std::wstring field = name;
  field += L'\0';
  field += value;
  field += L'\0';
  return field;
}

}  // namespace

// The entry point of a -municode console program; no system header declares it.
int wmain(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: pskreporter_send_report HOST PORT CALL [FREQ_HZ [MY_CALL [MY_GRID]]]\n");
    return 2;
  }
  const std::wstring frequency = argc > 4 ? argv[4] : L"14230000";
  const std::wstring my_call = argc > 5 ? argv[5] : L"DL1ABC";
  const std::wstring my_grid = argc > 6 ? argv[6] : L"JO62qm";
  const std::wstring remote =
      Field(L"CALL", argv[3]) + Field(L"MODE", L"SSTV") + Field(L"FREQ", frequency) + L'\0';
  const std::wstring local = Field(L"STATION_CALLSIGN", my_call) +
                             Field(L"MY_GRIDSQUARE", my_grid) + Field(L"PROGRAMID", L"Spotwright") +
                             Field(L"PROGRAMVERSION", L"1.0.0.6") + L'\0';

  std::printf("ReporterInitialize: %u\n",
              static_cast<unsigned>(ReporterInitialize(argv[1], argv[2])));
  std::printf("ReporterSeenCallsign: %u\n",
              static_cast<unsigned>(ReporterSeenCallsign(remote.c_str(), local.c_str(), 1)));
  std::printf("ReporterTickle: %u\n", static_cast<unsigned>(ReporterTickle()));
  std::printf("ReporterUninitialize: %u\n", static_cast<unsigned>(ReporterUninitialize()));
  return 0;
}
