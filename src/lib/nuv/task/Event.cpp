/*
 * Event handles and their shared argument buffer. An EventArgs holds typed entries in one growable
 * byte block, counted by shares so that every copy of a handle reads the same arguments. Copying a
 * handle adds a share and a cell reference, and release drops both; when the cell count reaches
 * zero, the cell's own event goes back to EventProvider. pop reads entries forward from the
 * handle's own read position.
 */
#include "nuv/task/Event.h"

#include <algorithm>
#include <cstring>

#include "nuv/conc/AioAdd.h"
#include "nuv/task/EventProvider.h"
#include "nuv/util/log_fmt.h"

namespace nuv::task {

// The argument buffer: entries of a tag (the EventArgType pointer) and a
// value, between `_begin` and `_end`. Room is kept in front for the routing
// values that posting puts before the arguments. Shared by the handles of
// one event; the last share frees it.
class EventArgs {
 public:
  // Offsets start at 64 and every entry size is a multiple of 8, so each value lies at a multiple
  // of 8 from the block's start.
  static constexpr uint32_t FRONT_ROOM = 64;
  // The tag slot is 8 bytes whatever the pointer size, keeping values on 8-byte offsets.
  static constexpr uint32_t TAG_SIZE = 8;

  EventArgs() = default;
  ~EventArgs() {
    clear();
    ::operator delete(_data);
  }
  EventArgs(const EventArgs&) = delete;
  EventArgs& operator=(const EventArgs&) = delete;

  void add_share() {
    int32_t before, after;
    conc::aio_exec(_shares, conc::AioAdd<int32_t>(1), before, after);
  }
  // True when this was the last share.
  bool release_share() {
    int32_t before, after;
    conc::aio_exec(_shares, conc::AioAdd<int32_t>(-1), before, after);
    return after == 0;
  }

  uint32_t length() const { return _end - _begin; }
  const EventArgType* type_at(uint32_t offset) const {
    const EventArgType* type;
    std::memcpy(&type, _data + _begin + offset, sizeof type);
    return type;
  }
  const void* value_at(uint32_t offset) const { return _data + _begin + offset + TAG_SIZE; }

  void push(const EventArgType& type, const void* value, bool front) {
    // For an int, value_size 4 and size 8 give a 16-byte entry.
    const uint32_t entry = TAG_SIZE + type.size;
    const bool fits = _data && (front ? _begin >= entry : _end + entry <= _capacity);
    if (!fits) rebuild(front ? entry : 0, front ? 0 : entry);
    uint32_t at;
    if (front) {
      _begin -= entry;
      at = _begin;
    } else {
      at = _end;
      _end += entry;
    }
    const EventArgType* tag = &type;
    std::memcpy(_data + at, &tag, sizeof tag);
    unsigned char* target = _data + at + TAG_SIZE;
    // The padding is zeroed, so a raw read past the value sees zeros.
    std::memset(target + type.value_size, 0, type.size - type.value_size);
    if (type.copy) type.copy(target, value);
    else std::memcpy(target, value, type.value_size);
  }

  // Destroys the values; the capacity stays for the next use.
  void clear() {
    for (uint32_t at = _begin; at < _end;) {
      const EventArgType* type;
      std::memcpy(&type, _data + at, sizeof type);
      if (type->destroy) type->destroy(_data + at + TAG_SIZE);
      at += TAG_SIZE + type->size;
    }
    _begin = _end = FRONT_ROOM;
  }

 private:
  // Moves the entries into a larger buffer with `front` more bytes before
  // them and `back` more after them.
  void rebuild(uint32_t front, uint32_t back) {
    // On the first push to an empty buffer, rebuild(0, 16) gives used 0, new_begin 64 and capacity
    // 64+0+16+64 = 144.
    const uint32_t used = _end - _begin;
    const uint32_t new_begin = FRONT_ROOM + front;
    // max(back, used) at least doubles the used room on each growth of the back.
    const uint32_t new_capacity = new_begin + used + std::max(back, used) + FRONT_ROOM;
    auto* data = static_cast<unsigned char*>(::operator new(new_capacity));
    for (uint32_t at = _begin, to = new_begin; at < _end;) {
      const EventArgType* type;
      std::memcpy(&type, _data + at, sizeof type);
      std::memcpy(data + to, &type, sizeof type);
      // Non-plain values are move-constructed into the new block and destroyed in the old one,
      // before that block is freed.
      if (type->relocate) type->relocate(data + to + TAG_SIZE, _data + at + TAG_SIZE);
      else std::memcpy(data + to + TAG_SIZE, _data + at + TAG_SIZE, type->size);
      at += TAG_SIZE + type->size;
      to += TAG_SIZE + type->size;
    }
    ::operator delete(_data);
    _data = data;
    _capacity = new_capacity;
    _begin = new_begin;
    _end = new_begin + used;
  }

  conc::AtomicInt<int32_t> _shares{1};
  unsigned char* _data = nullptr;
  uint32_t _capacity = 0;
  uint32_t _begin = FRONT_ROOM;
  uint32_t _end = FRONT_ROOM;
};

Event::Event(const Event& other)
    : _name(other._name), _cell(other._cell), _ref_count(other._ref_count), _args(other.use_args()) {
  _args->add_share();
  if (_ref_count) {
    int32_t before, after;
    conc::aio_exec(*_ref_count, conc::AioAdd<int32_t>(1), before, after);
  }
}

Event& Event::operator=(const Event& other) {
  if (this == &other) return *this;
  // The copy is taken before release, so the other's cell and buffer stay alive even when this
  // handle held the last reference to them.
  Event copy(other);
  release();
  std::swap(_name, copy._name);
  std::swap(_cell, copy._cell);
  std::swap(_ref_count, copy._ref_count);
  std::swap(_args, copy._args);
  _read_pos = 0;
  return *this;
}

Event::~Event() {
  if (is_base()) {
    // The cell's own event goes with the pool: only its buffer is freed.
    if (_args && _args->release_share()) delete _args;
    return;
  }
  release();
}

bool Event::is_base() const { return _cell && this == &_cell->_val._base; }

EventArgs* Event::use_args() const {
  if (!_args) _args = new EventArgs;
  return _args;
}

void Event::release() {
  if (_ref_count) {
    int32_t before, after;
    conc::aio_exec(*_ref_count, conc::AioAdd<int32_t>(-1), before, after);
    // At exit, with the provider gone, the cell is not returned.
    if (after == 0 && EventProvider::is_alive()) EventProvider::use_instance().give_back(_cell->_val._base);
  }
  if (_args && _args->release_share()) delete _args;
  _name = nullptr;
  _cell = nullptr;
  _ref_count = nullptr;
  _args = nullptr;
  _read_pos = 0;
}

void Event::reset() {
  // The buffer pointer is kept, so the next use of the cell's event reuses its capacity.
  if (_args) _args->clear();
  _name = nullptr;
  _cell = nullptr;
  _ref_count = nullptr;
  _read_pos = 0;
}

void Event::give_back() {
  // The exchange makes only one call release the journey reference; a handle without a cell does
  // nothing.
  if (!_cell || !_cell->_val._in_flight.exchange(false)) return;
  int32_t before, after;
  conc::aio_exec(*_ref_count, conc::AioAdd<int32_t>(-1), before, after);
  if (after == 0 && EventProvider::is_alive()) EventProvider::use_instance().give_back(_cell->_val._base);
}

void Event::push_entry(const EventArgType& type, const void* value, bool front) {
  use_args()->push(type, value, front);
}

const void* Event::read_entry(const EventArgType& expected, void* raw, size_t raw_size) {
  if (!_args || _read_pos >= _args->length()) {
    util::log_fmt(util::LogMgr::Level_ERROR, NUV_LOG_SRC, __LINE__, "Expected %1% got %2%", expected.type,
                  "nothing");
    return nullptr;
  }
  const EventArgType* found = _args->type_at(_read_pos);
  const void* value = _args->value_at(_read_pos);
  // The position moves on even on a mismatch, so later pops still line up with later entries.
  _read_pos += EventArgs::TAG_SIZE + found->size;
  // Popping an int64 from an int entry copies its 4 value bytes and 4 zero padding bytes.
  if (raw) std::memcpy(raw, value, std::min<size_t>(raw_size, found->size));
  if (found->type == expected.type) return value;
  util::log_fmt(util::LogMgr::Level_ERROR, NUV_LOG_SRC, __LINE__, "Expected %1% got %2%", expected.type,
                found->type);
  return nullptr;
}

}  // namespace nuv::task
