/* PSKReporter.dll: a client of the PSK Reporter network (IPFIX over UDP).
 *
 * Four C-convention functions taking UTF-16 strings (and a fifth, optional, reading outcomes); an empty string may be passed as NULL.
 * Records are name/value fields, each followed by one NUL, the whole ending in one more NUL.
 *   remote: "CALL", "MODE", "FREQ" (hertz as text), and optionally "TIME": when the station was
 *           heard, Unix seconds as decimal text (a report handed over again after the program
 *           stopped); without it, or when it is no such number, the report is heard when taken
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

/* What the four calls return: 0 when done (for a report: taken, queued or held); the rest say
 * why not. ReporterSeenCallsign's is also the detail of a REFUSED outcome (below). */
#define PSK_STATUS_OK 0
#define PSK_STATUS_NOT_STARTED \
  1 /* called before ReporterInitialize or after ReporterUninitialize */
#define PSK_STATUS_ALREADY_STARTED \
  2                           /* ReporterInitialize while running; the running library is kept */
#define PSK_STATUS_BAD_HOST 3 /* host text without an end within the bound */
#define PSK_STATUS_BAD_PORT 4 /* port not a decimal number from 1 to 65535 */
#define PSK_STATUS_BAD_REMOTE_RECORD 5 /* no closing NUL, or no usable CALL or MODE */
#define PSK_STATUS_BAD_LOCAL_RECORD \
  6 /* no closing NUL, or a STATION_CALLSIGN that is not a receiver name */
#define PSK_STATUS_NO_LOCAL_RECORD \
  7 /* no longer returned: a report without local information is held (0) */
#define PSK_STATUS_BAD_FLAGS 8 /* information source not 1, 2 or 3 */
#define PSK_STATUS_REPEATED \
  9 /* not an error: that callsign was taken on that band within the hour */
#define PSK_STATUS_FAILED 10 /* the system refused (no memory, no network stack); nothing changed */

/* Starts the library: host and port of the report collector. Returns 0 when started. */
PSKREPORTER_API uint32_t PSKREPORTER_CALL ReporterInitialize(const PskChar* host,
                                                             const PskChar* port);
/* Queues one report of a heard station. Returns 0 when taken: queued, or held until local
 * information is known. */
PSKREPORTER_API uint32_t PSKREPORTER_CALL ReporterSeenCallsign(const PskChar* remote,
                                                               const PskChar* local,
                                                               uint32_t flags);
/* Gives the library a chance to send what is due. */
PSKREPORTER_API uint32_t PSKREPORTER_CALL ReporterTickle(void);
/* Sends everything still queued and stops the library. */
PSKREPORTER_API uint32_t PSKREPORTER_CALL ReporterUninitialize(void);

/* What became of the reports. Optional fifth export: a program finds it with GetProcAddress and
 * works without it.
 *
 * Every call of ReporterSeenCallsign since the library was loaded gets the next report number,
 * 1 for the first, whatever its result. While the library runs, each numbered call produces one
 * first outcome (QUEUED, HELD or REFUSED), later possibly FAILED (the report still waits) and
 * finally SENT or FAILED. Outcomes are kept, oldest first and bounded, until read, also after
 * ReporterUninitialize, which leaves an outcome for every report it could not send. */
#define PSK_OUTCOME_QUEUED 1  /* waiting for its datagram */
#define PSK_OUTCOME_HELD 2    /* waiting for local information (no receiver known yet) */
#define PSK_OUTCOME_SENT 3    /* left in a datagram at unix_time */
#define PSK_OUTCOME_REFUSED 4 /* not taken; detail: the status ReporterSeenCallsign returned */
#define PSK_OUTCOME_FAILED 5  /* detail: one of PSK_FAILED_... */

#define PSK_FAILED_UNRESOLVED 1  /* collector name not resolved; the report waits for a retry */
#define PSK_FAILED_UNREACHABLE 2 /* the datagram could not be sent; the report waits for a retry */
#define PSK_FAILED_QUEUE_FULL 3  /* dropped, oldest first, because the queue was at its bound */
#define PSK_FAILED_STOPPED 4     /* still unsent when ReporterUninitialize ended */

typedef struct PskReportOutcome {
  uint32_t report;   /* report number, see above */
  uint32_t state;    /* PSK_OUTCOME_... */
  uint32_t detail;   /* see the states; 0 where none applies */
  uint32_t reserved; /* 0 */
  int64_t unix_time; /* when it happened, seconds since 1970 UTC */
} PskReportOutcome;

/* Takes the oldest outcome not read yet into *outcome and returns 1; returns 0 when none waits. */
PSKREPORTER_API uint32_t PSKREPORTER_CALL ReporterReadOutcome(PskReportOutcome* outcome);

/* Optional as well: `notify` is called with `context` each time an outcome is added, on whichever
 * thread adds it (the library's own, or the caller's inside ReporterSeenCallsign and
 * ReporterUninitialize), so that the caller reads outcomes when there are some instead of asking
 * now and then. It must return quickly and must not call into the library. A null `notify` stops
 * the calls; once this function has returned, the notify given before is not called any more. */
typedef void(PSKREPORTER_CALL* PskOutcomeNotify)(void* context);
PSKREPORTER_API void PSKREPORTER_CALL ReporterNotifyOutcomes(PskOutcomeNotify notify,
                                                             void* context);

#ifdef __cplusplus
}
#endif

#endif
