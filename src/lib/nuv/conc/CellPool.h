// A growing pool of lock-free cells, handed out (`take`) and taken back
// (`give_back`) without locks. Cells live in zones: zone i holds Z(i) cells,
// Z(0) = 64 and Z(i+1) = Z(i) * 3 / 2 (64, 96, 144, 216, ...), at most 64
// zones; a shortage adds exactly the next zone, under a mutex (the only
// locked step). Zones are never freed while the pool lives: cells are
// recycled for ever, and the pool's destruction frees them all, so every
// user must be gone first.
//
//   nuv::conc::CellPool<Request> pool;
//   pool.expand_to(2);                  // zone 0: 64 cells
//   auto* cell = pool.take(true);       // grows when empty
//   ...
//   pool.give_back(cell);
#pragma once

#include <atomic>
#include <cstddef>
#include <new>

#include "nuv/conc/AtomicInt.h"
#include "nuv/conc/LockFreeStack.h"
#include "nuv/sys/Mutex.h"

namespace nuv::conc {

// The type-independent pool; the typed pool constructs and destroys values.
class CellPoolBase {
 public:
  static constexpr int MAX_NBR_ZONES = 64;

  // Z(zone), in unsigned 32-bit arithmetic.
  static unsigned get_zone_size(int zone);
  // The total size of the first `nbr_zones` zones.
  static unsigned get_total_size(int nbr_zones);

  explicit CellPoolBase(size_t cell_size);
  virtual ~CellPoolBase();
  CellPoolBase(const CellPoolBase&) = delete;
  CellPoolBase& operator=(const CellPoolBase&) = delete;

  // Allocates the missing zones among the first ones that hold `nbr_cells`.
  void expand_to(unsigned nbr_cells);
  // A free cell, or null when none is free and growth is refused or the
  // pool has all its zones.
  LockFreeLink* take(bool grow);
  void give_back(LockFreeLink* cell);

  // The number of free cells: exact whenever no take or give-back is under
  // way, otherwise off by the ones in progress.
  unsigned get_nbr_avail() const;
  int get_nbr_zones() const { return _nbr_zones.read(); }

 protected:
  // The derived destructor calls it, while the value type is still known.
  void clear();
  virtual void construct_cells(void* cells, unsigned count) = 0;
  virtual void destroy_cells(void* cells, unsigned count) = 0;

 private:
  void allocate_zone(int zone);

  // The free-cell count in stripes, each on a cache line of its own; a
  // thread counts on the stripe its stack picks, so takes and give-backs on
  // different threads seldom write one shared word. A
  // stripe alone may wrap below zero (a cell taken on one stripe, given back
  // on another): unsigned arithmetic makes the sum right all the same.
  static constexpr int NBR_COUNT_STRIPES = 8;
  struct alignas(64) CountStripe {
    std::atomic<unsigned> count{0};
  };
  void count_avail(unsigned delta);

  // The free stack's head, swapped by every take and give-back, on a line
  // of its own: the zone table and the counts beside it are read or
  // written on other paths.
  alignas(64) LockFreeStackBase _free_cells;
  alignas(64) std::atomic<void*> _zones[MAX_NBR_ZONES];
  CountStripe _nbr_avail[NBR_COUNT_STRIPES];
  AtomicInt<int> _nbr_zones;
  sys::Mutex _zone_mutex;
  const size_t _cell_size;
};

template <class T>
class CellPool : public CellPoolBase {
 public:
  using Cell = LockFreeCell<T>;

  CellPool() : CellPoolBase(sizeof(Cell)) {}
  ~CellPool() override { clear(); }

  Cell* take(bool grow = true) { return Cell::from_link(CellPoolBase::take(grow)); }
  void give_back(Cell* cell) { CellPoolBase::give_back(cell); }
  // Frees every zone, cells still handed out included: their users must be
  // gone.
  using CellPoolBase::clear;

 protected:
  void construct_cells(void* cells, unsigned count) override {
    Cell* first = static_cast<Cell*>(cells);
    unsigned made = 0;
    try {
      for (; made < count; ++made) new (first + made) Cell;
    } catch (...) {
      while (made > 0) first[--made].~Cell();
      throw;
    }
  }
  void destroy_cells(void* cells, unsigned count) override {
    Cell* first = static_cast<Cell*>(cells);
    for (unsigned i = 0; i < count; ++i) first[i].~Cell();
  }
};

}  // namespace nuv::conc
