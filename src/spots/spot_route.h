// What a spot goes through on its way out, from the fields it is read from to each destination
// and back into the journal: the parts the window holds for the whole run, named once. Every
// entry point of spotting (spots/spotting.h) and the outcome watch take these together.
#pragma once

#include "core/form.h"
#include "core/program_state.h"
#include "journal/spot_journal.h"
#include "spots/dx_cluster_client.h"
#include "spots/dx_summit_retries.h"
#include "spots/psk_reporter.h"
#include "spots/server_hosts.h"
#include "spots/spot_checks.h"
#include "spots/spot_ledger.h"
#include "spots/spot_outbox.h"

namespace spotwright {

struct SpotRoute {
  Form& form;           // the fields a spot is read from, and its count
  ProgramState& state;  // the spot count and the working frequency
  // The destinations.
  PskReporter& reporter;
  RetryingDxSummit& dx_summit;  // the top of the DX Summit chain: retries, outbox mark, requests
  const ServerHosts& hosts;
  DxClusterClient& dx_cluster;  // the node's session; off while no node is set
  // What decides, follows and keeps each spot.
  SpotChecks& checks;
  SpotLedger& ledger;
  SpotOutbox& outbox;  // written ahead of every hand-over
  SpotJournal& journal;
};

}  // namespace spotwright
