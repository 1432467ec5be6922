// A menu node holding children in menu order. Each entry carries its state
// since the last commit (kept, added, removed); iterators, finders and
// counts skip removed entries, except while the root is synchronising.
#pragma once

#include <list>
#include <string>

#include "nuv/mem/SharedPtr.h"
#include "nuv/ulix/MenuBase.h"
#include "nuv/util/Delegate.h"

namespace nuv::ulix {

class MenuItem;

class MenuContainer : public MenuBase {
 public:
  enum State { State_KEPT = 0, State_ADDED = 1, State_REMOVED = 2 };

  struct Entry {
    mem::SharedPtr<MenuBase> node;
    int state = State_ADDED;
  };
  typedef std::list<Entry> EntryList;

  class iterator {
   public:
    iterator() = default;
    iterator(const MenuContainer* container, EntryList::iterator at);
    virtual ~iterator() = default;
    MenuBase* operator*() const { return _at->node.get(); }
    MenuBase* operator->() const { return _at->node.get(); }
    int get_state() const { return _at->state; }
    iterator& operator++();
    bool operator==(const iterator& other) const { return _at == other._at; }
    bool operator!=(const iterator& other) const { return _at != other._at; }
    EntryList::iterator get_position() const { return _at; }

   private:
    void skip_removed();
    const MenuContainer* _container = nullptr;
    EntryList::iterator _at;
  };

  ~MenuContainer() override;

  iterator begin();
  iterator end();
  size_t size();
  bool is_empty() { return size() == 0; }

  iterator find_node(const MenuBase* node);
  MenuBase* find_child(const std::string& name);
  // Here, then in each child container: two levels deep.
  MenuBase* find_by_name(const std::string& name);
  MenuItem* find_item_child(const std::string& name);
  MenuItem* find_item_by_name(const std::string& name);
  MenuItem* find_item_child_by_id(int std_id);
  // By standard id, here, then in each child container: two levels deep.
  MenuItem* find_item(int std_id);

  // Sets (on) or clears (off) the action of the item of that name; an
  // unknown name is logged.
  void bind(const util::Delegate& action, const std::string& name, bool on);
  void enable(const std::string& name, bool on);
  // Every item of the subtree, depth first.
  void enable_all(bool on);
  // Marks every entry removed.
  void clear();

  // New nodes before the iterator's entry (end(): appended), owned here.
  MenuItem* insert_item(iterator position);
  void insert_separator(iterator position);
  MenuItem* insert_item_after_separator(iterator position);

  // Unlinks removed entries, keeps the others; the children's own flags stay.
  void clear_dirty() override;

 private:
  bool shows_removed() const { return is_synchronising(); }

  EntryList _children;
};

}  // namespace nuv::ulix
