/*
 * Recycles key-frame cells through an intrusive free list linked by _next. take pops the list's
 * head or constructs a new cell in memory from the cell pool, recording it in _constructed.
 * give_back pushes a cell onto the list. Destruction runs the destructor of every recorded cell.
 */
#include "nuv/dravo/CellPoolWrapper.h"

#include <new>

namespace nuv::dravo {

CellPoolWrapper::CellPoolWrapper() : _pool(_mgr) {}

CellPoolWrapper::~CellPoolWrapper() {
  for (CellGeneric* cell : _constructed) cell->~CellGeneric();
}

CellGeneric* CellPoolWrapper::take() {
  if (_free != nullptr) {
    CellGeneric* cell = _free;
    _free = cell->_next;
    --_nbr_free;
    cell->_next = nullptr;
    cell->_prev = nullptr;
    return cell;
  }
  _constructed.reserve(_constructed.size() + 1);  // nothing half-done on throw
  CellGeneric* cell = new (_pool.allocate_cell()) CellGeneric();
  _constructed.push_back(cell);
  return cell;
}

void CellPoolWrapper::give_back(CellGeneric* cell) {
  if (cell == nullptr) return;
  cell->_prev = nullptr;
  cell->_next = _free;
  _free = cell;
  ++_nbr_free;
}

}  // namespace nuv::dravo
