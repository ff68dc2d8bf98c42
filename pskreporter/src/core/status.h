// What the four library calls return, with the numbers pskreporter.h publishes (PSK_STATUS_...):
// 0 means done (for a report: taken, queued or held); the rest say why not.
#pragma once

#include <cstdint>

#include "pskreporter.h"

namespace spotwright::psk {

enum class Status : std::uint32_t {
  kOk = PSK_STATUS_OK,
  kNotStarted = PSK_STATUS_NOT_STARTED,
  kAlreadyStarted = PSK_STATUS_ALREADY_STARTED,
  kBadHost = PSK_STATUS_BAD_HOST,
  kBadPort = PSK_STATUS_BAD_PORT,
  kBadRemoteRecord = PSK_STATUS_BAD_REMOTE_RECORD,
  kBadLocalRecord = PSK_STATUS_BAD_LOCAL_RECORD,
  kNoLocalRecord = PSK_STATUS_NO_LOCAL_RECORD,
  kBadFlags = PSK_STATUS_BAD_FLAGS,
  kRepeated = PSK_STATUS_REPEATED,
  kFailed = PSK_STATUS_FAILED,
};

}  // namespace spotwright::psk
