// The menu model and its native menu bar: command ids, labels with
// shortcuts, accelerators as Windows translates them, delegates and notices,
// lookups, the rebuild after a layout switch, and the standard-id link.
#include <windows.h>

#include <functional>

#include "app_test_util.h"
#include "nuv/task/Event.h"
#include "nuv/task/EventProvider.h"
#include "nuv/task/Observer.h"
#include "nuv/ulix/Key.h"
#include "nuv/ulix/MenuBar.h"
#include "nuv/ulix/MenuItem.h"
#include "nuv/ulix/MenuStdIdLink.h"
#include "nuv/ulix/win32/MenuBarImpl.h"
#include "nuv/util/Delegate.h"
#include "win32/user_input.h"
#include "win32_testing.h"
#include "win32_testing_desktop.h"
#include "win32_testing_keyboard.h"

namespace {

using nuv::ulix::Key;
using nuv::ulix::MenuBar;
using nuv::ulix::MenuBarImpl;
using nuv::ulix::MenuEvent;
using nuv::ulix::MenuItem;
using nuv::util::Delegate;

// The letter becomes an index from 'A' ('S' is Key(18)) combined with the Ctrl modifier; only
// upper-case letters map correctly.
Key ctrl_letter(char c) { return Key(Key(c - 'A'), Key::_ctrl); }

// What the delegates saw, in order.
struct Journal {
  std::vector<std::string> lines;
  bool std_handles = false;
  void before() { lines.push_back("before"); }
  void after() { lines.push_back("after"); }
  // Setting handled from std_handles decides whether the item's regular action still runs after
  // the standard delegate.
  void std_action(MenuEvent& e) {
    lines.push_back("std " + e.item->get_title());
    e.handled = std_handles;
  }
  void action(MenuEvent& e) { lines.push_back("action " + e.item->get_title()); }
};

// A window that hands menu commands to the menu bar, as the window back end does.
LRESULT CALLBACK command_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // lparam 0 marks a menu or accelerator command rather than a control notification; a high word
  // of 1 means it came from an accelerator, and returning 1 reports it handled.
  if (message == WM_COMMAND && lparam == 0) {
    if (MenuBarImpl::use_instance().run_command(LOWORD(wparam), HIWORD(wparam) == 1)) return 1;
  }
  // WM_COPY is routed to whichever item holds the standard Copy id; when none does, the message
  // falls through to DefWindowProcW, which returns 0.
  if (message == WM_COPY && MenuBarImpl::use_instance().run_std_command(MenuItem::StdId_COPY, true)) return 1;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

class Menus : public ::testing::Test {
 public:
  void stop_loop() { nuv::task::RunLoopGui::use_instance().stop(); }

 protected:
  // Builds a fresh window and a three-menu model before each test; every item runs the journal's
  // action wrapped by the root's before and after delegates.
  void SetUp() override {
    win32test::reset_keyboard();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = command_proc;
    wc.lpszClassName = u"MenuCommands";
    RegisterClassExW(&wc);
    window = CreateWindowExW(0, u"MenuCommands", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                             nullptr, nullptr, nullptr);
    root.set_before_action(Delegate::bind<&Journal::before>(&journal));
    root.set_after_action(Delegate::bind<&Journal::after>(&journal));
    // File: New, Open, Save (Ctrl+S), Quit; Edit: Cut (Ctrl+X, disabled),
    // Copy (Ctrl+C, standard id 3), Paste; Help: About.
    file = add(root, "File", "file");
    add(*file, "New", "new");
    add(*file, "Open", "open");
    MenuItem* save = add(*file, "Save", "save");
    save->set_shortcut(ctrl_letter('S'));
    // The separator takes no command id, which is why File's ids run 1 to 4 across five entries.
    file->insert_separator(file->end());
    add(*file, "Quit", "quit");
    edit = add(root, "Edit", "edit");
    MenuItem* cut = add(*edit, "Cut", "cut");
    cut->set_shortcut(ctrl_letter('X'));
    // Cut gets a standard id but is disabled, so it must get no accelerator and its shortcut must
    // not run anything.
    cut->set_id(MenuItem::StdId_CUT);
    cut->set_enabled(false);
    copy = add(*edit, "Copy", "copy");
    copy->set_shortcut(ctrl_letter('C'));
    copy->set_id(MenuItem::StdId_COPY);
    MenuItem* paste = add(*edit, "Paste", "paste");
    MenuItem* special = add(*paste, "Special", "special");  // a third level
    add(*special, "Deep", "deep");
    help = add(root, "Help", "help");
    add(*help, "About", "about");
    // Attaching makes the built menu the window's menu; update() then builds the native menu and
    // the accelerator table from the model.
    MenuBarImpl::use_instance().attach(window);
    MenuBar::use_instance().update();
  }
  // Order matters: detach before clearing, rebuild the now empty bar, drop the delegates that
  // point at this fixture's journal, and only then destroy the window.
  void TearDown() override {
    MenuBarImpl::use_instance().detach(window);
    root.clear();
    MenuBar::use_instance().update();
    root.set_before_action(Delegate());
    root.set_after_action(Delegate());
    DestroyWindow(window);
    win32test::reset_keyboard();
  }
  MenuItem* add(nuv::ulix::MenuContainer& parent, const std::string& title, const std::string& name) {
    MenuItem* item = parent.insert_item(parent.end());
    item->set_title(title);
    item->set_name(name);
    item->set_action(Delegate::bind<&Journal::action>(&journal));
    return item;
  }
  // A message pump with the menu bar as the pre-filter, as the GUI loop has it.
  void pump() {
    MSG msg;
    // The cap of 1000 messages keeps a message that keeps re-posting from hanging the test.
    for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
      // The menu bar sees each message first so accelerators are consumed before TranslateMessage
      // and dispatch.
      if (MenuBarImpl::use_instance().translate(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // Injects Ctrl down, key down, key up, Ctrl up, then pumps so the accelerator is translated and
  // its command run.
  void press(unsigned vk, bool ctrl) {
    if (ctrl) win32::inject_key(window, VK_CONTROL, true);
    win32::inject_key(window, vk, true);
    win32::inject_key(window, vk, false);
    if (ctrl) win32::inject_key(window, VK_CONTROL, false);
    pump();
  }

  nuv::ulix::MenuRoot& root = MenuBar::use_instance().get_root();
  Journal journal;
  HWND window = nullptr;
  MenuItem* file = nullptr;
  MenuItem* edit = nullptr;
  MenuItem* copy = nullptr;
  MenuItem* help = nullptr;
};

TEST_F(Menus, CommandIdsLabelsAndAccelerators) {
  auto& impl = MenuBarImpl::use_instance();
  EXPECT_EQ(GetMenu(window), impl.get_hmenu());
  // Ids are handed out depth first, top-level menus included: File 0, New to Quit 1 to 4, Edit 5,
  // Cut 6, Copy 7, Paste 8, Special 9, Deep 10, Help 11.
  const auto bar = win32test::menu_items(impl.get_hmenu());
  ASSERT_EQ(bar.size(), 3u);
  EXPECT_EQ(bar[0].text, "File");
  EXPECT_EQ(bar[0].id, 0u);
  ASSERT_EQ(bar[0].children.size(), 5u);
  std::vector<uint32_t> ids;
  for (const auto& e : bar[0].children)
    if (!e.separator) ids.push_back(e.id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(bar[0].children[2].text, "Save\tCtrl+S");
  EXPECT_TRUE(bar[0].children[3].separator);
  EXPECT_EQ(bar[1].text, "Edit");
  EXPECT_EQ(bar[1].id, 5u);  // the second menu continues
  EXPECT_EQ(bar[1].children[0].text, "Cut\tCtrl+X");
  EXPECT_TRUE(bar[1].children[0].grayed);
  EXPECT_EQ(bar[1].children[2].children[0].text, "Special");
  EXPECT_EQ(bar[1].children[2].children[0].children[0].id, 10u);
  EXPECT_EQ(bar[2].id, 11u);
  // Each native entry's item data holds the address of its MenuItem.
  EXPECT_EQ(bar[0].children[0].data, reinterpret_cast<uint64_t>(file->find_item_child("new")));
  // The disabled Cut has no accelerator: Ctrl+S and Ctrl+C only.
  ACCEL table[4]{};
  // CopyAcceleratorTableA returns how many entries it copied: only Save (command 3) and Copy
  // (command 7).
  ASSERT_EQ(CopyAcceleratorTableA(impl.get_haccel(), table, 4), 2);
  EXPECT_EQ(table[0].key, 'S');
  EXPECT_EQ(table[0].cmd, 3);
  EXPECT_EQ(table[0].fVirt, FVIRTKEY | FCONTROL);
  EXPECT_EQ(table[1].key, 'C');
  EXPECT_EQ(table[1].cmd, 7);
  EXPECT_GE(win32test::menu_bar_draw_count(window), 1);

  // Ctrl+S runs Save; Ctrl+X runs nothing.
  press('S', true);
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"before", "action Save", "after"}));
  journal.lines.clear();
  press('X', true);
  EXPECT_TRUE(journal.lines.empty());
  // An id that is not built is not run.
  EXPECT_FALSE(impl.run_command(99, false));
  // A high word of 0 is a plain menu click; id 1 is New and the window procedure returns 1 for it.
  EXPECT_EQ(SendMessageW(window, WM_COMMAND, MAKEWPARAM(1, 0), 0), 1);
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"before", "action New", "after"}));
}

TEST_F(Menus, TheStandardDelegateAndTheHandledFlag) {
  nuv::ulix::MenuStdIdLink link;
  // bind succeeds only when an item with that standard id exists; the bound delegate runs before
  // the item's action.
  ASSERT_TRUE(link.bind(MenuItem::StdId_COPY, Delegate::bind<&Journal::std_action>(&journal)));
  EXPECT_EQ(link.get_id(), MenuItem::StdId_COPY);
  press('C', true);
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"before", "std Copy", "action Copy", "after"}));
  journal.lines.clear();
  journal.std_handles = true;
  // With handled set, the regular action is skipped but the after delegate still runs.
  EXPECT_EQ(SendMessageW(window, WM_COPY, 0, 0), 1);
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"before", "std Copy", "after"}));
  journal.lines.clear();
  // Unbound, the standard delegate is gone and the action stays.
  link.unbind();
  EXPECT_EQ(link.get_id(), 0);
  EXPECT_FALSE(copy->get_std_delegate().is_set());
  EXPECT_TRUE(copy->get_action().is_set());
  press('C', true);
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"before", "action Copy", "after"}));
  {
    // The link's destructor unbinds, so leaving the block removes the standard delegate again.
    nuv::ulix::MenuStdIdLink scoped;
    scoped.bind(MenuItem::StdId_COPY, Delegate::bind<&Journal::std_action>(&journal));
    EXPECT_TRUE(copy->get_std_delegate().is_set());
  }
  EXPECT_FALSE(copy->get_std_delegate().is_set());
  // No item has id 42, so binding fails.
  EXPECT_FALSE(link.bind(42, Delegate::bind<&Journal::std_action>(&journal)));
  // Without an item of that id WM_COPY goes on to DefWindowProc.
  copy->set_id(0);
  MenuBar::use_instance().update();
  EXPECT_EQ(SendMessageW(window, WM_COPY, 0, 0), 0);
}

TEST_F(Menus, LookupsBindingAndTheirLogTexts) {
  EXPECT_EQ(root.find_by_name("copy"), copy);
  // find_by_name reaches two levels: from the root "copy" is found, "special" only from Edit.
  EXPECT_EQ(root.find_by_name("special"), nullptr);  // a third level is out of reach from the root
  EXPECT_NE(edit->find_by_name("special"), nullptr);
  EXPECT_EQ(root.find_item(MenuItem::StdId_CUT)->get_title(), "Cut");
  EXPECT_EQ(root.find_by_name("nothing"), nullptr);
  app_test::LogCapture log;
  // Each operation on a missing name logs its own message, in the order of the calls.
  root.bind(Delegate(), "ghost", true);
  root.bind(Delegate(), "ghost", false);
  root.enable("ghost", true);
  root.enable("ghost", false);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"Cannot bind menu with id ghost", "Cannot unbind menu with id ghost",
                                                      "Cannot enable menu with id ghost",
                                                      "Cannot disable menu with id ghost"}));
  // Binding with false clears the item's action.
  root.bind(Delegate(), "about", false);
  EXPECT_FALSE(help->find_item_child("about")->get_action().is_set());
  // enable_all reaches every depth, including the third level under Paste.
  root.enable_all(false);
  EXPECT_FALSE(edit->find_item_child("paste")->find_item_child("special")->is_enabled());
  // Setters mark only changes.
  MenuItem* quit = file->find_item_child("quit");
  // Setting a value equal to the current one must leave the dirty flags clear; a real change marks
  // only its own flag.
  quit->clear_dirty();
  quit->set_title("Quit");
  EXPECT_FALSE(quit->is_dirty());
  quit->set_checked(true);
  EXPECT_TRUE(quit->is_dirty());
  EXPECT_TRUE(quit->is_checked_dirty());
  EXPECT_FALSE(quit->is_title_dirty());
}

TEST_F(Menus, ALayoutSwitchRebuildsOnceAfterwardsAndABadRequestStillRebuilds) {
  app_test::GuiLoop gui;
  auto& impl = MenuBarImpl::use_instance();
  // Stops the loop after whatever was posted before it.
  nuv::task::Observer stopper("test.stopper");
  stopper.set_process_delegate(nuv::util::Delegate::bind<&Menus::stop_loop>(this));
  gui.loop.add_observer(stopper);
  const int before = impl.get_rebuild_count();
  MSG msg{};
  msg.hwnd = window;
  msg.message = WM_INPUTLANGCHANGEREQUEST;
  // Only the message kind matters here; the layout value is passed through unread by the test.
  msg.lParam = 0x409;
  // translate() does not consume the layout switch, and the rebuild is deferred to the loop rather
  // than done in the pre-filter.
  EXPECT_FALSE(impl.translate(msg));
  EXPECT_EQ(impl.get_rebuild_count(), before);  // never inside the pre-filter
  stopper.post(nuv::task::take_event("test.stop"));
  gui.loop.run();
  // Exactly one rebuild after the loop ran.
  EXPECT_EQ(impl.get_rebuild_count(), before + 1);

  app_test::LogCapture log;
  nuv::task::Event& wrong = nuv::task::take_event("test.wrong");
  // An event carrying a double that the menu bar's observer does not expect: it logs an "Expected"
  // message yet still rebuilds, and the bar keeps its three menus.
  wrong.push(2.5);
  impl.use_observer().post(wrong);
  stopper.post(nuv::task::take_event("test.stop"));
  gui.loop.run();
  EXPECT_EQ(impl.get_rebuild_count(), before + 2);
  ASSERT_FALSE(log.messages().empty());
  EXPECT_NE(log.messages()[0].find("Expected"), std::string::npos) << log.messages()[0];
  EXPECT_EQ(win32test::menu_items(impl.get_hmenu()).size(), 3u);
  gui.loop.remove_observer(stopper);
}

}  // namespace
