// Prints how many bytes a datagram takes for 1 and for 50 reports, with and without templates,
// for typical SSTV reports (six-character calls, "SSTV", 20 m).
#include <cstdio>
#include <string>

#include "core/datagram_builder.h"

namespace {

using spotwright::psk::DatagramBuilder;
using spotwright::psk::HeardStation;
using spotwright::psk::Receiver;

void Print(int reports, bool with_templates) {
  const Receiver receiver{"DL1ABC", "JO62qm", "Spotwright 1.0.0.6"};
  DatagramBuilder builder(with_templates, receiver);
  int taken = 0;
  while (taken < reports &&
         builder.TryAdd(HeardStation{"K" + std::to_string(taken % 10) + "A" +
                                         std::string(1, static_cast<char>('A' + taken / 10)) + "C",
                                     "SSTV", 14230000, 1, 1'700'000'000})) {
    ++taken;
  }
  std::printf("%2d report(s), %-17s: %4zu bytes in the first datagram (%d reports in it)\n",
              reports, with_templates ? "with templates" : "without templates", builder.size(),
              taken);
}

}  // namespace

int main() {
  for (const bool with_templates : {true, false}) {
    Print(1, with_templates);
    Print(50, with_templates);
  }
  return 0;
}
