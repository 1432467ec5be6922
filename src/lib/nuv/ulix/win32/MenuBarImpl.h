// The Windows back end of the menu bar: one native menu bar rebuilt whole
// from the model at every commit, one accelerator table from the enabled
// items' shortcuts, and the GUI run loop's message pre-filter that turns
// shortcut keys into WM_COMMAND. The window back end hands commands (and
// WM_CUT, WM_COPY, WM_PASTE) back through run_command and run_std_command.
// GUI thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <vector>

#include "nuv/task/AcceleratorInterface.h"
#include "nuv/task/Observer.h"
#include "nuv/util/SingletonBase.h"

namespace nuv::task {
class Event;
}

namespace nuv::ulix {

class MenuContainer;
class MenuItem;

class MenuBarImpl : public util::SingletonBase<MenuBarImpl>, public task::AcceleratorInterface {
 public:
  enum EventType { EventType_REBUILD = 0 };

  // Tells whether an item has a standard id (a null item never has).
  class ItemPredicate {
   public:
    explicit ItemPredicate(int std_id) : _std_id(std_id) {}
    virtual ~ItemPredicate() = default;
    bool operator()(const MenuItem* item) const;

   private:
    int _std_id;
  };

  ~MenuBarImpl() override;

  void attach(HWND hwnd);
  void detach(HWND hwnd);
  void rebuild(MenuContainer& root);
  bool translate(MSG& msg) override;
  bool run_command(uint16_t id, bool from_key);
  bool run_std_command(int std_id, bool from_key);
  bool execute(MenuItem& item, bool from_key);
  void remove_from_run_loop();

  HMENU get_hmenu() const { return _hmenu; }
  HACCEL get_haccel() const { return _haccel; }
  HWND get_hwnd() const { return _hwnd; }
  task::Observer& use_observer() { return _observer; }
  int get_rebuild_count() const { return _rebuild_count; }

 private:
  friend class util::SingletonBase<MenuBarImpl>;
  MenuBarImpl();
  void build(MenuContainer& container, HMENU hmenu, uint16_t& next_id, std::vector<ACCEL>& accelerators);
  int process_event(task::Event& event);

  HMENU _hmenu = nullptr;
  HWND _hwnd = nullptr;
  std::map<uint16_t, MenuItem*> _commands;
  HACCEL _haccel = nullptr;
  task::Observer _observer;
  int _rebuild_count = 0;
};

}  // namespace nuv::ulix
