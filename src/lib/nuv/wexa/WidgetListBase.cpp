/*
 * Tags each entry of a std::list as INSERT, LIVE or ERASE. push_back and erase only tag or drop
 * entries and request layout; sync later applies the tags to bundle slot 0. Iteration and size
 * skip ERASE entries. An INSERT entry that is erased is dropped without touching the tree.
 */
#include "nuv/wexa/WidgetListBase.h"

#include "nuv/util/LogMgr.h"

namespace nuv::wexa {

WidgetListBase::iterator& WidgetListBase::iterator::operator++() {
  // Stops at _end, so stepping past the last visible entry gives end().
  do ++_pos;
  while (_pos != _end && _pos->state == State_ERASE);
  return *this;
}

WidgetListBase::iterator& WidgetListBase::iterator::operator--() {
  // Precondition: a visible entry lies before the position, since the loop checks no lower bound.
  do --_pos;
  while (_pos->state == State_ERASE);
  return *this;
}

WidgetListBase::~WidgetListBase() {
  try {
    // clear tags every live entry and drops pending ones. sync then takes the tagged widgets out
    // of the tree.
    clear();
    sync();
  } catch (...) {
    util::LogMgr::print(util::LogMgr::Level_ERROR, "WidgetListBase: widgets left in the tree",
                        "WidgetListBase, " __DATE__, "", __LINE__);
  }
}

WidgetListBase::iterator WidgetListBase::begin() {
  auto pos = _entries.begin();
  while (pos != _entries.end() && pos->state == State_ERASE) ++pos;
  return iterator(pos, _entries.end());
}

int WidgetListBase::size() const {
  int n = 0;
  for (const Entry& e : _entries)
    if (e.state != State_ERASE) ++n;
  return n;
}

void WidgetListBase::push_back(const mem::SharedPtr<WidgetBase>& widget) {
  _entries.push_back(Entry{widget, State_INSERT});
  _dirty = true;
  invalidate_layout();
}

WidgetListBase::Entries::iterator WidgetListBase::mark(Entries::iterator pos) {
  // An entry never synced is not in the tree, so it just leaves the list.
  if (pos->state == State_INSERT) return _entries.erase(pos);
  pos->state = State_ERASE;
  return ++pos;
}

void WidgetListBase::erase(iterator it) {
  // erase(end()) does nothing.
  if (it._pos == _entries.end()) return;
  mark(it._pos);
  _dirty = true;
  invalidate_layout();
}

void WidgetListBase::erase(iterator first, iterator last) {
  // mark returns the following entry, so dropping an entry never leaves pos dangling.
  for (auto pos = first._pos; pos != last._pos && pos != _entries.end();) pos = mark(pos);
  _dirty = true;
  invalidate_layout();
}

void WidgetListBase::sync() {
  // Nothing marked since the last sync: the tree already matches the list.
  if (!_dirty) return;
  for (auto pos = _entries.begin(); pos != _entries.end();) {
    if (pos->state == State_INSERT) {
      const mem::SharedPtr<WidgetBase> held = pos->widget;
      insert(*held, 0);
      pos->state = State_LIVE;
      ++pos;
    } else if (pos->state == State_ERASE) {
      const mem::SharedPtr<WidgetBase> held = pos->widget;
      Bundle::erase(*held);
      // ERASE entries leave the list only here, after their widget has left the tree.
      pos = _entries.erase(pos);
    } else {
      ++pos;
    }
  }
  _dirty = false;
}

}  // namespace nuv::wexa
