// The render side's block memory: the growing manager's counters and header,
// and the cell pool's growth over it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "nuv/dravo/CellPoolWrapper.h"
#include "nuv/dravo/MemMgrAutoGrow.h"
#include "nuv/mem/mmgr/CellPool.h"

using nuv::dravo::MemMgrAutoGrow;
using nuv::mem::mmgr::CellPool;
using nuv::mem::mmgr::MemMgrInterface;

namespace {

// Both the manager's blocks and the pool's cells are required to pass this, including the pointer
// returned for a zero-byte request.
bool aligned16(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 16 == 0; }

// A manager that refuses blocks once its budget is spent, to see the pool's
// failure path.
class BudgetMgr : public MemMgrInterface {
 public:
  // blocks is the number of allocate calls that will be granted; once it reaches zero, allocate
  // returns nullptr without calling the inner manager. Deallocation and the size counters go
  // straight to the inner MemMgrAutoGrow.
  explicit BudgetMgr(int blocks) : left_(blocks) {}
  void* allocate(std::size_t n) override {
    if (left_ == 0) return nullptr;
    --left_;
    return inner_.allocate(n);
  }
  void deallocate(void* p) override { inner_.deallocate(p); }
  std::size_t get_used_size() const override { return inner_.get_used_size(); }
  std::size_t get_total_size() const override { return inner_.get_total_size(); }

 private:
  int left_;
  MemMgrAutoGrow inner_;
};

// With alignas(16), an 8-byte double and 40 bytes, sizeof(Cell) is 48, a multiple of 16, so cells
// in a block stay aligned when the block is.
struct alignas(16) Cell {
  double value;
  char bytes[40];
};

}  // namespace

// Even zero bytes gets a real, aligned address, but adds nothing to either counter;
// deallocate(nullptr) also leaves the counters at zero.
TEST(MemMgrAutoGrow, ZeroByteBlockIsValidAndCountsNothing) {
  MemMgrAutoGrow mgr;
  void* p = mgr.allocate(0);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(aligned16(p));
  EXPECT_EQ(mgr.get_used_size(), 0u);
  EXPECT_EQ(mgr.get_total_size(), 0u);
  mgr.deallocate(p);
  EXPECT_EQ(mgr.get_used_size(), 0u);
  EXPECT_EQ(mgr.get_total_size(), 0u);
  mgr.deallocate(nullptr);
  EXPECT_EQ(mgr.get_used_size(), 0u);
}

TEST(MemMgrAutoGrow, BalancedAllocationsBringBothCountersBackToZero) {
  MemMgrAutoGrow mgr;
  // The counters track requested sizes, not rounded ones: after all nine allocations both read
  // 1+7+16+17+1024+3+0+65536+33 = 66637.
  const std::size_t sizes[] = {1, 7, 16, 17, 1024, 3, 0, 65536, 33};
  std::vector<void*> blocks;
  std::size_t expected = 0;
  for (std::size_t n : sizes) {
    void* p = mgr.allocate(n);
    ASSERT_TRUE(aligned16(p)) << n;
    std::memset(p, 0xAB, n);  // the whole block is usable (ASan checks the edge)
    blocks.push_back(p);
    expected += n;
    EXPECT_EQ(mgr.get_used_size(), expected);
    EXPECT_EQ(mgr.get_total_size(), expected);
  }
  // Out of order: every block knows its own size.
  for (std::size_t i : {3u, 0u, 8u, 5u, 1u, 7u, 2u, 6u, 4u}) {
    // The order is a permutation of 0 to 8, so each block is freed exactly once, and each release
    // subtracts exactly that block's requested size.
    mgr.deallocate(blocks[i]);
    expected -= sizes[i];
    EXPECT_EQ(mgr.get_used_size(), expected);
    EXPECT_EQ(mgr.get_total_size(), expected);
  }
  EXPECT_EQ(mgr.get_used_size(), 0u);
}

TEST(MemMgrAutoGrow, HugeRequestThrowsAndLeavesCountersAlone) {
  MemMgrAutoGrow mgr;
  void* keep = mgr.allocate(10);
  // A request this close to SIZE_MAX must throw bad_alloc, and the 10 bytes already held must
  // still be counted.
  EXPECT_THROW(mgr.allocate(SIZE_MAX - 4), std::bad_alloc);
  EXPECT_EQ(mgr.get_used_size(), 10u);
  mgr.deallocate(keep);
}

TEST(MmgrCellPool, BlocksGrowByHalfAndCellsAreDistinctAndAligned) {
  MemMgrAutoGrow mgr;
  {
    CellPool<Cell> pool(mgr);
    std::set<Cell*> seen;
    std::vector<std::size_t> totals;
    for (int i = 0; i < 20; ++i) {
      Cell* c = pool.allocate_cell();
      ASSERT_TRUE(aligned16(c));
      EXPECT_TRUE(seen.insert(c).second) << "cell handed out twice";
      // Cell i holds the value i, so the values of the 20 cells sum to 0+1+...+19 = 190.
      new (c) Cell{static_cast<double>(i), {}};
      totals.push_back(pool.get_total_cells());
    }
    // Each block holds (cells so far / 2 + 1): 1, 1, 2, 3, 4, 6, 9 cells,
    // totals 1, 2, 4, 7, 11, 17, 26.
    const std::size_t block_ends[] = {1, 2, 4, 7, 11, 17, 26};
    // For cell i, the expected total is the first block end at or above i + 1; for example, i = 4
    // (the fifth cell) gives 7.
    std::size_t b = 0;
    for (std::size_t i = 0; i < totals.size(); ++i) {
      while (i + 1 > block_ends[b]) ++b;
      EXPECT_EQ(totals[i], block_ends[b]) << "cell " << i;
    }
    EXPECT_EQ(pool.get_nbr_blocks(), 7u);
    // 26 cells of 48 bytes is 1248 bytes.
    EXPECT_EQ(mgr.get_used_size(), 26 * sizeof(Cell));
    // Cell values stay where they were put while the pool grows.
    double sum = 0;
    for (Cell* c : seen) sum += c->value;
    EXPECT_EQ(sum, 190.0);
  }
  EXPECT_EQ(mgr.get_used_size(), 0u) << "the pool gives every block back";
}

TEST(MmgrCellPool, ReserveAddsOneBlockUpToTheTotal) {
  MemMgrAutoGrow mgr;
  CellPool<Cell> pool(mgr);
  pool.allocate_cell();
  // With one cell already there, a single block of 255 cells brings the total to 256; reserve(10)
  // then asks for less than exists and adds nothing.
  pool.reserve(256);
  EXPECT_EQ(pool.get_total_cells(), 256u);
  EXPECT_EQ(pool.get_nbr_blocks(), 2u);
  pool.reserve(10);  // already there
  EXPECT_EQ(pool.get_nbr_blocks(), 2u);
}

TEST(MmgrCellPool, RefusedBlockThrowsAndKeepsWhatWasThere) {
  // Each of the first two cells needs a block of one cell, which uses up the budget; the third
  // cell's block is refused.
  BudgetMgr mgr(2);
  CellPool<Cell> pool(mgr);
  Cell* a = pool.allocate_cell();
  Cell* b = pool.allocate_cell();
  a->value = 1;
  b->value = 2;
  EXPECT_THROW(pool.allocate_cell(), std::bad_alloc);
  EXPECT_EQ(pool.get_total_cells(), 2u);
  EXPECT_EQ(a->value + b->value, 3.0);
}

TEST(CellPoolWrapper, ReturnedCellsComeBackFirstAndMemoryStays) {
  // The wrapper is a shared instance, so this test takes and gives back its own cells and reads
  // counts relative to free_before.
  auto& pool = nuv::dravo::CellPoolWrapper::use_instance();
  nuv::dravo::CellGeneric* a = pool.take();
  nuv::dravo::CellGeneric* b = pool.take();
  ASSERT_NE(a, b);
  EXPECT_TRUE(aligned16(a->use_payload()));
  EXPECT_EQ(a->_next, nullptr);
  const std::size_t used = pool.use_mem_mgr().get_used_size();
  const std::size_t free_before = pool.get_nbr_free();
  pool.give_back(a);
  pool.give_back(b);
  EXPECT_EQ(pool.get_nbr_free(), free_before + 2);
  // b was given back last, so it is the first cell taken again.
  EXPECT_EQ(pool.take(), b) << "the free list is last in, first out";
  nuv::dravo::CellGeneric* again = pool.take();
  EXPECT_EQ(again, a);
  // give_back links a into the free list, so take must reset _next.
  EXPECT_EQ(again->_next, nullptr) << "a retaken cell has no stale link";
  EXPECT_EQ(pool.use_mem_mgr().get_used_size(), used) << "no new block for recycled cells";
  pool.give_back(a);
  pool.give_back(b);
}
