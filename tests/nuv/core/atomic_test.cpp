/*
 * Tests atomic read-modify-write operations that aio_exec applies to AtomicInt values, and the
 * index arithmetic of a lock-free ring FIFO. aio_exec takes an operation object and reports the
 * value before and after through its two reference arguments; the first check shows it also
 * returns the previous value. The threaded case checks that parallel additions are neither lost
 * nor doubled. The ring case fills, drains and wraps a 64-cell ring, and shows that one cell
 * always stays free.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "nuv/conc/AioAdd.h"
#include "nuv/conc/AioAddMod.h"
#include "nuv/conc/AioMax.h"
#include "nuv/conc/AtomicInt.h"
#include "nuv/mem/LockFreeRingFifo.h"

using namespace nuv::conc;

TEST(AtomicOperations, ReportPreviousAndNewValues) {
  AtomicInt<int32_t> value(5);
  int32_t previous = 0, next = 0;
  // AioMax(3) against 5 changes nothing, so previous and next are both 5.
  EXPECT_EQ(aio_exec(value, AioMax<int32_t>(3), previous, next), 5);
  EXPECT_EQ(previous, 5);
  EXPECT_EQ(next, 5);
  aio_exec(value, AioMax<int32_t>(9), previous, next);
  EXPECT_EQ(previous, 5);
  EXPECT_EQ(next, 9);
  aio_exec(value, AioAdd<int32_t>(-4), previous, next);
  EXPECT_EQ(next, 5);
  // 5 + 61 = 66, and 66 modulo 64 gives 2.
  aio_exec(value, AioAddMod<int32_t>(61, 64), previous, next);
  EXPECT_EQ(next, 2);
  EXPECT_EQ(value.read(), 2);

  AtomicInt<unsigned> unsigned_value(1u);
  unsigned up = 0, un = 0;
  aio_exec(unsigned_value, AioAdd<unsigned>(41u), up, un);
  EXPECT_EQ(un, 42u);
}

TEST(AtomicOperations, ConcurrentAdditionsAreNeverLost) {
  AtomicInt<int64_t> counter(0);
  AtomicInt<int32_t> first_seen(0);  // how many additions found 0 before them
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50000; ++i) {
        int64_t previous, next;
        aio_exec(counter, AioAdd<int64_t>(1), previous, next);
        if (previous == 0) {
          int32_t p, n;
          aio_exec(first_seen, AioAdd<int32_t>(1), p, n);
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter.read(), 200000);
  // Only one of the 4 * 50000 additions can find 0 before it, so first_seen must be exactly 1 and
  // counter exactly 200000.
  EXPECT_EQ(first_seen.read(), 1);
}

TEST(LockFreeRingFifo, KeepsOneSlotFreeAndWrapsAround) {
  nuv::mem::LockFreeRingFifo<int> ring(64);
  EXPECT_TRUE(ring.is_empty());
  for (int i = 0; i < 63; ++i) {
    int room = 0;
    int* slot = ring.get_write_ptr(room);
    ASSERT_GT(room, 0);
    *slot = i;
    ASSERT_TRUE(ring.advance_write(1));
  }
  EXPECT_TRUE(ring.is_full());
  EXPECT_EQ(ring.get_nbr_free_cells(), 0);
  // With 63 of 64 cells filled, the ring counts as full and refuses another write.
  EXPECT_FALSE(ring.advance_write(1));
  EXPECT_EQ(ring.get_nbr_filled_cells(), 63);

  int count = 0;
  EXPECT_EQ(*ring.get_read_ptr(count), 0);
  EXPECT_EQ(count, 63);
  EXPECT_TRUE(ring.advance_read(60));
  // After 60 of 63 cells are read, three remain, so a read of 4 is refused and moves nothing.
  EXPECT_FALSE(ring.advance_read(4));
  // Write index 63: one slot before the end, then the free ones at the start.
  int room = 0;
  ring.get_write_ptr(room);
  // The room reported is only the contiguous run up to the end of the storage, here one cell,
  // although 60 cells are free in all.
  EXPECT_EQ(room, 1);
  // An advance may go past the end and wrap into the free cells at the start: 3 filled + 10 = 13.
  EXPECT_TRUE(ring.advance_write(10));
  EXPECT_EQ(ring.get_nbr_filled_cells(), 13);
  ring.get_read_ptr(count);
  // The read pointer also stops at the end of the storage: from index 60 only 60..63 are
  // contiguous.
  EXPECT_EQ(count, 4);  // 60..63 before the wrap
  EXPECT_TRUE(ring.advance_read(13));
  EXPECT_TRUE(ring.is_empty());
}
