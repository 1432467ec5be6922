// The smaller parts of an event record: its time, a focus request, a posted
// custom payload and a conduct change.
#pragma once

#include <cstddef>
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
// the object they hold.
class Custom {
 public:
  typedef void (*DestroyFnc)(void* payload);

  Custom() = default;
  Custom(const Custom&) = default;
  Custom& operator=(const Custom&) = default;
  virtual ~Custom() = default;

  int get_id() const { return _id; }
  void set_id(int id) { _id = id; }
  std::vector<unsigned char>& use_payload() { return _payload; }
  void set_destroy_fnc(DestroyFnc fnc) { _destroy_fnc = fnc; }
  void clear();

 private:
  int _id = 0;
  std::vector<unsigned char> _payload;
  DestroyFnc _destroy_fnc = nullptr;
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
