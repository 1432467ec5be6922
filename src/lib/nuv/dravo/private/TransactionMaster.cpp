#include "nuv/dravo/private/TransactionMaster.h"

#include <cassert>
#include <exception>

#include "nuv/sys/ThreadMgr.h"
#include "nuv/ulix/Clock.h"
#include "nuv/ulix/VideoThread.h"
#include "nuv/util/LogMgr.h"
#include "nuv/util/log_fmt.h"

#define TRANSACTION_MASTER_SRC "private/TransactionMaster, " __DATE__

namespace nuv::dravo {

TransactionMaster::TransactionMaster() { _pool.expand_to(MIN_NBR_TOKENS); }

// The pool frees its cells, and with them the transactions of tokens still
// queued, which release what their records own.
TransactionMaster::~TransactionMaster() = default;

Transaction& TransactionMaster::use_transaction() {
  TransactionMaster& master = use_instance();
#ifndef NDEBUG
  // Checked in debug builds only: every change of a pass is recorded here.
  const std::uint32_t caller = sys::ThreadMgr::get_current_thread_id();
  std::uint32_t recorder = master._recording_thread.load(std::memory_order_relaxed);
  if (recorder == 0 && master._recording_thread.compare_exchange_strong(recorder, caller)) recorder = caller;
  assert(recorder == caller && "drawing changes are recorded on one thread");
#endif
  return master._transaction;
}

void TransactionMaster::commit() {
  if (_transaction.is_empty()) return;
  Token* token = _pool.take(true);
  // Only a pool at its last zone refuses: the changes wait for the next commit.
  if (token == nullptr) return;
  try {
    token->_val.take_from(_transaction);
  } catch (...) {
    _pool.give_back(token);
    throw;
  }
  token->set_next(nullptr);
  _queue.push(token);
  _nbr_committed.fetch_add(1, std::memory_order_release);
}

void TransactionMaster::commit_and_wait() {
  commit();
  // The render thread answers a frame request at the end of the frame that
  // received it, and that frame's tick may have run just before the commit
  // above: only the second answer comes from a frame that began after it.
  ulix::VideoThread& video = ulix::VideoThread::use_instance();
  video.request_vbr();
  video.request_vbr();
  video.wait_vbr();
  video.wait_vbr();
}

void TransactionMaster::start() { ulix::Clock::use_instance().add(this, CLOCK_ORDER); }

void TransactionMaster::stop() {
  // The last commits carry releases: applied, nothing recorded is lost.
  apply_all();
  ulix::Clock::use_instance().remove(this);
}

void TransactionMaster::clock_started(double) { drop_all(); }

void TransactionMaster::tick(double) { apply_all(); }

void TransactionMaster::apply_all() {
  while (Token* token = _queue.pop()) {
    try {
      token->_val.run();
    } catch (const std::exception& e) {
      util::log_fmt(2, TRANSACTION_MASTER_SRC, __LINE__,
                    "apply_all(): a drawing change failed (%1%); the rest of its transaction is dropped.", e.what());
    } catch (...) {
      util::log_fmt(2, TRANSACTION_MASTER_SRC, __LINE__,
                    "apply_all(): a drawing change failed; the rest of its transaction is dropped.");
    }
    _pool.give_back(token);
    _nbr_taken.fetch_add(1, std::memory_order_release);
  }
}

void TransactionMaster::drop_all() {
  while (Token* token = _queue.pop()) {
    util::LogMgr::print(2, "dravo Transaction dropped", TRANSACTION_MASTER_SRC, "drop_all", DROPPED_LOG_LINE);
    token->_val.clear();
    _pool.give_back(token);
    _nbr_taken.fetch_add(1, std::memory_order_release);
  }
}

}  // namespace nuv::dravo
