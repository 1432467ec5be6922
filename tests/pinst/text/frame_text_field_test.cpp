// The text editing frame driven through a view's input operations: two
// inputs chained for Tab beside a button, their reports to the owner, the
// keys, the mouse, the clipboard (the stand-in's) and the Edit menu's
// commands, and the cursor.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FrameTextField.h"
#include "log_capture.h"
#include "nuv/ulix/Application.h"
#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/ulix/CursorManager.h"
#include "nuv/ulix/FrameSignal.h"
#include "nuv/ulix/MenuBar.h"
#include "nuv/ulix/MenuItem.h"
#include "nuv/ulix/View.h"
#include "nuv/ulix/freetype/FTLibrary.h"
#include "nuv/ulix/freetype/FontManager.h"
#include "win32_testing_desktop.h"

namespace ulix = nuv::ulix;
namespace wexa = nuv::wexa;
using nuv::pinst::FrameTextField;
using nuv::util::Delegate;
using Log = std::vector<std::string>;

namespace {

// A key as the view gets it: a letter ('a' to 'z') or a code, with modifiers.
ulix::Key letter(char c, bool ctrl = false, bool shift = false) {
  ulix::Key k(c - 'a');
  k.set_ctrl(ctrl);
  k.set_shift(shift);
  return k;
}
ulix::Key code(int c, bool shift = false, bool ctrl = false) {
  ulix::Key k = ulix::Key::from_code(c);
  k.set_shift(shift);
  k.set_ctrl(ctrl);
  return k;
}

// One input as the widget builds it: an input area of the given size under
// the root, the editing frame inside it, its text in the installer's font,
// its reports written as "<type>" or "<type> <anchor>..<caret>" for types
// 4 and 5.
struct Input {
  Input(ulix::View& view, const wexa::Point& at, const wexa::Size& size)
      : area(new ulix::Frame("input")), edit(new FrameTextField(text)) {
    area->set_origin(at);
    area->set_size(size);
    text.push_font(ulix::FontManager::use_instance().use_font("Cousine", 14));
    edit->set_size(wexa::Size(3000, 20));
    edit->set_owner_callback(Delegate::bind<&Input::on_report>(this));
    area->push_back(*edit);
    view.get_root().push_back(*area);
  }
  // Leaving the view ends the edit: nobody hears it.
  ~Input() { edit->set_owner_callback(Delegate()); }
  void on_report(FrameTextField::Event& e) {
    std::string line = std::to_string(e.type);
    if (e.type == FrameTextField::Event::Type_TEXT_CHANGED || e.type == FrameTextField::Event::Type_SELECTION_CHANGED)
      line += " " + std::to_string(e.anchor) + ".." + std::to_string(e.caret);
    reports.push_back(line);
  }
  std::string selection() const { return std::to_string(edit->get_anchor()) + ".." + std::to_string(edit->get_caret()); }

  ulix::Scripture text;
  ulix::AutoFramePtr<ulix::Frame> area;
  ulix::AutoFramePtr<FrameTextField> edit;
  Log reports;
};

// Public: the tables' rows drive it.
class FrameTextFieldTest : public ::testing::Test {
 public:
  void SetUp() override {
    ulix::FTLibrary::use_instance().init_gui_thread();
    ulix::FontManager::use_instance().init_gui_thread();
    win32test::clear_clipboard();
    add_edit_menu();
    first = std::make_unique<Input>(view, wexa::Point(10, 10), wexa::Size(100, 20));
    second = std::make_unique<Input>(view, wexa::Point(10, 40), wexa::Size(100, 20));
    first->edit->set_next_focus(*second->edit);
    button.reset(new ulix::FrameSignal);
    button->set_origin(wexa::Point(120, 10));
    button->set_size(wexa::Size(40, 20));
    button->_click = Delegate::bind<&FrameTextFieldTest::on_click>(this);
    view.get_root().push_back(*button);
  }
  void TearDown() override {
    second.reset();
    first.reset();
    button.reset();
    if (edit_menu) edit_menu->clear_std_delegate();
    auto& root = ulix::MenuBar::use_instance().get_root();
    root.clear();
    ulix::MenuBar::use_instance().update();
    win32test::clear_clipboard();
    ulix::FontManager::use_instance().release_all();
  }

  // The commands a window's Edit menu carries, without actions of their own.
  void add_edit_menu() {
    auto& root = ulix::MenuBar::use_instance().get_root();
    edit_menu = root.insert_item(root.end());
    edit_menu->set_title("Edit");
    for (int id : {ulix::MenuItem::StdId_CUT, ulix::MenuItem::StdId_COPY, ulix::MenuItem::StdId_PASTE,
                   ulix::MenuItem::StdId_SELECT_ALL})
      edit_menu->insert_item(edit_menu->end())->set_id(id);
    ulix::MenuBar::use_instance().update();
  }
  // Runs the Edit menu's command as a menu choice would; whether it was
  // handled.
  bool menu_command(int id) {
    ulix::MenuItem* item = ulix::MenuBar::use_instance().get_root().find_item(id);
    ulix::MenuEvent event(item);
    if (item && item->get_std_delegate().is_set()) item->get_std_delegate().call(event);
    return event.handled;
  }

  void click_at(float x, float y, int clicks = 1) {
    view.mouse_moved(wexa::Point(x, y), wexa::Point(0, 0));
    view.mouse_pressed(1, clicks);
    view.mouse_released(1);
  }
  // Into the first input, with its text all selected; the reports so far
  // forgotten.
  void edit_first(const std::string& text) {
    click_at(300, 300);  // ends an edit in progress
    first->edit->set_text(text);
    click_at(20, 15);
    ASSERT_TRUE(first->edit->is_editing());
    first->reports.clear();
  }
  // A key pressed and released; the characters it types come between, as
  // the window system sends them, unless the press was caught.
  void key(const ulix::Key& k, const std::string& typed = "") {
    const bool caught = view.key_pressed(k);
    if (!caught && !typed.empty()) {
      view.use_event().use_key() = k;
      view.characters(typed);
    }
    view.key_released(k);
  }
  void type(const std::string& text) {
    view.use_event().use_key() = ulix::Key();
    view.characters(text);
  }
  std::u16string clipboard() {
    std::u16string text;
    if (!win32test::clipboard_text(&text)) return u"<none>";
    return text;
  }
  void put_on_clipboard(const std::string& utf8) {
    ulix::Data data;
    data.add_item()[ulix::Data::TYPE_TEXT] = ulix::Data::Bytes(utf8.begin(), utf8.end());
    ulix::Application::use_instance().set_clipboard_data(data);
  }
  void on_click(ulix::FrameSignal::Event&) { ++clicks; }

  ulix::View view;
  ulix::MenuItem* edit_menu = nullptr;
  std::unique_ptr<Input> first;
  std::unique_ptr<Input> second;
  ulix::AutoFramePtr<ulix::FrameSignal> button;
  int clicks = 0;
};

TEST_F(FrameTextFieldTest, TheFirstClickSelectsEverythingAndBeginsTheEdit) {
  first->edit->set_text("abc");
  view.mouse_moved(wexa::Point(20, 15), wexa::Point(0, 0));
  EXPECT_EQ(first->reports, (Log{"4 3..3", "6"}));
  first->reports.clear();
  view.mouse_pressed(1, 1);
  view.mouse_released(1);
  EXPECT_EQ(first->reports, (Log{"5 0..3", "0", "5 0..3"}));
  EXPECT_EQ(view.get_keyboard_focus_holder(), first->edit.get());
  EXPECT_EQ(view.get_mouse_capture_holder(), first->edit.get());
  // Into an empty field: the edit begins, nothing is selected.
  first->reports.clear();
  view.mouse_moved(wexa::Point(20, 45), wexa::Point(0, 0));
  second->reports.clear();
  view.mouse_pressed(1, 1);
  EXPECT_EQ(second->reports, (Log{"0"}));
  // The first one ended its edit on that press, its caret at the end.
  EXPECT_FALSE(first->edit->is_editing());
  EXPECT_EQ(first->selection(), "3..3");
  EXPECT_EQ(first->reports, (Log{"5 3..3", "5 3..3", "3", "7", "1"}));
}

// Each row starts from "abc" (or its own text) all selected in an edit.
TEST_F(FrameTextFieldTest, EditingKeys) {
  const struct {
    const char* what;
    std::string start;
    std::function<void(FrameTextFieldTest&)> keys;
    std::string text;
    std::string selection;  // anchor..caret
  } cases[] = {
      {"End, Backspace", "abc", [](auto& t) { t.key(code(ulix::Key::Code_END)); t.key(code(ulix::Key::Code_BACKSPACE), "\b"); },
       "ab", "2..2"},
      {"typing over the selection", "abc", [](auto& t) { t.key(letter('x'), "x"); }, "x", "1..1"},
      {"Shift+Left twice from the end", "abc",
       [](auto& t) {
         t.key(code(ulix::Key::Code_END));
         t.key(code(ulix::Key::Code_LEFT, true));
         t.key(code(ulix::Key::Code_LEFT, true));
       },
       "abc", "3..1"},
      {"then Left collapses to the smaller end", "abc",
       [](auto& t) {
         t.key(code(ulix::Key::Code_END));
         t.key(code(ulix::Key::Code_LEFT, true));
         t.key(code(ulix::Key::Code_LEFT, true));
         t.key(code(ulix::Key::Code_LEFT));
       },
       "abc", "1..1"},
      {"Right collapses to the larger end", "abc", [](auto& t) { t.key(code(ulix::Key::Code_RIGHT)); }, "abc",
       "3..3"},
      {"Home", "abc", [](auto& t) { t.key(code(ulix::Key::Code_HOME)); }, "abc", "0..0"},
      {"Up goes home", "abc", [](auto& t) { t.key(code(ulix::Key::Code_UP)); }, "abc", "0..0"},
      {"Home, Down goes to the end", "abc",
       [](auto& t) { t.key(code(ulix::Key::Code_HOME)); t.key(code(ulix::Key::Code_DOWN)); }, "abc", "3..3"},
      {"Home, Shift+End", "abc",
       [](auto& t) { t.key(code(ulix::Key::Code_HOME)); t.key(code(ulix::Key::Code_END, true)); }, "abc", "0..3"},
      {"Home, Right, Shift+Right", "abc",
       [](auto& t) {
         t.key(code(ulix::Key::Code_HOME));
         t.key(code(ulix::Key::Code_RIGHT));
         t.key(code(ulix::Key::Code_RIGHT, true));
       },
       "abc", "1..2"},
      {"Home, Delete", "abc",
       [](auto& t) { t.key(code(ulix::Key::Code_HOME)); t.key(code(ulix::Key::Code_DELETE)); }, "bc", "0..0"},
      {"Delete at the end", "abc",
       [](auto& t) { t.key(code(ulix::Key::Code_END)); t.key(code(ulix::Key::Code_DELETE)); }, "abc", "3..3"},
      {"Backspace at the start", "abc",
       [](auto& t) { t.key(code(ulix::Key::Code_HOME)); t.key(code(ulix::Key::Code_BACKSPACE), "\b"); }, "abc",
       "0..0"},
      {"Backspace on the selection", "abc", [](auto& t) { t.key(code(ulix::Key::Code_BACKSPACE), "\b"); }, "",
       "0..0"},
      {"Delete on the selection", "abc", [](auto& t) { t.key(code(ulix::Key::Code_DELETE)); }, "", "0..0"},
      // a, e with a combining acute accent (one cluster of two code points), c.
      {"Left crosses the cluster as one", "ae\xcc\x81" "c",
       [](auto& t) { t.key(code(ulix::Key::Code_END)); t.key(code(ulix::Key::Code_LEFT)); t.key(code(ulix::Key::Code_LEFT)); },
       "ae\xcc\x81" "c", "1..1"},
      {"Right crosses the cluster as one", "ae\xcc\x81" "c",
       [](auto& t) { t.key(code(ulix::Key::Code_HOME)); t.key(code(ulix::Key::Code_RIGHT)); t.key(code(ulix::Key::Code_RIGHT)); },
       "ae\xcc\x81" "c", "3..3"},
      {"Backspace takes the whole cluster", "ae\xcc\x81" "c",
       [](auto& t) { t.key(code(ulix::Key::Code_END)); t.key(code(ulix::Key::Code_LEFT)); t.key(code(ulix::Key::Code_BACKSPACE), "\b"); },
       "ac", "1..1"},
      {"Delete takes the whole cluster", "ae\xcc\x81" "c",
       [](auto& t) { t.key(code(ulix::Key::Code_HOME)); t.key(code(ulix::Key::Code_RIGHT)); t.key(code(ulix::Key::Code_DELETE)); },
       "ac", "1..1"},
      {"Enter and Escape type nothing", "abc",
       [](auto& t) {
         t.key(code(ulix::Key::Code_END));
         t.key(code(ulix::Key::Code_RETURN), "\r");
         t.key(code(ulix::Key::Code_ESCAPE), "\x1b");
         t.type("\x7f");
       },
       "abc", "3..3"},
      {"typing with Ctrl held inserts nothing", "abc",
       [](auto& t) {
         t.key(code(ulix::Key::Code_END));
         t.key(letter('b', true), "\x02");
         ulix::Key ctrl_q = letter('q', true);
         t.view.use_event().use_key() = ctrl_q;
         t.view.characters("q");
       },
       "abc", "3..3"},
      {"a space and text beyond one byte", "abc",
       [](auto& t) {
         t.key(code(ulix::Key::Code_END));
         t.key(code(ulix::Key::Code_SPACE), " ");
         t.type("\xc3\xa9\xe6\x97\xa5");
       },
       "abc \xc3\xa9\xe6\x97\xa5", "6..6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    edit_first(c.start);
    c.keys(*this);
    EXPECT_EQ(first->text.to_utf8(), c.text);
    EXPECT_EQ(first->selection(), c.selection);
    EXPECT_TRUE(first->edit->is_editing());
    // Every change was reported with the values in force.
    if (!first->reports.empty() && first->reports.back()[0] == '5') {
      EXPECT_EQ(first->reports.back(), "5 " + c.selection);
    }
  }
}

TEST_F(FrameTextFieldTest, ATextChangeIsReportedWithTheNewSelection) {
  edit_first("abc");
  key(code(ulix::Key::Code_END));
  key(code(ulix::Key::Code_BACKSPACE), "\b");
  key(letter('z'), "z");
  EXPECT_EQ(first->reports, (Log{"5 3..3", "4 2..2", "4 3..3"}));
  // Backspace at the start changes nothing and still reports.
  key(code(ulix::Key::Code_HOME));
  first->reports.clear();
  key(code(ulix::Key::Code_BACKSPACE), "\b");
  EXPECT_EQ(first->reports, (Log{"4 0..0"}));
}

TEST_F(FrameTextFieldTest, ClipboardKeys) {
  const std::u16string before = u"before";
  const struct {
    const char* what;
    std::function<void(FrameTextFieldTest&)> keys;
    std::string text;
    std::string selection;
    std::u16string clipboard;
  } cases[] = {
      {"Ctrl+C with a selection", [](auto& t) { t.key(letter('c', true)); }, "abc", "0..3", u"abc"},
      {"Ctrl+C without", [](auto& t) { t.key(code(ulix::Key::Code_END)); t.key(letter('c', true)); }, "abc", "3..3",
       before},
      {"Ctrl+X with a selection",
       [](auto& t) { t.key(code(ulix::Key::Code_END)); t.key(code(ulix::Key::Code_LEFT, true)); t.key(letter('x', true)); },
       "ab", "2..2", u"c"},
      {"Ctrl+X without", [](auto& t) { t.key(code(ulix::Key::Code_HOME)); t.key(letter('x', true)); }, "abc", "0..0",
       before},
      {"Ctrl+V over the selection", [](auto& t) { t.key(letter('v', true)); }, "before", "6..6", before},
      {"Ctrl+V at the caret", [](auto& t) { t.key(code(ulix::Key::Code_HOME)); t.key(letter('v', true)); },
       "beforeabc", "6..6", before},
      {"Ctrl+A", [](auto& t) { t.key(code(ulix::Key::Code_HOME)); t.key(letter('a', true)); }, "abc", "0..3", before},
      {"Ctrl+A then Ctrl+C", [](auto& t) { t.key(code(ulix::Key::Code_HOME)); t.key(letter('a', true)); t.key(letter('c', true)); },
       "abc", "0..3", u"abc"},
      {"Ctrl+Shift+C", [](auto& t) { t.key(letter('c', true, true), "\x03"); }, "abc", "0..3", before},
      {"Ctrl+Shift+V", [](auto& t) { t.key(letter('v', true, true), "\x16"); }, "abc", "0..3", before},
      {"Ctrl+Shift+A", [](auto& t) { t.key(code(ulix::Key::Code_END)); t.key(letter('a', true, true), "\x01"); },
       "abc", "3..3", before},
      {"other Ctrl+letters", [](auto& t) { for (char l : {'b', 'd', 'z', 'y'}) t.key(letter(l, true), std::string(1, char(l - 'a' + 1))); },
       "abc", "0..3", before},
      {"Enter, Escape", [](auto& t) { t.key(code(ulix::Key::Code_RETURN), "\r"); t.key(code(ulix::Key::Code_ESCAPE), "\x1b"); },
       "abc", "0..3", before},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put_on_clipboard("before");
    edit_first("abc");
    c.keys(*this);
    EXPECT_EQ(first->text.to_utf8(), c.text);
    EXPECT_EQ(first->selection(), c.selection);
    EXPECT_EQ(clipboard(), c.clipboard);
  }
}

TEST_F(FrameTextFieldTest, PastedTextGoesInOnceAndUnfiltered) {
  // Two lines, a tab, a character beyond the basic plane.
  const std::string pasted = "a\tb\r\nc \xf0\x9f\x98\x80";
  put_on_clipboard(pasted);
  edit_first("xy");
  key(code(ulix::Key::Code_END));
  first->reports.clear();
  key(letter('v', true), "\x16");
  EXPECT_EQ(first->text.to_utf8(), "xy" + pasted);
  EXPECT_EQ(first->reports, (Log{"4 10..10"}));
  // What the stand-in's clipboard holds as another program left it.
  win32test::clear_clipboard();
  key(letter('v', true));
  EXPECT_EQ(first->text.to_utf8(), "xy" + pasted);
  // Copied back out, byte for byte.
  key(letter('a', true));
  key(letter('c', true));
  EXPECT_EQ(clipboard(), u"xya\tb\r\nc \U0001F600");
}

TEST_F(FrameTextFieldTest, CtrlCBeforeAnyEditDoesNothing) {
  first->edit->set_text("abc");
  put_on_clipboard("kept");
  EXPECT_FALSE(view.key_pressed(letter('c', true)));
  EXPECT_FALSE(menu_command(ulix::MenuItem::StdId_COPY));
  EXPECT_EQ(clipboard(), u"kept");
  EXPECT_EQ(first->text.to_utf8(), "abc");
}

TEST_F(FrameTextFieldTest, TheEditMenusCommandsActOnTheFieldBeingEdited) {
  edit_first("abc");
  // Copy and cut are handled only when something was copied.
  EXPECT_TRUE(menu_command(ulix::MenuItem::StdId_COPY));
  EXPECT_EQ(clipboard(), u"abc");
  key(code(ulix::Key::Code_END));
  EXPECT_FALSE(menu_command(ulix::MenuItem::StdId_COPY));
  EXPECT_FALSE(menu_command(ulix::MenuItem::StdId_CUT));
  EXPECT_TRUE(menu_command(ulix::MenuItem::StdId_SELECT_ALL));
  EXPECT_EQ(first->selection(), "0..3");
  EXPECT_TRUE(menu_command(ulix::MenuItem::StdId_CUT));
  EXPECT_EQ(first->text.to_utf8(), "");
  EXPECT_TRUE(menu_command(ulix::MenuItem::StdId_PASTE));
  EXPECT_EQ(first->text.to_utf8(), "abc");
  // Select all on an empty text selects nothing and is still handled.
  edit_first("");
  EXPECT_TRUE(menu_command(ulix::MenuItem::StdId_SELECT_ALL));
  EXPECT_TRUE(first->reports.empty());
  // Tab ends the edit and withdraws the commands; the next field's edit
  // takes them.
  key(code(ulix::Key::Code_TAB), "\t");
  EXPECT_FALSE(menu_command(ulix::MenuItem::StdId_PASTE));
  view.process_postponed();
  ASSERT_TRUE(second->edit->is_editing());
  EXPECT_TRUE(menu_command(ulix::MenuItem::StdId_PASTE));
  EXPECT_EQ(second->text.to_utf8(), "abc");
  EXPECT_EQ(first->text.to_utf8(), "");
}

TEST_F(FrameTextFieldTest, TabValidatesAndMovesAlongTheChain) {
  second->edit->set_text("xyz");
  second->reports.clear();
  edit_first("abc");
  key(code(ulix::Key::Code_TAB), "\t");
  EXPECT_EQ(first->reports, (Log{"5 3..3", "5 3..3", "3", "7", "1"}));
  EXPECT_EQ(first->text.to_utf8(), "abc");
  // The focus moves once the view runs what was posted.
  EXPECT_TRUE(second->reports.empty());
  view.process_postponed();
  EXPECT_EQ(second->reports, (Log{"5 0..3", "0", "5 0..3"}));
  EXPECT_EQ(view.get_keyboard_focus_holder(), second->edit.get());
  // Shift+Tab goes back.
  second->reports.clear();
  first->reports.clear();
  key(code(ulix::Key::Code_TAB, true), "\t");
  EXPECT_EQ(second->reports, (Log{"5 3..3", "5 3..3", "3", "7", "1"}));
  view.process_postponed();
  EXPECT_EQ(first->reports, (Log{"5 0..3", "0", "5 0..3"}));
  // The last of the chain has no next: Tab ends the edit and goes nowhere.
  click_at(20, 45);
  key(code(ulix::Key::Code_TAB), "\t");
  view.process_postponed();
  EXPECT_FALSE(first->edit->is_editing());
  EXPECT_FALSE(second->edit->is_editing());
  EXPECT_EQ(view.get_keyboard_focus_holder(), nullptr);
}

TEST_F(FrameTextFieldTest, APressOutsideEndsTheEditAndReachesWhatIsThere) {
  edit_first("abc");
  // The button lies beside the field, inside the editing frame's own width
  // but outside the field.
  view.mouse_moved(wexa::Point(130, 15), wexa::Point(0, 0));
  view.mouse_pressed(1, 1);
  EXPECT_EQ(first->reports, (Log{"5 3..3", "5 3..3", "3", "7", "1"}));
  view.mouse_released(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(first->edit->is_editing());
  EXPECT_EQ(view.get_mouse_capture_holder(), nullptr);
  EXPECT_EQ(view.get_keyboard_focus_holder(), nullptr);
  // Keys no longer reach it.
  key(letter('x'), "x");
  EXPECT_EQ(first->text.to_utf8(), "abc");
}

TEST_F(FrameTextFieldTest, ClickingIntoTheOtherFieldMovesTheEdit) {
  edit_first("abc");
  second->edit->set_text("de");
  second->reports.clear();
  click_at(20, 45);
  EXPECT_EQ(first->reports, (Log{"5 3..3", "5 3..3", "3", "7", "1"}));
  EXPECT_EQ(second->reports, (Log{"5 0..2", "0", "5 0..2"}));
  key(letter('q'), "q");
  EXPECT_EQ(second->text.to_utf8(), "q");
  EXPECT_EQ(first->text.to_utf8(), "abc");
}

TEST_F(FrameTextFieldTest, TheMouseInsideTheEdit) {
  edit_first("abcdef");
  FrameTextField& edit = *first->edit;
  const float x_of_2 = 10 + edit.get_caret_x(2);
  const float x_of_5 = 10 + edit.get_caret_x(5);
  ASSERT_LT(x_of_5, 110);
  // A press puts the caret at the character boundary nearest the pointer.
  view.mouse_moved(wexa::Point(x_of_2 + 1, 15), wexa::Point(0, 0));
  view.mouse_pressed(1, 1);
  EXPECT_EQ(first->selection(), "2..2");
  // A drag extends the selection, the release ends it there.
  view.mouse_moved(wexa::Point(x_of_5 - 1, 15), wexa::Point(0, 0));
  EXPECT_EQ(first->selection(), "2..5");
  view.mouse_released(1);
  EXPECT_EQ(first->selection(), "2..5");
  EXPECT_EQ(first->reports, (Log{"5 2..2", "5 2..5", "5 2..5"}));
  // Moves after the release select nothing more.
  view.mouse_moved(wexa::Point(x_of_2, 15), wexa::Point(0, 0));
  EXPECT_EQ(first->selection(), "2..5");
  // A double click selects everything; a third click is a single press.
  view.mouse_pressed(1, 1);
  view.mouse_released(1);
  view.mouse_pressed(1, 2);
  view.mouse_released(1);
  EXPECT_EQ(first->selection(), "0..6");
  view.mouse_pressed(1, 3);
  view.mouse_released(1);
  EXPECT_EQ(first->selection(), "2..2");
  EXPECT_TRUE(edit.is_editing());
}

// A click, Tab, and a click on the field the edit left make a double click
// for the window system: its second press is not the new field's to select
// in, it is a press elsewhere.
TEST_F(FrameTextFieldTest, ASecondClickOutsideTheEditIsAPress) {
  second->edit->set_text("de");
  edit_first("abc");
  key(code(ulix::Key::Code_TAB), "\t");
  view.process_postponed();
  ASSERT_TRUE(second->edit->is_editing());
  view.mouse_moved(wexa::Point(20, 15), wexa::Point(0, 0));
  view.mouse_pressed(1, 2);
  view.mouse_released(1);
  EXPECT_FALSE(second->edit->is_editing());
  EXPECT_EQ(second->selection(), "2..2");
  EXPECT_TRUE(first->edit->is_editing());
  EXPECT_EQ(first->selection(), "0..3");
  // Beside the field, on the button: the button clicks.
  view.mouse_moved(wexa::Point(130, 15), wexa::Point(0, 0));
  view.mouse_pressed(1, 2);
  view.mouse_released(1);
  EXPECT_FALSE(first->edit->is_editing());
  EXPECT_EQ(clicks, 1);
}

TEST_F(FrameTextFieldTest, LosingFocusOrInputEndsTheEdit) {
  edit_first("abc");
  // Another frame takes the keyboard focus.
  first->edit->give_keyboard_focus_to_next();
  view.process_postponed();
  EXPECT_EQ(first->reports, (Log{"5 3..3", "5 3..3", "3"}));
  EXPECT_FALSE(first->edit->is_editing());
  // User input lost ends the edit with type 2.
  second->reports.clear();
  view.user_input_lost();
  EXPECT_FALSE(second->edit->is_editing());
  EXPECT_EQ(second->reports.back(), "2");
}

TEST_F(FrameTextFieldTest, ADragCutShortLeavesTheNextEditAlone) {
  edit_first("abcdef");
  view.mouse_moved(wexa::Point(10 + first->edit->get_caret_x(2), 15), wexa::Point(0, 0));
  view.mouse_pressed(1, 1);
  view.user_input_lost();
  EXPECT_FALSE(first->edit->is_editing());
  // The next edit begins with everything selected, and its first release
  // keeps it so.
  view.mouse_pressed(1, 1);
  view.mouse_released(1);
  EXPECT_TRUE(first->edit->is_editing());
  EXPECT_EQ(first->selection(), "0..6");
}

TEST_F(FrameTextFieldTest, ExitKeysEndTheEditWithTheirReport) {
  first->edit->add_validate_key(code(ulix::Key::Code_RETURN));
  first->edit->add_end_key(code(ulix::Key::Code_ESCAPE));
  edit_first("abc");
  key(code(ulix::Key::Code_RETURN), "\r");
  EXPECT_EQ(first->reports, (Log{"5 3..3", "5 3..3", "3", "7", "1"}));
  edit_first("abc");
  key(code(ulix::Key::Code_ESCAPE), "\x1b");
  EXPECT_EQ(first->reports.back(), "2");
  EXPECT_FALSE(first->edit->is_editing());
  EXPECT_EQ(first->text.to_utf8(), "abc");
}

TEST_F(FrameTextFieldTest, TheIBeamShowsOverTheFieldOnly) {
  auto& app = ulix::Application::use_instance();
  ulix::Cursor* ibeam =
      ulix::CursorManager::use_instance().get_cursor(FrameTextField::IBEAM_IMAGE, FrameTextField::IBEAM_HOT_SPOT);
  ASSERT_NE(ibeam, nullptr);
  const auto cursor_at = [&](float x, float y) {
    view.mouse_moved(wexa::Point(x, y), wexa::Point(0, 0));
    app.update_cursor();
    return app.get_current_kind() == ulix::Application::CursorKind_CUSTOM && app.get_current_cursor() == ibeam;
  };
  first->edit->set_text("abc");
  // Not editing: over the field, beside it, back.
  EXPECT_TRUE(cursor_at(20, 15));
  EXPECT_FALSE(cursor_at(130, 15));
  EXPECT_FALSE(cursor_at(5, 15));
  EXPECT_TRUE(cursor_at(100, 15));
  // Editing (the field holds the mouse): the same.
  view.mouse_pressed(1, 1);
  view.mouse_released(1);
  ASSERT_TRUE(first->edit->is_editing());
  EXPECT_TRUE(cursor_at(20, 15));
  EXPECT_FALSE(cursor_at(130, 15));
  EXPECT_FALSE(cursor_at(20, 35));
  EXPECT_TRUE(cursor_at(105, 25 - 6));
}

TEST_F(FrameTextFieldTest, AMissingEditMenuIsLoggedAndTheKeysStillWork) {
  edit_menu->clear_std_delegate();
  ulix::MenuBar::use_instance().get_root().clear();
  ulix::MenuBar::use_instance().update();
  edit_menu = nullptr;
  testsupport::LogCapture log;
  put_on_clipboard("p");
  edit_first("abc");
  EXPECT_EQ(log.starting_with("cannot find menu with std id"),
            (Log{"cannot find menu with std id 4", "cannot find menu with std id 3", "cannot find menu with std id 5",
                 "cannot find menu with std id 6"}));
  key(letter('v', true));
  EXPECT_EQ(first->text.to_utf8(), "p");
}

}  // namespace
