// Fixed-size cells carved out of blocks from a memory manager, for one thread.
// Cells come back uninitialised storage; the owner constructs in them and keeps
// its own free list of the cells it has finished with (a cell is never handed
// out twice by the pool). Each new block holds (cells so far / 2 + 1) cells:
// 1, 1, 2, 3, 4, 6, 9 ... so a pool grows by about half its size at a time.
// Every block goes back to the manager when the pool is destroyed.
//
//   nuv::dravo::MemMgrAutoGrow mgr;
//   nuv::mem::mmgr::CellPool<Cell> pool(mgr);
//   Cell* c = new (pool.allocate_cell()) Cell();
#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include "nuv/mem/mmgr/MemMgrInterface.h"

namespace nuv::mem::mmgr {

template <typename T>
class CellPool {
 public:
  // The manager must outlive the pool.
  explicit CellPool(MemMgrInterface& mgr) : mgr_(mgr) {}
  ~CellPool() {
    for (const Block& b : blocks_) mgr_.deallocate(b.cells);
  }
  CellPool(const CellPool&) = delete;
  CellPool& operator=(const CellPool&) = delete;

  // Storage for one T, never handed out before. Throws std::bad_alloc when the
  // manager has no block to give.
  T* allocate_cell() {
    if (blocks_.empty() || blocks_.back().used == blocks_.back().count) {
      add_block(total_cells_ / 2 + 1);
    }
    Block& b = blocks_.back();
    return b.cells + b.used++;
  }

  // Adds one block so that at least `total` cells exist in all (used or not).
  // Cells of earlier blocks that were never handed out stay unused.
  void reserve(std::size_t total) {
    if (total > total_cells_) add_block(total - total_cells_);
  }

  std::size_t get_total_cells() const { return total_cells_; }
  std::size_t get_nbr_blocks() const { return blocks_.size(); }

 private:
  struct Block {
    T* cells;
    std::size_t count;
    std::size_t used;
  };

  static_assert(alignof(T) <= 16, "the managers align blocks to 16 bytes");

  void add_block(std::size_t count) {
    blocks_.reserve(blocks_.size() + 1);  // no block is lost if this throws
    void* p = mgr_.allocate(count * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    blocks_.push_back(Block{static_cast<T*>(p), count, 0});
    total_cells_ += count;
  }

  MemMgrInterface& mgr_;
  std::vector<Block> blocks_;
  std::size_t total_cells_ = 0;
};

}  // namespace nuv::mem::mmgr
