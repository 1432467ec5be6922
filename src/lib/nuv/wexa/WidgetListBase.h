// A widget holding an ordered list of child widgets and keeping its bundle
// slot 0 in step with the list lazily: additions and removals are marked at
// once and reach the bundle tree at the next `sync` (which the list's layout
// does first). Sizes and iteration already see the list as it will be.
//
//   list.push_back(item);      // counted and visited now
//   list.erase(list.begin());  // no longer counted, still in the tree
//   list.sync();               // the tree follows
//
// GUI thread only.
#pragma once

#include <list>

#include "nuv/mem/SharedPtr.h"
#include "nuv/wexa/WidgetBase.h"

namespace nuv::wexa {

class WidgetListBase : public virtual WidgetBase {
  enum State { State_INSERT = 0, State_ERASE = 1, State_LIVE = 2 };
  struct Entry {
    mem::SharedPtr<WidgetBase> widget;
    int state;
  };
  using Entries = std::list<Entry>;

 public:
  // Visits the entries not marked for removal.
  class iterator {
   public:
    iterator(Entries::iterator pos, Entries::iterator end) : _pos(pos), _end(end) {}
    virtual ~iterator() = default;
    iterator(const iterator&) = default;
    iterator& operator=(const iterator&) = default;

    iterator& operator++();
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    iterator& operator--();
    bool operator==(const iterator& o) const { return _pos == o._pos; }
    bool operator!=(const iterator& o) const { return _pos != o._pos; }
    const mem::SharedPtr<WidgetBase>& get() const { return _pos->widget; }

   private:
    friend class WidgetListBase;
    Entries::iterator _pos;
    Entries::iterator _end;
  };

  WidgetListBase() = default;
  // Every live widget leaves the bundle tree.
  ~WidgetListBase() override;

  iterator begin();
  iterator end() { return iterator(_entries.end(), _entries.end()); }
  int size() const;
  bool is_empty() const { return size() == 0; }

  // Added now; inserted into slot 0 at the next sync.
  void push_back(const mem::SharedPtr<WidgetBase>& widget);
  // An entry never synchronised goes at once; a live one at the next sync.
  void erase(iterator it);
  void erase(iterator first, iterator last);
  void clear() { erase(begin(), end()); }
  void sync();

 private:
  // Answers the entry after the marked one.
  Entries::iterator mark(Entries::iterator pos);

  bool _dirty = false;
  Entries _entries;
};

}  // namespace nuv::wexa
