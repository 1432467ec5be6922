// The hand-over of drawing changes from the GUI thread to the render thread.
//
// The GUI thread records every change into the master's current Transaction
// (`use_transaction`, then `Transaction::push`). At the end of each pass of
// the GUI run loop `commit` moves the recorded bytes into a Token, a pooled
// lock-free cell, and pushes it onto a lock-free queue. On the render thread
// the drawing clock ticks the master first (order 0), before the animator
// (order 1) and before the frame is drawn: every committed token is applied,
// oldest first, so the changes of one pass show together and never halfway
// through a drawing. Tokens committed before the clock starts are dropped.
//
// Threads: one recording thread (the first to call `use_transaction`, the GUI
// thread) records and commits; the render thread joins the clock (`start`),
// applies and drops. The queue and the token pool are the only shared parts.
//
//   // GUI thread
//   nuv::dravo::TransactionMaster::use_transaction().push_payload(&apply_move, &shape, Move{1, 2});
//   nuv::dravo::TransactionMaster::use_instance().commit();
//   // render thread, at start-up, before its clock starts
//   nuv::dravo::TransactionMaster::use_instance().start();
#pragma once

#include <atomic>
#include <cstdint>

#include "nuv/conc/CellPool.h"
#include "nuv/conc/LockFreeQueue.h"
#include "nuv/dravo/Transaction.h"
#include "nuv/ulix/ClockListener.h"
#include "nuv/util/SingletonBase.h"

namespace nuv::dravo {

class TransactionMaster : public util::SingletonBase<TransactionMaster>, public ulix::ClockListener {
 public:
  // One committed transaction in its lock-free cell.
  using Token = conc::LockFreeCell<Transaction>;

  // The clock order: before the animator's 1.
  static constexpr int CLOCK_ORDER = 0;
  // Token cells made at construction (two zones of the pool: 160).
  static constexpr unsigned MIN_NBR_TOKENS = 128;
  // The line the dropped-token log entry names.
  static constexpr int DROPPED_LOG_LINE = 125;

  ~TransactionMaster() override;

  // GUI thread: the transaction being recorded. The first caller becomes the
  // recording thread; a record from another thread is a debug-build
  // assertion.
  static Transaction& use_transaction();

  // GUI thread: queues what was recorded since the last commit as one token;
  // nothing when nothing was recorded. Throws std::bad_alloc with the
  // recorded changes kept for the next commit.
  void commit();
  // GUI thread: commits, then blocks without time limit until the render
  // thread has applied the commit and drawn a frame after it; also when
  // nothing was recorded. The render thread must be running.
  void commit_and_wait();

  // Render thread: joins and leaves the drawing clock. The render thread
  // joins at its start-up (a test moving the clock itself does the same).
  void start();
  void stop();

  // Render thread (ClockListener): at the clock's start every queued token is
  // dropped; at each tick every queued token is applied.
  void clock_started(double time) override;
  void tick(double time) override;

  // Render thread: applies the queued tokens in commit order. A record that
  // throws is logged; the rest of its token is released unrun and the next
  // token still applies.
  void apply_all();
  // Render thread: returns every queued token unrun, releasing what its
  // records own, with one "dravo Transaction dropped" log entry each.
  void drop_all();

  // Tokens committed so far (GUI thread), and tokens applied or dropped so
  // far (render thread; read anywhere): equal once the render thread has
  // taken every commit.
  std::uint64_t get_nbr_committed() const { return _nbr_committed.load(std::memory_order_acquire); }
  std::uint64_t get_nbr_taken() const { return _nbr_taken.load(std::memory_order_acquire); }
  // GUI thread: changes recorded since the last commit.
  bool has_uncommitted() const { return !_transaction.is_empty(); }

  // Free token cells, and zones of the pool (for tests and diagnostics).
  unsigned get_nbr_free_tokens() const { return _pool.get_nbr_avail(); }
  int get_nbr_token_zones() const { return _pool.get_nbr_zones(); }

 private:
  friend class util::SingletonBase<TransactionMaster>;
  TransactionMaster();

  Transaction _transaction;
  conc::LockFreeQueue<Transaction> _queue;
  conc::CellPool<Transaction> _pool;
  std::atomic<std::uint32_t> _recording_thread{0};
  std::atomic<std::uint64_t> _nbr_committed{0};
  std::atomic<std::uint64_t> _nbr_taken{0};
};

}  // namespace nuv::dravo
