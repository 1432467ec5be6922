/*
 * Holds a container's children as entries that pair a shared node pointer with a state: added,
 * kept or removed. Removal only marks an entry, and iteration skips removed entries unless the
 * container shows them, so the back end can still see removals until clear_dirty erases them.
 * Lookups walk the visible entries. Searches by name or id go two levels deep: this container's
 * children, then each child container's children.
 */
#include "nuv/ulix/MenuContainer.h"

#include "nuv/ulix/MenuItem.h"
#include "nuv/ulix/MenuSeparator.h"
#include "nuv/util/log_fmt.h"

namespace nuv::ulix {

MenuContainer::iterator::iterator(const MenuContainer* container, EntryList::iterator at)
    : _container(container), _at(at) {
  skip_removed();
}

void MenuContainer::iterator::skip_removed() {
  // Without a container, or when the container shows removed entries, nothing is skipped.
  if (!_container || _container->shows_removed()) return;
  while (_at != _container->_children.end() && _at->state == State_REMOVED) ++_at;
}

MenuContainer::iterator& MenuContainer::iterator::operator++() {
  ++_at;
  skip_removed();
  return *this;
}

MenuContainer::~MenuContainer() {
  // Children outlive nothing of ours: they only point back at us.
  for (Entry& entry : _children)
    if (entry.node) entry.node->set_parent(nullptr);
}

MenuContainer::iterator MenuContainer::begin() { return iterator(this, _children.begin()); }
MenuContainer::iterator MenuContainer::end() { return iterator(this, _children.end()); }

// Counts by walking the entries, so it costs a pass and leaves out removed entries.
size_t MenuContainer::size() {
  size_t count = 0;
  for (iterator it = begin(); it != end(); ++it) ++count;
  return count;
}

MenuContainer::iterator MenuContainer::find_node(const MenuBase* node) {
  for (iterator it = begin(); it != end(); ++it)
    if (*it == node) return it;
  return end();
}

MenuBase* MenuContainer::find_child(const std::string& name) {
  for (iterator it = begin(); it != end(); ++it)
    if (it->get_name() == name) return *it;
  return nullptr;
}

MenuBase* MenuContainer::find_by_name(const std::string& name) {
  if (MenuBase* found = find_child(name)) return found;
  for (iterator it = begin(); it != end(); ++it) {
    if (auto* container = dynamic_cast<MenuContainer*>(*it)) {
      if (MenuBase* found = container->find_child(name)) return found;
    }
  }
  return nullptr;
}

MenuItem* MenuContainer::find_item_child(const std::string& name) {
  return dynamic_cast<MenuItem*>(find_child(name));
}

MenuItem* MenuContainer::find_item_by_name(const std::string& name) {
  return dynamic_cast<MenuItem*>(find_by_name(name));
}

MenuItem* MenuContainer::find_item_child_by_id(int std_id) {
  for (iterator it = begin(); it != end(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (item && item->get_id() == std_id) return item;
  }
  return nullptr;
}

MenuItem* MenuContainer::find_item(int std_id) {
  if (MenuItem* found = find_item_child_by_id(std_id)) return found;
  for (iterator it = begin(); it != end(); ++it) {
    if (auto* container = dynamic_cast<MenuContainer*>(*it)) {
      if (MenuItem* found = container->find_item_child_by_id(std_id)) return found;
    }
  }
  return nullptr;
}

void MenuContainer::bind(const util::Delegate& action, const std::string& name, bool on) {
  MenuItem* item = find_item_by_name(name);
  // A name not found within two levels is logged and the call does nothing.
  if (!item) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, on ? "Cannot bind menu with id %1%" : "Cannot unbind menu with id %1%",
                  name.c_str());
    return;
  }
  if (on) item->set_action(action);
  else item->clear_action();
}

void MenuContainer::enable(const std::string& name, bool on) {
  MenuItem* item = find_item_by_name(name);
  if (!item) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  on ? "Cannot enable menu with id %1%" : "Cannot disable menu with id %1%", name.c_str());
    return;
  }
  item->set_enabled(on);
}

void MenuContainer::enable_all(bool on) {
  for (iterator it = begin(); it != end(); ++it) {
    // Separators are skipped; each item is set, then asked to set its own children.
    if (auto* item = dynamic_cast<MenuItem*>(*it)) {
      item->set_enabled(on);
      item->enable_all(on);
    }
  }
}

void MenuContainer::clear() {
  // Entries are only marked; the nodes stay until clear_dirty and remain visible to a container
  // that shows removed ones.
  for (Entry& entry : _children) entry.state = State_REMOVED;
}

MenuItem* MenuContainer::insert_item(iterator position) {
  auto* item = new MenuItem;
  item->set_parent(this);
  // New entries are marked added and the container is marked dirty.
  _children.insert(position.get_position(), Entry{mem::SharedPtr<MenuBase>(item), State_ADDED});
  set_dirty();
  return item;
}

void MenuContainer::insert_separator(iterator position) {
  auto* separator = new MenuSeparator;
  separator->set_parent(this);
  _children.insert(position.get_position(), Entry{mem::SharedPtr<MenuBase>(separator), State_ADDED});
  set_dirty();
}

MenuItem* MenuContainer::insert_item_after_separator(iterator position) {
  // Both go in before position, separator first, so the item follows the separator.
  insert_separator(position);
  MenuItem* item = insert_item(position);
  item->set_after_separator(true);
  return item;
}

void MenuContainer::clear_dirty() {
  // Removed entries are erased and detached from this container; every other entry, added or kept,
  // becomes kept.
  for (auto it = _children.begin(); it != _children.end();) {
    if (it->state == State_REMOVED) {
      if (it->node) it->node->set_parent(nullptr);
      it = _children.erase(it);
    } else {
      it->state = State_KEPT;
      ++it;
    }
  }
  // Only this container's own entries are settled here; then its own dirty flag is cleared.
  MenuBase::clear_dirty();
}

}  // namespace nuv::ulix
