// A doubly linked ring of pooled cells (CellGeneric), each holding one T
// constructed in place in the cell's payload; a sentinel cell embedded in the
// list closes the ring (an empty list: the sentinel links to itself). Cells
// come from and go back to the process's CellPoolWrapper, so a list that has
// grown once never allocates again while cells are recycled.
//
// Render thread only, like the pool.
//
//   CellList<KeyFrame> frames;
//   frames.emplace(frames.end(), start, t0, end, t1);  // appended
//   frames.erase(frames.begin());
#pragma once

#include <cstddef>
#include <new>
#include <utility>

#include "nuv/dravo/CellGeneric.h"
#include "nuv/dravo/CellPoolWrapper.h"

namespace nuv::dravo {

// A position in a CellList: the cell it stands on.
template <class T, class Cell>
class CellListIteratorBase {
 public:
  CellListIteratorBase() = default;
  explicit CellListIteratorBase(Cell* cell) : _cell(cell) {}

  T& operator*() const { return *std::launder(static_cast<T*>(_cell->use_payload())); }
  T* operator->() const { return &**this; }
  CellListIteratorBase& operator++() {
    _cell = _cell->_next;
    return *this;
  }
  CellListIteratorBase& operator--() {
    _cell = _cell->_prev;
    return *this;
  }
  bool operator==(const CellListIteratorBase& other) const { return _cell == other._cell; }

  Cell* get_cell() const { return _cell; }

 private:
  Cell* _cell = nullptr;
};

template <class T>
class CellList {
 public:
  static_assert(sizeof(T) <= CellGeneric::PAYLOAD_SIZE, "a value must fit a cell's payload");
  static_assert(alignof(T) <= 16, "cell payloads are 16-byte aligned");

  using iterator = CellListIteratorBase<T, CellGeneric>;

  CellList() {
    _sentinel._next = &_sentinel;
    _sentinel._prev = &_sentinel;
  }
  ~CellList() { clear(); }
  CellList(const CellList&) = delete;
  CellList& operator=(const CellList&) = delete;

  iterator begin() { return iterator(_sentinel._next); }
  iterator end() { return iterator(&_sentinel); }
  bool is_empty() const { return _sentinel._next == &_sentinel; }
  std::size_t size() const {
    std::size_t n = 0;
    for (const CellGeneric* c = _sentinel._next; c != &_sentinel; c = c->_next) ++n;
    return n;
  }
  T& front() { return *begin(); }
  T& back() { return *iterator(_sentinel._prev); }

  // Constructs a T from `args` in a pool cell linked before `pos`. Throws
  // std::bad_alloc, or what T's constructor throws, with the list unchanged.
  template <class... Args>
  iterator emplace(iterator pos, Args&&... args) {
    CellPoolWrapper& pool = CellPoolWrapper::use_instance();
    CellGeneric* cell = pool.take();
    try {
      ::new (cell->use_payload()) T(std::forward<Args>(args)...);
    } catch (...) {
      pool.give_back(cell);
      throw;
    }
    CellGeneric* next = pos.get_cell();
    cell->_next = next;
    cell->_prev = next->_prev;
    next->_prev->_next = cell;
    next->_prev = cell;
    return iterator(cell);
  }
  iterator insert(iterator pos, const T& value) { return emplace(pos, value); }

  // Destroys the value, unlinks its cell and gives it back to the pool.
  iterator erase(iterator pos) {
    CellGeneric* cell = pos.get_cell();
    CellGeneric* next = cell->_next;
    (*pos).~T();
    cell->_prev->_next = next;
    next->_prev = cell->_prev;
    CellPoolWrapper::use_instance().give_back(cell);
    return iterator(next);
  }
  iterator erase(iterator first, iterator last) {
    while (first != last) first = erase(first);
    return last;
  }
  void clear() { erase(begin(), end()); }

 private:
  CellGeneric _sentinel;
};

}  // namespace nuv::dravo
