// A fixed ring of `size` slots with atomic read and write indexes, for one
// producer and one consumer at a time. One slot always stays empty, so the
// ring holds at most size - 1 values: empty when read == write, full when
// (write + 1) % size == read. The producer fills the slot at the write
// pointer and then advances; the consumer reads and then advances.
//
//   nuv::mem::LockFreeRingFifo<Line> ring(64);
//   int room;
//   if (Line* slot = ring.get_write_ptr(room); room > 0) { *slot = line; ring.advance_write(1); }
#pragma once

#include <cstdint>

#include "nuv/conc/AioAddMod.h"
#include "nuv/conc/AtomicInt.h"

namespace nuv::mem {

template <class T>
class LockFreeRingFifo {
 public:
  explicit LockFreeRingFifo(int size) : _buffer(new T[size]), _size(size) {}
  virtual ~LockFreeRingFifo() { delete[] _buffer; }
  LockFreeRingFifo(const LockFreeRingFifo&) = delete;
  LockFreeRingFifo& operator=(const LockFreeRingFifo&) = delete;

  int get_size() const { return _size; }
  int get_nbr_free_cells() const { return (_read_index.read() + _size - _write_index.read() - 1) % _size; }
  int get_nbr_filled_cells() const { return (_write_index.read() + _size - _read_index.read()) % _size; }
  bool is_full() const { return (_write_index.read() + 1) % _size == _read_index.read(); }
  bool is_empty() const { return _write_index.read() == _read_index.read(); }

  // The slot at the write index; `count` receives the free slots that follow
  // contiguously from it.
  T* get_write_ptr(int& count) {
    int write = _write_index.read();
    int read = _read_index.read();
    int free = (read + _size - write - 1) % _size;
    count = write >= read && free > _size - write ? _size - write : free;
    return &_buffer[write];
  }

  // The slot at the read index; `count` receives the filled slots that
  // follow contiguously from it.
  T* get_read_ptr(int& count) {
    int write = _write_index.read();
    int read = _read_index.read();
    count = write >= read ? write - read : _size - read;
    return &_buffer[read];
  }

  bool advance_write(int count) { return advance(_write_index, count, get_nbr_free_cells()); }
  bool advance_read(int count) { return advance(_read_index, count, get_nbr_filled_cells()); }

 private:
  bool advance(conc::AtomicInt<int32_t>& index, int count, int available) {
    if (count < 0 || count > available) return false;
    int32_t previous, next;
    conc::aio_exec(index, conc::AioAddMod<int32_t>(count, _size), previous, next);
    return true;
  }

  T* _buffer;
  conc::AtomicInt<int32_t> _read_index{0};
  conc::AtomicInt<int32_t> _write_index{0};
  int _size;
};

}  // namespace nuv::mem
