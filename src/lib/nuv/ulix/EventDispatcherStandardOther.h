// The smaller parts of the standard dispatcher: the loss of user input
// (kind 10), conduct changes (11), custom events (12) and data (13).
#pragma once

#include <map>
#include <typeinfo>

#include "nuv/ulix/Event.h"
#include "nuv/ulix/EventDispatcher.h"
#include "nuv/ulix/EventTypeCounter.h"

namespace nuv::ulix {

template <class T>
class EventDispatcherStandardUserInput : public EventDispatcher {
 public:
  typedef void (T::*Handler)(Event& event);
  explicit EventDispatcherStandardUserInput(T& owner) : _owner(owner) {}
  void set_handler(Handler h) { _handler = h; }
  void declare_event_types(EventTypeCounter& counter) override {
    if (_handler) counter.add_user_input();
  }
  // The handler runs in every pass.
  void dispatch(Event& event) override {
    if (event.get_type() == Event::Type_USER_INPUT_LOST && _handler) (_owner.*_handler)(event);
  }

 private:
  T& _owner;
  Handler _handler = nullptr;
};

// Handlers for passes 1 and 2 under a key.
template <class T, class K>
class EventDispatcherStandardKeyed : public EventDispatcher {
 public:
  typedef void (T::*Handler)(Event& event);
  explicit EventDispatcherStandardKeyed(T& owner) : _owner(owner) {}
  // Passes other than 1 and 2 are ignored; pass p is stored in slot p-1. Setting a null handler
  // still creates the map entry, which declare and find then treat as absent.
  void set_handler(const K& key, int pass, Handler h) {
    if (pass == 1 || pass == 2) _map[key][pass - 1] = h;
  }

 protected:
  // Makes one add call for each key and pass that has a handler, so two keys with pass-1 handlers
  // add pass 1 twice.
  void declare(EventTypeCounter& counter, void (EventTypeCounter::*add)(int)) {
    for (auto& entry : _map)
      for (int pass = 1; pass <= 2; ++pass)
        if (entry.second[pass - 1]) (counter.*add)(pass);
  }
  // Yields null for a bad pass or an unknown key; the const lookup never inserts.
  Handler find(const K& key, int pass) const {
    if (pass != 1 && pass != 2) return nullptr;
    auto it = _map.find(key);
    return it == _map.end() ? nullptr : it->second[pass - 1];
  }
  void call(Handler h, Event& event) {
    if (h) (_owner.*h)(event);
  }

 private:
  // Gives each map value two null handlers by default.
  struct Pair {
    Handler _h[2] = {nullptr, nullptr};
    Handler& operator[](int i) { return _h[i]; }
    Handler operator[](int i) const { return _h[i]; }
  };
  T& _owner;
  std::map<K, Pair> _map;
};

template <class T>
class EventDispatcherStandardConduct : public EventDispatcherStandardKeyed<T, const void*> {
 public:
  // Keys the fallback entry.
  class ConductNone {};
  // The identity of a class that is used nowhere else, so this key cannot match a conduct named in
  // an event.
  static const void* get_none() { return &typeid(ConductNone); }

  explicit EventDispatcherStandardConduct(T& owner) : EventDispatcherStandardKeyed<T, const void*>(owner) {}
  void declare_event_types(EventTypeCounter& counter) override { this->declare(counter, &EventTypeCounter::add_conduct); }
  // Looks up the event's exact conduct first, then the fallback entry in the same pass.
  void dispatch(Event& event) override {
    if (event.get_type() != Event::Type_CONDUCT_CHANGED) return;
    auto h = this->find(event.use_conduct_change().get_conduct(), event.get_pass());
    if (!h) h = this->find(get_none(), event.get_pass());
    this->call(h, event);
  }
};

template <class T>
class EventDispatcherStandardCustom : public EventDispatcherStandardKeyed<T, int> {
 public:
  explicit EventDispatcherStandardCustom(T& owner) : EventDispatcherStandardKeyed<T, int>(owner) {}
  void declare_event_types(EventTypeCounter& counter) override { this->declare(counter, &EventTypeCounter::add_custom); }
  void dispatch(Event& event) override {
    if (event.get_type() != Event::Type_CUSTOM) return;
    // Custom events are matched by id alone and have no fallback.
    this->call(this->find(event.use_custom().get_id(), event.get_pass()), event);
  }
};

template <class T>
class EventDispatcherStandardData : public EventDispatcherStandardKeyed<T, int> {
 public:
  explicit EventDispatcherStandardData(T& owner) : EventDispatcherStandardKeyed<T, int>(owner) {}
  // Hides the keyed form, so every data handler lands under key 0, the only key that dispatch
  // looks up.
  void set_handler(int pass, typename EventDispatcherStandardKeyed<T, int>::Handler h) {
    EventDispatcherStandardKeyed<T, int>::set_handler(0, pass, h);
  }
  void declare_event_types(EventTypeCounter& counter) override { this->declare(counter, &EventTypeCounter::add_data); }
  void dispatch(Event& event) override {
    if (event.get_type() != Event::Type_DATA) return;
    this->call(this->find(0, event.get_pass()), event);
  }
};

}  // namespace nuv::ulix
