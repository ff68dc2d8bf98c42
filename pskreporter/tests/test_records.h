// Builds the program's text records for tests: every text followed by one NUL, the whole by one more.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace spotwright::psk::testing {

inline std::u16string Record(std::initializer_list<std::u16string_view> texts) {
  std::u16string record;
  for (const std::u16string_view text : texts) {
    record += text;
    record += u'\0';
  }
  record += u'\0';
  return record;
}

inline std::u16string Remote(std::u16string_view call, std::u16string_view freq = u"14230000") {
  return Record({u"CALL", call, u"MODE", u"SSTV", u"FREQ", freq});
}

inline std::u16string Local(std::u16string_view call = u"DL1ABC",
                            std::u16string_view grid = u"JO62qm") {
  return Record({u"STATION_CALLSIGN", call, u"MY_GRIDSQUARE", grid, u"PROGRAMID", u"Spotwright",
                 u"PROGRAMVERSION", u"1.0.0.6"});
}

}  // namespace spotwright::psk::testing
