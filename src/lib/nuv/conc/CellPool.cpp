#include "nuv/conc/CellPool.h"

#include "nuv/conc/AioAdd.h"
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

}  // namespace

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
  for (unsigned i = 0; i < count; ++i) {
    _free_cells.push(reinterpret_cast<LockFreeLink*>(bytes + i * _cell_size));
    unsigned previous, now;
    aio_exec(_nbr_avail, AioAdd<unsigned>(1), previous, now);
  }
}

LockFreeLink* CellPoolBase::take(bool grow) {
  for (;;) {
    if (LockFreeLink* cell = _free_cells.pop()) {
      unsigned previous, now;
      aio_exec(_nbr_avail, AioAdd<unsigned>(static_cast<unsigned>(-1)), previous, now);
      return cell;
    }
    int zones = _nbr_zones.read();
    if (!grow || zones >= MAX_NBR_ZONES) return nullptr;
    expand_to(get_total_size(zones + 1));
  }
}

void CellPoolBase::give_back(LockFreeLink* cell) {
  _free_cells.push(cell);
  unsigned previous, now;
  aio_exec(_nbr_avail, AioAdd<unsigned>(1), previous, now);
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
  set_to_zero(_nbr_avail);
  set_to_zero(_nbr_zones);
}

}  // namespace nuv::conc
