// Where the DX Summit requests' worker threads leave their answers for the window's thread,
// which takes them out when it is told (by a posted message) that something arrived. Shared
// by the threads, so an answer arriving after the window has gone finds the box and is
// dropped with it.
#pragma once

#include <mutex>
#include <vector>

#include "spots/dx_summit_client.h"

namespace spotwright {

class AnswerMailbox {
 public:
  void Put(const DxSummitAnswer& answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
  }
  // Every answer left so far, oldest first; the box is empty afterwards.
  std::vector<DxSummitAnswer> TakeAll() {
    std::lock_guard lock(mutex_);
    std::vector<DxSummitAnswer> taken;
    taken.swap(answers_);
    return taken;
  }

 private:
  std::mutex mutex_;
  std::vector<DxSummitAnswer> answers_;
};

}  // namespace spotwright
