/*
 * Keeps the native menu bar in step with the menu model and runs its commands. rebuild empties the
 * bar, the command map and the accelerator table, then build walks the model depth first: it gives
 * each item the next id, records the id in _commands and collects the shortcuts of enabled items.
 * translate filters every GUI message before dispatch. It turns shortcut keys into commands, and
 * on a keyboard layout change it posts a rebuild event that process_event handles later on the run
 * loop. run_command and run_std_command find an item by its id and pass it to execute, which calls
 * the item's delegates and then forwards the key to the focused view.
 */
#include "nuv/ulix/win32/MenuBarImpl.h"

#include <string>

#include "nuv/task/Event.h"
#include "nuv/task/EventProvider.h"
#include "nuv/task/RunLoopGui.h"
#include "nuv/task/win32/RunLoopGuiImpl.h"
#include "nuv/ulix/MenuBar.h"
#include "nuv/ulix/MenuItem.h"
#include "nuv/ulix/MenuSeparator.h"
#include "nuv/ulix/View.h"
#include "nuv/ulix/win32/ViewImpl.h"

namespace nuv::ulix {

// Matches only a non-null item whose id equals the standard id given at construction.
bool MenuBarImpl::ItemPredicate::operator()(const MenuItem* item) const {
  return item != nullptr && item->get_id() == _std_id;
}

// The bar's handle exists from construction. The observer joins the GUI run loop here, so a
// rebuild event posted by translate reaches process_event.
MenuBarImpl::MenuBarImpl() : _hmenu(CreateMenu()), _observer("nuv.ulix.MenuBarImpl") {
  _observer.set_process_delegate(util::Delegate::bind<&MenuBarImpl::process_event>(this));
  task::RunLoopGui::use_instance().add_observer(_observer);
}

// DestroyMenu also destroys the popup submenus that build created, so no separate cleanup is
// needed for them.
MenuBarImpl::~MenuBarImpl() {
  if (_haccel) DestroyAcceleratorTable(_haccel);
  if (_hmenu) DestroyMenu(_hmenu);
}

// Registering as the run loop's accelerator sends every later message through translate. _hwnd
// becomes the target of TranslateAcceleratorA and DrawMenuBar.
void MenuBarImpl::attach(HWND hwnd) {
  _hwnd = hwnd;
  SetMenu(hwnd, _hmenu);
  task::RunLoopGui::use_instance().get_impl().set_accelerator(this);
}

// The accelerator is cleared whichever window is detached. _hwnd is forgotten only when that
// window is the one it holds.
void MenuBarImpl::detach(HWND hwnd) {
  SetMenu(hwnd, nullptr);
  task::RunLoopGui::use_instance().get_impl().clear_accelerator();
  if (_hwnd == hwnd) _hwnd = nullptr;
}

void MenuBarImpl::remove_from_run_loop() {
  // An observer that is in no loop yields null, and then nothing is removed.
  if (task::RunLoopBase* loop = _observer.get_run_loop()) loop->remove_observer(_observer);
}

void MenuBarImpl::rebuild(MenuContainer& root) {
  // Deleting position 0 until the call fails empties the bar. Deleting a popup item also destroys
  // its submenu.
  while (DeleteMenu(_hmenu, 0, MF_BYPOSITION)) {
  }
  _commands.clear();
  if (_haccel) DestroyAcceleratorTable(_haccel);
  _haccel = nullptr;
  // Ids restart at 0 on every rebuild, so an id taken from an earlier build may now name another
  // item. _commands is refilled to match.
  uint16_t next_id = 0;
  std::vector<ACCEL> accelerators;
  build(root, _hmenu, next_id, accelerators);
  // With no shortcuts the table stays null, and translate then declines every message.
  if (!accelerators.empty()) _haccel = CreateAcceleratorTableA(accelerators.data(), static_cast<int>(accelerators.size()));
  DrawMenuBar(_hwnd);
  ++_rebuild_count;
}

// Numbers parents before their children through the shared next_id. For example, File{Open, Quit},
// Edit gives File 0, Open 1, Quit 2 and Edit 3.
void MenuBarImpl::build(MenuContainer& container, HMENU hmenu, uint16_t& next_id, std::vector<ACCEL>& accelerators) {
  UINT position = 0;
  for (MenuContainer::iterator it = container.begin(); it != container.end(); ++it, ++position) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    if (auto* item = dynamic_cast<MenuItem*>(*it)) {
      std::string label = item->get_title();
      if (item->is_checked()) {
        info.fMask |= MIIM_STATE;
        info.fState |= MFS_CHECKED;
      }
      if (!item->is_enabled()) {
        info.fMask |= MIIM_STATE;
        info.fState |= MFS_DISABLED;
      }
      ACCEL accel{};
      std::string shortcut;
      // The accelerator's command is the item's own id, so the key and a click both arrive as the
      // same WM_COMMAND. The tab puts the shortcut text in the menu's right-hand column.
      if (!item->get_shortcut().is_empty() && item->get_shortcut().get_accelerator(accel, shortcut)) {
        accel.cmd = next_id;
        label += '\t';
        label += shortcut;
        // A disabled item shows its shortcut but answers no key.
        if (item->is_enabled()) accelerators.push_back(accel);
      }
      info.fMask |= MIIM_STRING | MIIM_DATA | MIIM_ID;
      // The label is copied by InsertMenuItemA, which runs while label is still in scope.
      info.dwTypeData = label.data();
      info.wID = next_id;
      info.dwItemData = reinterpret_cast<ULONG_PTR>(item);
      _commands[next_id] = item;
      ++next_id;
      // Only an item with children gets a popup, and its children are numbered right after it.
      if (item->begin() != item->end()) {
        info.hSubMenu = CreatePopupMenu();
        info.fMask |= MIIM_SUBMENU;
        build(*item, info.hSubMenu, next_id, accelerators);
      }
      InsertMenuItemA(hmenu, position, TRUE, &info);
    } else if (dynamic_cast<MenuSeparator*>(*it)) {
      info.fMask = MIIM_FTYPE;
      info.fType = MFT_SEPARATOR;
      InsertMenuItemA(hmenu, position, TRUE, &info);
    }
  }
}

bool MenuBarImpl::translate(MSG& msg) {
  if (!_haccel || !_hwnd) return false;
  // The message still goes on to TranslateAcceleratorA below. The rebuild waits for the run loop
  // to process the observer's events.
  if (msg.message == WM_INPUTLANGCHANGEREQUEST) {
    // The accelerators' keys follow the layout: rebuild after the switch.
    task::Event& event = task::take_event("nuv::ulix::MenuBarImpl::translate");
    event.push(static_cast<int>(EventType_REBUILD));
    _observer.post(event);
  }
  return TranslateAcceleratorA(_hwnd, _haccel, &msg) != 0;
}

int MenuBarImpl::process_event(task::Event& event) {
  // Restores the earlier synchronising flag rather than clearing it, so an enclosing
  // synchronisation keeps its state.
  event.pop<int>();  // a wrong type is logged by the read; the menu is rebuilt all the same
  MenuRoot& root = MenuBar::use_instance().get_root();
  const bool was_synchronising = root.is_synchronising();
  root.set_synchronising(true);
  rebuild(root);
  root.set_synchronising(was_synchronising);
  return 0;
}

bool MenuBarImpl::run_command(uint16_t id, bool from_key) {
  auto it = _commands.find(id);
  // An id unknown since the last rebuild answers false.
  if (it == _commands.end()) return false;
  return execute(*it->second, from_key);
}

bool MenuBarImpl::run_std_command(int std_id, bool from_key) {
  const ItemPredicate has_id(std_id);
  // Scans in id order, so among items sharing a standard id the lowest id runs.
  for (auto& [id, item] : _commands)
    if (has_id(item)) return execute(*item, from_key);
  return false;
}

bool MenuBarImpl::execute(MenuItem& item, bool from_key) {
  bool result = false;
  // The map holds frame handles as well as view handles, so _hwnd, the frame, resolves to its
  // newest view.
  ViewImpl* view_impl = ViewImpl::find_impl(_hwnd);
  const Key& shortcut = item.get_shortcut();
  // A shortcut without standard id belongs to the frame holding the
  // keyboard focus (it may be typing): the command does not run.
  const bool kept_by_focus = !shortcut.is_empty() && from_key && item.get_id() == MenuItem::StdId_NONE &&
                             view_impl && view_impl->get_view().get_keyboard_focus_holder();
  // The result is true whenever the command ran, even if no delegate is set. The standard delegate
  // runs first, and it can stop the action by marking the event handled.
  if (!kept_by_focus) {
    MenuEvent event(&item);
    item.notify_before_action();
    if (item.get_id() != MenuItem::StdId_NONE && item.get_std_delegate().is_set())
      item.get_std_delegate().call(event);
    if (!event.handled && item.get_action().is_set()) item.get_action().call(event);
    item.notify_after_action();
    result = true;
  }
  if (from_key && view_impl) {
    // The accelerator consumed the key message: the view never saw it.
    task::RunLoopGui& loop = task::RunLoopGui::use_instance();
    // The pass is left only if this call began it.
    const bool entered = loop.enter_msg_handler();
    // If the view declines the key, the shortcut's character is sent as text, so a focused field
    // still receives the key that the accelerator consumed.
    if (!view_impl->send_key(shortcut, false)) {
      std::string text;
      if (shortcut.get_character(text)) view_impl->send_text(text);
    }
    if (entered) loop.leave_msg_handler();
  }
  return result;
}

}  // namespace nuv::ulix
