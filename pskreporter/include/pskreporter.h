/* PSKReporter.dll: a client of the PSK Reporter network (IPFIX over UDP).
 *
 * Four C-convention functions taking UTF-16 strings; an empty string may be passed as NULL.
 * Records are name/value fields, each followed by one NUL, the whole ending in one more NUL.
 *   remote: "CALL", "MODE", "FREQ" (hertz as text)
 *   local:  "STATION_CALLSIGN", "MY_GRIDSQUARE", "PROGRAMID", "PROGRAMVERSION"
 * Flags: low three bits the information source (1 automatic, 2 log, 3 manual),
 * 0x40 tentative, 0x80 test.
 */
#ifndef SPOTWRIGHT_PSKREPORTER_H
#define SPOTWRIGHT_PSKREPORTER_H

#include <stdint.h>

#ifdef _WIN32
#include <wchar.h>
typedef wchar_t PskChar;
#ifdef PSKREPORTER_BUILDING_DLL
#define PSKREPORTER_API __declspec(dllexport)
#else
#define PSKREPORTER_API __declspec(dllimport)
#endif
#define PSKREPORTER_CALL __cdecl
#else
typedef char16_t PskChar;
#define PSKREPORTER_API
#define PSKREPORTER_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Starts the library: host and port of the report collector. Returns 0 when started. */
PSKREPORTER_API uint32_t PSKREPORTER_CALL ReporterInitialize(const PskChar* host, const PskChar* port);
/* Queues one report of a heard station. Returns 0 when queued. */
PSKREPORTER_API uint32_t PSKREPORTER_CALL ReporterSeenCallsign(const PskChar* remote, const PskChar* local,
                                                               uint32_t flags);
/* Gives the library a chance to send what is due. */
PSKREPORTER_API uint32_t PSKREPORTER_CALL ReporterTickle(void);
/* Sends everything still queued and stops the library. */
PSKREPORTER_API uint32_t PSKREPORTER_CALL ReporterUninitialize(void);

#ifdef __cplusplus
}
#endif

#endif
