// Follows the spots' outcomes on the window's thread. DX Summit answers arrive from the
// requests' worker threads in a mailbox, with a message posted to a message-only window of
// this watch; PSK Reporter outcomes are read from the library by a timer that runs while any
// are open. Each change goes to the ledger (and so to the journal) and to the view. While
// journal rows wait for their file, a second timer tries them again every 30 s. At close the
// last words are gathered and whatever is still open is written as it stands.
#pragma once

#include <windows.h>

#include <chrono>
#include <memory>
#include <string>

#include "windows/spot_outcome_view_win.h"
#include "journal/spot_journal.h"
#include "spots/answer_mailbox.h"
#include "spots/psk_reporter.h"
#include "spots/spot_ledger.h"

namespace spotwright {

class SpotOutcomeWatch {
 public:
  // How long the close waits for DX Summit requests still running before writing them open.
  static constexpr std::chrono::milliseconds kAnswerWaitAtClose{2000};
  // The same at the end of the Windows session, which allows only a few seconds in all.
  static constexpr std::chrono::milliseconds kAnswerWaitAtSessionEnd{500};
  // How often journal rows that wait for their file are tried again (and with each new row).
  static constexpr unsigned kJournalRetryMs = 30000;

  // `owner` is the window the journal's message box belongs to.
  SpotOutcomeWatch(HINSTANCE instance, HWND owner, SpotLedger& ledger, PskReporter& reporter,
                   SpotJournal& journal, SpotOutcomeView& view);
  ~SpotOutcomeWatch();
  SpotOutcomeWatch(const SpotOutcomeWatch&) = delete;
  SpotOutcomeWatch& operator=(const SpotOutcomeWatch&) = delete;

  // For the DX Summit client: safe on any thread, also after the watch has gone.
  DxSummitDelivery Delivery() const;
  // After a spot went out.
  void SpotMade();
  // At close, before the outcomes are written: waits at most `longest`, taking the window's
  // messages, for the answers of DX Summit requests still running.
  void AwaitAnswers(std::chrono::milliseconds longest);
  // After the PSK Reporter library was stopped: gathers the last outcomes, writes the open ones
  // and closes the journal. A box tells of journal rows lost, unless the session is ending.
  void Close(bool session_ending);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // What the window procedure caught, in the error box (none at the end of the session).
  void ShowError(const std::string& message_utf8);
  void ReadLibraryOutcomes();
  void TakeAnswers();
  void Update();

  HWND owner_;
  SpotLedger& ledger_;
  PskReporter& reporter_;
  SpotJournal& journal_;
  SpotOutcomeView& view_;
  std::shared_ptr<AnswerMailbox> mailbox_ = std::make_shared<AnswerMailbox>();
  HWND window_ = nullptr;
  bool reading_library_ = false;
  bool retrying_journal_ = false;
  bool closed_ = false;
  bool session_ending_ = false;
};

}  // namespace spotwright
