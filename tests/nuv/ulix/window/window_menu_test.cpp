// Menu commands through a window with its menu bar attached: the clipboard
// messages run the items of their standard ids, accelerators run theirs as
// from a key, a control's command is not a menu's, and every key an
// accelerator consumed is handed to the view, which keeps a shortcut
// without standard id for the frame that holds the keyboard focus.
#include "nuv/ulix/EventDispatcherStandard.h"
#include "nuv/ulix/Key.h"
#include "nuv/ulix/MenuBar.h"
#include "nuv/ulix/MenuItem.h"
#include "win32/user_input.h"
#include "win32_testing_keyboard.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using nuv::util::Delegate;
using ulix::Key;
using ulix::MenuBar;
using ulix::MenuEvent;
using ulix::MenuItem;

// A text field's input side: takes the keyboard focus when asked and, as
// its holder, records keys and text; handles keys when told to.
class Field : public ulix::Frame {
 public:
  Field() : Frame("field"), _dispatcher(*this) {
    auto& k = _dispatcher.use_keyboard();
    k.set_focus_request_handler(&Field::on_focus_request);
    k.set_key_down_handler(0, &Field::on_key);
    k.set_characters_handler(0, &Field::on_text);
    add_event_dispatcher(_dispatcher);
  }
  ~Field() override { remove_event_dispatcher(_dispatcher); }

  Log log;
  bool handles_keys = false;

 private:
  void on_focus_request(ulix::Event&) { capture_keyboard(); }
  // Letter keys only (not Ctrl's own press).
  void on_key(ulix::Event& e) {
    const Key& k = e.use_key();
    if (k.get_letter() < 0) return;
    log.push_back(std::string("key ") + (k.is_ctrl() ? "ctrl+" : "") + char('A' + k.get_letter()));
    if (handles_keys) e.catch_event();
  }
  void on_text(ulix::Event& e) { log.push_back("text " + e.use_text()); }

  ulix::EventDispatcherStandard<Field> _dispatcher;
};

// The key presses and texts of a recorder's log.
Log presses(const Log& log) {
  Log kept;
  for (const std::string& line : log)
    if (line.rfind("key+", 0) == 0 || line.rfind("text", 0) == 0) kept.push_back(line);
  return kept;
}

struct Journal {
  std::vector<std::string> ran;
  void action(MenuEvent& e) { ran.push_back(e.item->get_name()); }
};

class WindowMenus : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    win32test::reset_keyboard();
    // Edit: Cut (Ctrl+X, 4), Copy (Ctrl+C, 3), Paste (Ctrl+V, 5),
    // Save (Ctrl+S, no standard id), Quick (Q alone, no standard id).
    MenuItem* edit = add(root, "edit", Key(), MenuItem::StdId_NONE);
    add(*edit, "cut", ctrl('X'), MenuItem::StdId_CUT);
    add(*edit, "copy", ctrl('C'), MenuItem::StdId_COPY);
    add(*edit, "paste", ctrl('V'), MenuItem::StdId_PASTE);
    add(*edit, "save", ctrl('S'), MenuItem::StdId_NONE);
    add(*edit, "quick", Key(Key('Q' - 'A')), MenuItem::StdId_NONE);
    open(Window::create_document(), 300, 200);
    window->attach_menu_bar();
    MenuBar::use_instance().update();
    view().get_impl().take_keyboard_focus();
    pump();
  }
  void TearDown() override {
    if (field) {
      field->remove_from_parents();
      delete field;
    }
    WindowTest::TearDown();  // the window detaches the menu bar
    root.clear();
    MenuBar::use_instance().update();
    win32test::reset_keyboard();
  }

  static Key ctrl(char c) { return Key(Key(c - 'A'), Key::_ctrl); }
  MenuItem* add(ulix::MenuContainer& parent, const char* name, const Key& shortcut, int std_id) {
    MenuItem* item = parent.insert_item(parent.end());
    item->set_title(name);
    item->set_name(name);
    item->set_shortcut(shortcut);
    item->set_id(std_id);
    item->set_action(Delegate::bind<&Journal::action>(&journal));
    return item;
  }
  uint16_t command_of(const char* name) {
    const auto bar = win32test::menu_items(ulix::MenuBarImpl::use_instance().get_hmenu());
    for (const auto& entry : bar.at(0).children)
      if (entry.text.rfind(name, 0) == 0) return static_cast<uint16_t>(entry.id);
    ADD_FAILURE() << name;
    return 0;
  }
  void type(unsigned vk, bool with_ctrl) {
    if (with_ctrl) win32::inject_key(view_hwnd(), VK_CONTROL, true);
    win32::inject_key(view_hwnd(), vk, true);
    pump();
    win32::inject_key(view_hwnd(), vk, false);
    if (with_ctrl) win32::inject_key(view_hwnd(), VK_CONTROL, false);
    pump();
  }
  // A field in the view takes the keyboard focus (granted after the event).
  void focus_field() {
    field = new Field;
    view().get_root().push_back(*field);
    field->give_keyboard_focus();
    pump();
    ASSERT_EQ(view().get_keyboard_focus_holder(), field);
  }

  ulix::MenuRoot& root = MenuBar::use_instance().get_root();
  Journal journal;
  Field* field = nullptr;
};

TEST_F(WindowMenus, TheMenuRowSitsAboveTheClientAreaUntilTheWindowGoes) {
  auto& bar = ulix::MenuBarImpl::use_instance();
  EXPECT_EQ(GetMenu(window->get_handle()), bar.get_hmenu());
  window->set_size(wexa::Size(300, 200));
  EXPECT_EQ(window->get_size(), wexa::Size(300, 200));
  const RECT outer = window_rect();
  EXPECT_EQ(outer.right - outer.left, 320);
  EXPECT_EQ(outer.bottom - outer.top, 200 + 43 + 20);  // frame, caption and the menu row
  // The window takes the menu bar and its accelerators with it.
  while (!shown.empty()) drop_view(0);
  window.reset();
  EXPECT_EQ(bar.get_hwnd(), nullptr);
  MSG msg{};
  msg.message = WM_KEYDOWN;
  msg.wParam = 'S';
  EXPECT_FALSE(bar.translate(msg));
}

TEST_F(WindowMenus, ClipboardMessagesRunTheirStandardItemsAndHandTheKeyOn) {
  struct Case {
    UINT message;
    LRESULT result;
    std::vector<std::string> ran;
    Log view_saw;
  };
  const Case cases[] = {
      {WM_CUT, 1, {"cut"}, {"key+ ctrl+L23"}},
      {WM_COPY, 1, {"copy"}, {"key+ ctrl+L2"}},
      {WM_PASTE, 1, {"paste"}, {"key+ ctrl+L21"}},
      {WM_CLEAR, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    journal.ran.clear();
    log().clear();
    EXPECT_EQ(SendMessageW(window->get_handle(), c.message, 0, 0), c.result);
    EXPECT_EQ(journal.ran, c.ran);
    EXPECT_EQ(log(), c.view_saw);
  }
  // Without an item of standard id 3, WM_COPY goes on to DefWindowProcW.
  root.find_item_by_name("copy")->set_id(MenuItem::StdId_NONE);
  MenuBar::use_instance().update();
  journal.ran.clear();
  log().clear();
  EXPECT_EQ(SendMessageW(window->get_handle(), WM_COPY, 0, 0), 0);
  EXPECT_TRUE(journal.ran.empty());
  EXPECT_TRUE(log().empty());
}

TEST_F(WindowMenus, CommandsFromAcceleratorsMenusAndControls) {
  const uint16_t save = command_of("save");
  struct Case {
    const char* name;
    WPARAM wparam;
    LPARAM lparam;
    LRESULT result;
    std::vector<std::string> ran;
    Log view_saw;
  };
  const Case cases[] = {
      {"from an accelerator", MAKEWPARAM(save, 1), 0, 1, {"save"}, {"key+ ctrl+L18"}},
      {"from the menu", MAKEWPARAM(save, 0), 0, 1, {"save"}, {}},
      {"an id no item has", MAKEWPARAM(200, 1), 0, 0, {}, {}},
      // A control's notice carries its window: no menu command.
      {"from a control", MAKEWPARAM(save, 0), reinterpret_cast<LPARAM>(view_hwnd()), 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal.ran.clear();
    log().clear();
    EXPECT_EQ(SendMessageW(window->get_handle(), WM_COMMAND, c.wparam, c.lparam), c.result);
    EXPECT_EQ(journal.ran, c.ran);
    EXPECT_EQ(log(), c.view_saw);
  }
  // Typed: the accelerator consumes the key down; the view is handed it
  // once, after Ctrl's own press.
  journal.ran.clear();
  log().clear();
  type('S', true);
  EXPECT_EQ(journal.ran, (std::vector<std::string>{"save"}));
  EXPECT_EQ(presses(log()), (Log{"key+ ctrl", "key+ ctrl+L18"}));
}

TEST_F(WindowMenus, AFocusedFrameKeepsShortcutsWithoutStandardId) {
  focus_field();
  struct Step {
    const char* name;
    unsigned vk;
    bool with_ctrl;
    bool handles;
    std::vector<std::string> ran;
    Log field_saw;
  };
  const Step steps[] = {
      // Kept for the field: no command; the key (Ctrl+S has no character).
      {"Ctrl+S", 'S', true, false, {}, {"key ctrl+S"}},
      // Not handled, the key comes with its text; handled, alone.
      {"Q", 'Q', false, false, {}, {"key Q", "text q"}},
      {"Q handled", 'Q', false, true, {}, {"key Q"}},
      // A standard id runs whatever holds the focus; the field has the key too.
      {"Ctrl+C", 'C', true, false, {"copy"}, {"key ctrl+C"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    journal.ran.clear();
    field->log.clear();
    field->handles_keys = s.handles;
    type(s.vk, s.with_ctrl);
    EXPECT_EQ(journal.ran, s.ran);
    EXPECT_EQ(field->log, s.field_saw);
  }
  // From the menu itself, a focused frame blocks nothing.
  journal.ran.clear();
  EXPECT_EQ(SendMessageW(window->get_handle(), WM_COMMAND, MAKEWPARAM(command_of("save"), 0), 0), 1);
  EXPECT_EQ(journal.ran, (std::vector<std::string>{"save"}));
  // Without a focused frame the shortcut runs.
  view().release_keyboard_focus();
  journal.ran.clear();
  type('Q', false);
  EXPECT_EQ(journal.ran, (std::vector<std::string>{"quick"}));
}

}  // namespace
}  // namespace window_test
