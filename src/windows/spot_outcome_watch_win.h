// Follows the spots' outcomes on the window's thread. DX Summit answers (with the next try of a
// spot that surely did not arrive, at the time RetryingDxSummit gives), and the library's word
// that it has PSK Reporter outcomes to read, come back as tasks posted to the window's thread (a
// library too old to tell is read by a timer instead, while it owes outcomes). Each change goes
// to the ledger
// (and so to the journal) and to the view. While journal rows wait for their file, a second
// timer tries them again every 30 s. At close the last words are gathered and whatever is still
// open is written as it stands. It is the spotting's listener: told after every send.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <vector>
#include <memory>
#include <string>

#include "cluster/cluster_link_win.h"
#include "spots/dx_summit_client.h"
#include "spots/spotting.h"
#include "windows/message_boxes_win.h"
#include "windows/spot_outcome_view_win.h"
#include "windows/ui_tasks_win.h"

namespace spotwright {

class SpotOutcomeWatch {
 public:
  // How often journal rows that wait for their file are tried again (and with each new row).
  static constexpr unsigned kJournalRetryMs = 30000;

  // Its message-only window belongs to the module of `tasks`. The DX Summit chain of `spotting`
  // is only kept here, not used, until answers come. The watch listens to `spotting` until it
  // goes.
  SpotOutcomeWatch(UiTasks& tasks, MessageBoxes& boxes, Spotting& spotting, SpotOutcomeView& view);
  ~SpotOutcomeWatch();
  SpotOutcomeWatch(const SpotOutcomeWatch&) = delete;
  SpotOutcomeWatch& operator=(const SpotOutcomeWatch&) = delete;

  // For the DX Summit client: safe on any thread, also after the watch has gone (the window's
  // tasks are closed before it goes).
  DxSummitDelivery Delivery();
  // For the DX cluster node's session: safe on any thread, as Delivery is.
  ClusterLink::Tell DxClusterDelivery();
  // After a spot went out (the spotting tells it so).
  void SpotMade();
  // At close, before the outcomes are written: waits at most `longest`, taking the window's
  // messages, for the answers of DX Summit requests still running.
  void AwaitAnswers(std::chrono::milliseconds longest);
  // At close: the DX Summit requests that were dropped before they left.
  void RequestsDropped(const std::vector<std::uint64_t>& spots);
  // After the PSK Reporter library was stopped: gathers the last outcomes and answers, writes
  // the open ones and closes the journal. A box tells of journal rows lost.
  void Close();

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void ReportError(const std::string& text) { boxes_.Error(text); }

 private:
  void TakeAnswer(const DxSummitAnswer& answer);
  void TakeDxClusterVerdicts(const std::vector<ClusterVerdict>& verdicts);
  // Sends the DX Summit spots whose next try has come, and sets the timer for the next one.
  void SendDueSpots();
  void KeepRetryTimer();
  void ReadLibraryOutcomes();
  void Update();
  void KeepTimer(UINT_PTR id, unsigned interval_ms, bool wanted, bool& running);

  UiTasks& tasks_;
  MessageBoxes& boxes_;
  Spotting& spotting_;
  SpotLedger& ledger_;
  SpotChecks& checks_;
  RetryingDxSummit& retrying_;
  PskReporter& reporter_;
  SpotJournal& journal_;
  SpotOutcomeView& view_;
  HWND window_ = nullptr;
  bool library_tells_ = false;  // the library notifies: no timer reads it
  // A read of the library is posted and has not run yet: one task stands for every notify.
  std::shared_ptr<std::atomic<bool>> read_posted_ = std::make_shared<std::atomic<bool>>(false);
  bool reading_library_ = false;
  bool retrying_journal_ = false;
  bool closed_ = false;
};

}  // namespace spotwright
