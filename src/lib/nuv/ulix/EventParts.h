// The smaller parts of an event record: its time, a focus request, a posted
// custom payload and a conduct change.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace nuv::ulix {

class Frame;

// Times of an event, in seconds of the process clock.
class Timer {
 public:
  virtual ~Timer() = default;
  double get_now() const { return _now; }
  double get_time() const { return _time; }
  void set(double now) { _now = now; _time = now; }
  void set_time(double time) { _time = time; }

 private:
  double _now = 0;
  double _time = 0;  // the firing time of the timer being served, else _now
};

class KeyboardCatchFocus {
 public:
  virtual ~KeyboardCatchFocus() = default;
  int get_state() const { return _state; }
  Frame* get_target() const { return _target; }
  void set(int state, Frame* target) { _state = state; _target = target; }
  void clear() { set(0, nullptr); }

 private:
  int _state = 0;  // 1 while a focus request is delivered
  Frame* _target = nullptr;
};

// A posted payload: the bytes of an object and the function that destroys
// the object they hold. The payload has one owner however often the part is
// copied: copies share it, and the last of them to be cleared or destroyed
// destroys it, once.
//
//   Custom c;
//   c.set_id(7);
//   new (c.set_payload(sizeof(Thing), &destroy_thing)) Thing(...);
//   Custom copy = c;   // the same Thing
//   c.clear();         // copy still holds it; destroyed when copy goes
class Custom {
 public:
  typedef void (*DestroyFnc)(void* payload);

  Custom() = default;
  Custom(const Custom&) = default;
  Custom& operator=(const Custom&) = default;
  virtual ~Custom() = default;

  int get_id() const { return _id; }
  void set_id(int id) { _id = id; }
  // A fresh zeroed buffer of `size` bytes for the payload, which `fnc`
  // destroys; a payload held before is let go as by clear.
  void* set_payload(size_t size, DestroyFnc fnc);
  // The payload's bytes (null without one) and their count.
  void* get_payload() const { return _payload ? _payload->bytes.data() : nullptr; }
  size_t get_payload_size() const { return _payload ? _payload->bytes.size() : 0; }
  void clear();

 private:
  struct Payload {
    Payload(size_t size, DestroyFnc fnc) : bytes(size), destroy(fnc) {}
    ~Payload() {
      if (destroy && !bytes.empty()) destroy(bytes.data());
    }
    Payload(const Payload&) = delete;
    Payload& operator=(const Payload&) = delete;

    std::vector<unsigned char> bytes;
    DestroyFnc destroy;
  };

  int _id = 0;
  std::shared_ptr<Payload> _payload;
};

class ConductChange {
 public:
  virtual ~ConductChange() = default;
  // A conduct is named by the address of its class identity.
  const void* get_conduct() const { return _conduct; }
  void set_conduct(const void* conduct) { _conduct = conduct; }
  void clear() { _conduct = nullptr; }

 private:
  const void* _conduct = nullptr;
};

}  // namespace nuv::ulix
