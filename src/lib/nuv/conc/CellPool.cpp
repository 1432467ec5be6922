#include "nuv/conc/CellPool.h"

#include <cstdint>

#include "nuv/conc/AioMax.h"
#include "nuv/sys/CritSec.h"

namespace nuv::conc {
namespace {

constexpr std::align_val_t kZoneAlignment{64};

template <class T>
void set_to_zero(AtomicInt<T>& value) {
  T expected = value.read();
  while (!value.cas(expected, T(0))) {
  }
}

// A thread's stripe, from where its stack lies: threads' stacks are
// megabytes apart, so the bits above the frame's offset tell them apart,
// and a multiplicative hash spreads them over the stripes. No thread-local
// storage (whose first use may allocate in a loaded module), no system
// call; two threads that happen to share a stripe only share its line.
unsigned my_stripe(int nbr_stripes) {
  const char marker = 0;
  const auto page = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&marker) >> 20);
  return ((page * 0x9E3779B1u) >> 24) % unsigned(nbr_stripes);
}

}  // namespace

unsigned CellPoolBase::get_nbr_avail() const {
  unsigned sum = 0;
  for (const CountStripe& s : _nbr_avail) sum += s.count.load(std::memory_order_relaxed);
  return sum;
}

// Relaxed: the count orders nothing; the free stack's own swaps hand the
// cells over.
void CellPoolBase::count_avail(unsigned delta) {
  _nbr_avail[my_stripe(NBR_COUNT_STRIPES)].count.fetch_add(delta, std::memory_order_relaxed);
}

unsigned CellPoolBase::get_zone_size(int zone) {
  unsigned size = 64;
  for (int i = 0; i < zone; ++i) size = size * 3u / 2u;
  return size;
}

unsigned CellPoolBase::get_total_size(int nbr_zones) {
  unsigned total = 0;
  for (int i = 0; i < nbr_zones; ++i) total += get_zone_size(i);
  return total;
}

CellPoolBase::CellPoolBase(size_t cell_size) : _cell_size(cell_size) {
  for (auto& zone : _zones) zone.store(nullptr, std::memory_order_relaxed);
}

CellPoolBase::~CellPoolBase() = default;

void CellPoolBase::expand_to(unsigned nbr_cells) {
  unsigned total = 0;
  int zone = 0;
  while (total < nbr_cells && zone < MAX_NBR_ZONES) {
    if (!_zones[zone].load(std::memory_order_acquire)) allocate_zone(zone);
    total += get_zone_size(zone);
    ++zone;
  }
  int previous, now;
  aio_exec(_nbr_zones, AioMax<int>(zone), previous, now);
}

void CellPoolBase::allocate_zone(int zone) {
  sys::CritSec lock(_zone_mutex);
  if (_zones[zone].load(std::memory_order_acquire)) return;
  const unsigned count = get_zone_size(zone);
  void* cells = ::operator new(count * _cell_size, kZoneAlignment);
  try {
    construct_cells(cells, count);
  } catch (...) {
    ::operator delete(cells, kZoneAlignment);
    throw;
  }
  void* expected = nullptr;
  if (!_zones[zone].compare_exchange_strong(expected, cells)) {
    destroy_cells(cells, count);
    ::operator delete(cells, kZoneAlignment);
    return;
  }
  auto* bytes = static_cast<char*>(cells);
  count_avail(count);  // counted first: a count behind the stack could wrap below zero
  for (unsigned i = 0; i < count; ++i) _free_cells.push(reinterpret_cast<LockFreeLink*>(bytes + i * _cell_size));
}

LockFreeLink* CellPoolBase::take(bool grow) {
  for (;;) {
    if (LockFreeLink* cell = _free_cells.pop()) {
      count_avail(static_cast<unsigned>(-1));
      return cell;
    }
    int zones = _nbr_zones.read();
    if (!grow || zones >= MAX_NBR_ZONES) return nullptr;
    expand_to(get_total_size(zones + 1));
  }
}

void CellPoolBase::give_back(LockFreeLink* cell) {
  _free_cells.push(cell);
  count_avail(1);
}

void CellPoolBase::clear() {
  while (_free_cells.pop()) {
  }
  for (int zone = 0; zone < MAX_NBR_ZONES; ++zone) {
    if (void* cells = _zones[zone].exchange(nullptr)) {
      destroy_cells(cells, get_zone_size(zone));
      ::operator delete(cells, kZoneAlignment);
    }
  }
  for (CountStripe& s : _nbr_avail) s.count.store(0, std::memory_order_relaxed);
  set_to_zero(_nbr_zones);
}

}  // namespace nuv::conc
