// The application menu as a model: nodes (items, separators) under
// containers, the root of the menu bar at the top. Program code builds and
// names the nodes, binds delegates and commits with MenuBar::update; the
// back end rebuilds the native menu and accelerators from it.
#pragma once

#include <string>

namespace nuv::ulix {

class MenuContainer;

class MenuBase {
 public:
  MenuBase() = default;
  MenuBase(const MenuBase&) = delete;
  MenuBase& operator=(const MenuBase&) = delete;
  virtual ~MenuBase() = default;
  // Forwarded up to the root.
  virtual bool is_synchronising() const;
  virtual void notify_before_action();
  virtual void notify_after_action();
  virtual void clear_dirty() { _dirty = false; }

  MenuContainer* get_parent() const { return _parent; }
  void set_parent(MenuContainer* parent) { _parent = parent; }
  bool is_dirty() const { return _dirty; }
  void set_dirty() { _dirty = true; }
  const std::string& get_name() const { return _name; }
  void set_name(const std::string& name) { _name = name; }

 private:
  MenuContainer* _parent = nullptr;
  bool _dirty = false;
  std::string _name;
};

}  // namespace nuv::ulix
