// A task event: the message that crosses threads in the installer (a request
// posted to a run loop's observer, a timer firing, a stop order, a reply sent
// to a port). It carries a name for diagnostics and an ordered list of typed
// arguments, read back in the order they were pushed; a read of another type
// logs "Expected %1% got %2%" and goes on.
//
// Events live in pool cells (EventProvider). An `Event` is a handle; the
// cell's own instance is the one `take_event` answers. References to a cell:
// one for its journey (taken -> posted -> handled; released by `give_back`
// once the receiver is done with it, or by the post that drops it), and one
// per handle copy. The cell returns to the pool when the last reference
// goes, so it never does while it is queued or still read.
//
//   nuv::task::Event& event = nuv::task::take_event("Engine::create_button");
//   event.push(OP_CREATE_BUTTON);
//   event.push(std::string("skin/ok"));
//   observer.post(event);
//   // on the loop's thread, in the observer's process handler:
//   int op = event.pop<int>();
//   std::string path = event.pop<std::string>();
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "nuv/conc/AtomicInt.h"
#include "nuv/conc/LockFreeCell.h"

// The name an event takes from the member function that makes it: the
// compiler's decorated name where it has one.
#if defined(_MSC_VER)
#define NUV_TASK_EVENT_NAME __FUNCDNAME__
#else
#define NUV_TASK_EVENT_NAME __PRETTY_FUNCTION__
#endif

namespace nuv::task {

// How values of one argument type are stored: a pointer-sized tag (this
// record) followed by the value constructed in place, padded to 8 bytes.
struct EventArgType {
  const std::type_info& type;
  uint32_t value_size;  // sizeof the type
  uint32_t size;        // the bytes it takes, a multiple of 8
  void (*copy)(void* target, const void* source);  // null: the bytes are copied
  void (*relocate)(void* target, void* source);     // null: the bytes are copied
  void (*destroy)(void* value);                     // null: nothing to destroy
};

template <class T>
struct EventArgTypeOf {
  static_assert(alignof(T) <= 8, "event arguments are aligned on 8 bytes");
  static constexpr bool is_plain = std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>;
  static void copy(void* target, const void* source) { new (target) T(*static_cast<const T*>(source)); }
  static void relocate(void* target, void* source) {
    new (target) T(std::move(*static_cast<T*>(source)));
    static_cast<T*>(source)->~T();
  }
  static void destroy(void* value) { static_cast<T*>(value)->~T(); }
  static inline const EventArgType record{typeid(T), static_cast<uint32_t>(sizeof(T)),
                                          static_cast<uint32_t>((sizeof(T) + 7) & ~size_t(7)),
                                          is_plain ? nullptr : &copy, is_plain ? nullptr : &relocate,
                                          is_plain ? nullptr : &destroy};
};

class EventArgs;
struct EventSlot;
using EventCell = conc::LockFreeCell<EventSlot>;

class Event {
 public:
  // An empty handle: no cell, no arguments.
  Event() = default;
  // Shares the other's cell and arguments; reads from the first argument.
  Event(const Event& other);
  // Lets go of what this handle held, then shares the other's cell and
  // arguments, reading from the first argument.
  Event& operator=(const Event& other);
  virtual ~Event();

  // The receiver is done with the event: releases its journey reference
  // (once; later calls do nothing). The cell returns to the pool when no
  // handle copy holds it.
  void give_back();

  const char* get_name() const { return _name; }
  bool has_cell() const { return _cell != nullptr; }

  template <class T>
  void push(const T& value) {
    push_entry(EventArgTypeOf<T>::record, &value, false);
  }
  // In front of all arguments; for the run loop's routing values.
  template <class T>
  void push_front(const T& value) {
    push_entry(EventArgTypeOf<T>::record, &value, true);
  }
  template <class T>
  T pop() {
    using Type = EventArgTypeOf<T>;
    if constexpr (Type::is_plain) {
      T value{};
      read_entry(Type::record, &value, sizeof(T));
      return value;
    } else {
      const void* found = read_entry(Type::record, nullptr, 0);
      return found ? T(*static_cast<const T*>(found)) : T();
    }
  }

 private:
  friend class EventProvider;
  friend class RunLoopBase;
  friend class Port;

  bool is_base() const;
  EventArgs* use_args() const;
  void release();
  // Empties the cell's own event for its next use (the buffer keeps its
  // capacity).
  void reset();
  void push_entry(const EventArgType& type, const void* value, bool front);
  // The next entry's value when it has the expected type, else null (the
  // mismatch logged); for plain types the bytes are copied into `raw` in
  // either case, as far as the entry holds them.
  const void* read_entry(const EventArgType& expected, void* raw, size_t raw_size);

  const char* _name = nullptr;
  EventCell* _cell = nullptr;
  conc::AtomicInt<int32_t>* _ref_count = nullptr;
  // Made on first need, before it is shared, so that every handle of one
  // event sees the same arguments.
  mutable EventArgs* _args = nullptr;
  uint32_t _read_pos = 0;
};

// The value of an event pool cell: its own event, the shared reference
// count, whether the journey reference is still held and whether the cell is
// in a queue (a second post of a queued event is refused).
struct EventSlot {
  EventSlot() {}
  Event _base;
  conc::AtomicInt<int32_t> _ref_count;
  std::atomic<bool> _in_flight{false};
  std::atomic<bool> _queued{false};  // linked in a run loop's or a port's queue
};

}  // namespace nuv::task
