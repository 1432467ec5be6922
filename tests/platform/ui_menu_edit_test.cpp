// Popup menus answered by the responder, and the one-line EDIT control driven
// by typing and focus changes, as a subclassing owner sees them, and by the
// selection keys, the mouse and the clipboard.
#include <functional>
#include <string>

#include "golden.h"
#include "ui_fixture.h"
#include "win32/user_input.h"
#include "win32_testing_desktop.h"
#include "win32_testing_keyboard.h"

namespace {

using namespace ui_test;

// Builds a popup menu for each test. Because "More" is inserted by position 2, it lands before
// "Grayed", so the top level reads Open (0), separator (1), More (2), Grayed (3). That order is
// the one the responder test checks.
struct MenuFixture : ::testing::Test {
  void SetUp() override {
    register_class(u"MenuOwner", 0);
    owner = CreateWindowExW(0, u"MenuOwner", u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                            nullptr);
    menu = CreatePopupMenu();
    // The doubled ampersand and the mnemonic ampersand stay in the text as given; the responder
    // sees "&Open && close" unchanged.
    AppendMenuA(menu, MF_STRING, 10, "&Open && close");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING | MF_GRAYED, 11, "Grayed");
    HMENU sub = CreatePopupMenu();
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_DATA;
    info.wID = 20;
    info.fState = MFS_CHECKED;
    info.dwItemData = 120;
    info.dwTypeData = const_cast<char*>("Deep");
    // The submenu's only item is id 20, checked and carrying item data 120; MIIM_DATA in the mask
    // is what makes dwItemData count.
    InsertMenuItemA(sub, 0, TRUE, &info);
    InsertMenuA(menu, 2, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "More");
    // Pumping first and then clearing the log and the recorded requests means each test sees only
    // the messages and menu requests it causes itself.
    pump();
    log().clear();
    win32test::clear_menu_requests();
  }
  void TearDown() override {
    // The responder is reset before anything else, so a lambda installed by one test never answers
    // a later one.
    win32test::set_menu_responder(nullptr);
    // Some tests destroy the menu themselves, so it is destroyed only if it is still a menu. The
    // count check below then proves that destroying the top menu also removed its submenu.
    if (IsMenu(menu)) DestroyMenu(menu);
    if (IsWindow(owner)) DestroyWindow(owner);
    EXPECT_EQ(win32test::menu_count(), 0u);
  }
  HWND owner = nullptr;
  HMENU menu = nullptr;
};

TEST_F(MenuFixture, TheResponderSeesTheTreeAndItsAnswerComesBack) {
  // The answer is the child's id (20) only when the request mirrors the tree built in SetUp; any
  // other shape answers 0, a dismissal, and the return check then fails.
  win32test::set_menu_responder([](const win32test::MenuRequest& r) -> uint32_t {
    return r.items.size() == 4 && r.items[2].text == "More" ? r.items[2].children[0].id : 0;
  });
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, 30, 40, 0, owner, nullptr), 20);
  pump();
  // The owner hears only these three messages, in this order: the menu loop opens, the menu is
  // initialised, and the loop closes.
  std::vector<Seen> expected{Seen{owner, WM_ENTERMENULOOP, TRUE, 0},
                             Seen{owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0},
                             Seen{owner, WM_EXITMENULOOP, TRUE, 0}};
  EXPECT_EQ(log(), expected);  // no WM_COMMAND with TPM_RETURNCMD
  auto requests = win32test::menu_requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& items = requests[0].items;
  EXPECT_EQ(requests[0].x, 30);
  EXPECT_EQ(requests[0].y, 40);
  EXPECT_EQ(requests[0].owner, owner);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].text, "&Open && close");
  EXPECT_EQ(items[0].id, 10u);
  EXPECT_TRUE(items[1].separator);
  EXPECT_EQ(items[2].text, "More");
  ASSERT_EQ(items[2].children.size(), 1u);
  EXPECT_TRUE(items[2].children[0].checked);
  EXPECT_EQ(items[2].children[0].data, 120u);
  EXPECT_TRUE(items[3].grayed);
}

TEST_F(MenuFixture, AnswersAreCheckedAndWithoutReturnCmdACommandIsPosted) {
  struct Case {
    uint32_t answer;
    UINT flags;
    BOOL result;
    bool command;
  };
  // With TPM_RETURNCMD the result is the chosen id, or 0 when the item is grayed, unknown or
  // dismissed. Without it the result is TRUE even for a dismissal, and a WM_COMMAND follows only
  // for a real choice. TPM_NONOTIFY suppresses that command.
  const Case cases[] = {
      {10, TPM_RETURNCMD, 10, false},
      {11, TPM_RETURNCMD, 0, false},  // grayed: not choosable
      {99, TPM_RETURNCMD, 0, false},  // no such item
      {0, TPM_RETURNCMD, 0, false},   // dismissed
      {10, 0, TRUE, true},
      {0, 0, TRUE, false},
      {10, TPM_NONOTIFY, TRUE, false},
  };
  for (const Case& c : cases) {
    log().clear();
    // The lambda captures the loop's case by reference. Each iteration installs a new responder,
    // and TearDown clears the last one while the array still exists.
    win32test::set_menu_responder([&](const win32test::MenuRequest&) { return c.answer; });
    EXPECT_EQ(TrackPopupMenu(menu, c.flags, 0, 0, 0, owner, nullptr), c.result) << c.answer << " " << c.flags;
    pump();
    bool command = false;
    // The whole log is scanned for a WM_COMMAND whose wparam is the answer; for answer 0 no such
    // message may appear.
    for (const Seen& s : log()) command = command || (s.message == WM_COMMAND && s.wparam == c.answer);
    EXPECT_EQ(command, c.command) << c.answer << " " << c.flags;
  }
}

TEST_F(MenuFixture, HandlesAreValidated) {
  SetLastError(0);
  // The handle value is one the test never created, so the call fails and sets the matching last
  // error; the next call does the same for a window.
  EXPECT_FALSE(TrackPopupMenu(reinterpret_cast<HMENU>(0x77), TPM_RETURNCMD, 0, 0, 0, owner, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
  EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, reinterpret_cast<HWND>(0x77), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  // The second DestroyMenu fails because the handle is already gone, and a zero menu count shows
  // that the submenu was freed with it.
  EXPECT_TRUE(DestroyMenu(menu));  // its submenu goes with it
  EXPECT_FALSE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_EQ(win32test::menu_count(), 0u);
}

// An owner that tears the menu and itself down when the loop ends, as the
// editor's menu back end does: the choice still comes back.
HMENU g_menu_to_close = nullptr;
// When the menu loop ends, this procedure destroys the menu through the global and closes its own
// window. It returns 0 for WM_EXITMENULOOP, and DefWindowProcW handles WM_CLOSE by destroying the
// window.
LRESULT CALLBACK closing_owner(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_EXITMENULOOP) {
    DestroyMenu(g_menu_to_close);
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The owner is an invisible child window. TrackPopupMenu must still return the answer 10 after
// both the menu and the window are gone, and TearDown then finds neither left to destroy.
TEST_F(MenuFixture, AnOwnerClosingAtTheEndOfTheLoopStillGetsTheChoice) {
  register_class(u"ClosingOwner", 0, closing_owner);
  HWND closing = CreateWindowExW(0, u"ClosingOwner", u"ze menu", WS_CHILD, 5, 5, 200, 200, owner, nullptr, nullptr,
                                 nullptr);
  g_menu_to_close = menu;
  win32test::set_menu_responder([](const win32test::MenuRequest&) { return 10u; });
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, closing, nullptr), 10);
  EXPECT_FALSE(IsWindow(closing));
  EXPECT_FALSE(IsMenu(menu));
}

// The EDIT control, subclassed as an owner does.
WNDPROC g_edit_proc = nullptr;
// Logs the field's own key, focus and destroy messages with lparam set to 0, so the expected lists
// compare only window, message and wparam. Everything then goes on to the saved original
// procedure.
LRESULT CALLBACK subclassed_edit(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Only what the field sees (its parent hears EN_CHANGE and focus of its own).
  if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR || message == WM_SETFOCUS ||
      message == WM_KILLFOCUS || message == WM_DESTROY)
    log().push_back(Seen{hwnd, message, wparam, 0});
  return CallWindowProcA(g_edit_proc, hwnd, message, wparam, lparam);
}

struct EditFixture : ::testing::Test {
  void SetUp() override {
    register_class(u"EditHost", 0, DefWindowProcW);
    host = CreateWindowExW(0, u"EditHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, 80, 24, nullptr, nullptr, nullptr,
                           nullptr);
    // The ANSI EDIT class is created as a child of the host. The font, the text "1.5" and a full
    // selection are set before focus, so the first typed character replaces the whole text.
    edit = CreateWindowExA(0, "EDIT", "", 0x44000081, 10, 5, 60, 14, host, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    LOGFONTA description{};
    description.lfHeight = -14;
    font = CreateFontIndirectA(&description);
    // Subclassing returns the previous procedure, which subclassed_edit forwards to; it must be
    // stored before any message reaches the new procedure.
    g_edit_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassed_edit)));
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetWindowTextA(edit, "1.5");
    SendMessageA(edit, EM_SETSEL, 0, -1);
    ShowWindow(edit, SW_SHOW);
    SetFocus(edit);
    // SetUp's own focus and key messages are pumped and then cleared from the log.
    pump();
    log().clear();
  }
  void TearDown() override {
    // Destroying the host also destroys the child field. The font is deleted after that, and both
    // counts must then be zero.
    if (IsWindow(host)) DestroyWindow(host);
    DeleteObject(font);
    EXPECT_EQ(win32test::window_count(), 0u);
    EXPECT_EQ(win32test::gdi_object_count(), 0u);
  }
  std::string text() {
    char buffer[64] = {};
    // At most 63 characters are read, plus the terminator.
    GetWindowTextA(edit, buffer, sizeof buffer);
    return buffer;
  }
  HWND host = nullptr;
  HWND edit = nullptr;
  HFONT font = nullptr;
};

// Builds the log that typing text should produce: a down, a character and an up for each
// character. Enter and Escape carry their own virtual keys and every other character carries
// VK_PACKET.
std::vector<Seen> typed(HWND edit, const std::u16string& text) {
  std::vector<Seen> seen;
  for (char16_t c : text) {
    WPARAM vk = c == u'\r' ? VK_RETURN : c == u'\x1b' ? VK_ESCAPE : VK_PACKET;
    seen.push_back(Seen{edit, WM_KEYDOWN, vk, 0});
    seen.push_back(Seen{edit, WM_CHAR, static_cast<WPARAM>(c), 0});
    seen.push_back(Seen{edit, WM_KEYUP, vk, 0});
  }
  return seen;
}

TEST_F(EditFixture, TypingEnterEscapeAndFocusLossInTheWindowsOrder) {
  EXPECT_EQ(GetFocus(), edit);
  win32::type_text(u"0.25\r");
  pump();
  EXPECT_EQ(log(), typed(edit, u"0.25\r"));
  EXPECT_EQ(text(), "0.25");  // the selection was replaced; Enter inserts nothing
  log().clear();
  win32::type_text(u"\x1b");
  pump();
  EXPECT_EQ(log(), typed(edit, u"\x1b"));
  EXPECT_EQ(text(), "0.25");
  log().clear();
  // Backspace removes the 5 at the caret and the 7 goes in its place, so "0.25" becomes "0.27".
  win32::type_text(u"\b7");
  pump();
  EXPECT_EQ(text(), "0.27");
  log().clear();
  SetFocus(host);
  // WM_KILLFOCUS carries the window taking the focus, here the host.
  EXPECT_EQ(log(), (std::vector<Seen>{Seen{edit, WM_KILLFOCUS, reinterpret_cast<WPARAM>(host), 0}}));
  log().clear();
  SetFocus(edit);
  DestroyWindow(edit);
  // WM_SETFOCUS carries the window that lost the focus. Destroying the focused field then sends
  // WM_KILLFOCUS with no successor, before WM_DESTROY.
  EXPECT_EQ(log(), (std::vector<Seen>{Seen{edit, WM_SETFOCUS, reinterpret_cast<WPARAM>(host), 0},
                                      Seen{edit, WM_KILLFOCUS, 0, 0}, Seen{edit, WM_DESTROY, 0, 0}}));
}

TEST_F(EditFixture, ClickingTheFieldFocusesItAndTextGoesThroughBothEntries) {
  SetFocus(host);
  win32::click(edit, 2, 2);
  pump();
  EXPECT_EQ(GetFocus(), edit);
  // The click leaves the text "1.5" as it was, which is 3 characters.
  EXPECT_EQ(GetWindowTextLengthW(edit), 3);
  SetWindowTextW(edit, u"\u00e9t\u00e9");
  char narrow[8] = {};
  // Three UTF-16 characters become 5 bytes, since each é takes two.
  EXPECT_EQ(GetWindowTextA(edit, narrow, sizeof narrow), 5);
  EXPECT_EQ(std::string(narrow), "\xc3\xa9t\xc3\xa9");  // the ANSI code page, UTF-8
  char small[3] = {};
  // A 3-byte buffer holds at most 2 bytes plus the terminator, so the count returned is 2.
  EXPECT_EQ(GetWindowTextA(edit, small, sizeof small), 2);
}

TEST_F(EditFixture, AFocusedFieldWithItsTextSelectedLooksTheSame) {
  vsthost::Picture shown;
  win32::Image image = win32::window_pixels(host);
  shown.width = image.width;
  shown.height = image.height;
  shown.pixels = image.pixels;
  // Pictures of the whole host are compared with stored images, first with the text selected and
  // then after typing over it.
  EXPECT_TRUE(golden::matches(shown, GOLDEN_DIR, OUT_DIR, "edit_selected"));
  win32::type_text(u"0.25");
  pump();
  image = win32::window_pixels(host);
  shown.pixels = image.pixels;
  EXPECT_TRUE(golden::matches(shown, GOLDEN_DIR, OUT_DIR, "edit_typed"));
}

// The field as a user selects in it. Its text "12 dB" lies centred in 8-pixel
// cells (the stand-in's face at 14 pixels): boundary k at x = 10 + 8k.
struct EditSelection : EditFixture {
  void SetUp() override {
    EditFixture::SetUp();
    win32test::hold_clock(true);  // double clicks by the moved clock only
    win32test::clear_clipboard();
  }
  void TearDown() override {
    win32test::reset_keyboard();
    win32test::clear_clipboard();
    win32test::hold_clock(false);
    EditFixture::TearDown();
  }
  // The x of boundary k in "12 dB"; for example at(1) = 18 lies between '1' and '2', and at(4) =
  // 42 lies between 'd' and 'B'.
  static int at(int boundary) { return 10 + 8 * boundary; }
  // The modifier goes down first and up last around the key, and a single pump delivers all four
  // events.
  void key(unsigned vk, unsigned modifier = 0) {
    if (modifier) win32::inject_key(edit, modifier, true);
    win32::inject_key(edit, vk, true);
    win32::inject_key(edit, vk, false);
    if (modifier) win32::inject_key(edit, modifier, false);
    pump();
  }
  // The left button pressed at x (null: released), or the pointer moved there.
  void press(int x) { input(x, [] { win32::press(win32::Button::kLeft); }); }
  void move(int x) { input(x, [] {}); }
  void release(int x) { input(x, [] { win32::release(win32::Button::kLeft); }); }
  void click(int x) {
    press(x);
    release(x);
  }
  void input(int x, const std::function<void()>& then) {
    // The pointer moves to x at height 7 inside the field before the button acts, so a press or
    // release happens where the pointer is.
    win32::move_to(edit, x, 7);
    then();
    pump();
  }
  std::u16string clipboard() {
    std::u16string text;
    win32test::clipboard_text(&text);
    return text;
  }
  // Another program's copy.
  static void set_clipboard(const std::u16string& text) {
    // Encodes the text as UTF-16 little-endian with a terminating NUL, low byte first; "kept"
    // gives 10 bytes.
    std::vector<uint8_t> bytes;
    for (char16_t c : text + u'\0') {
      bytes.push_back(static_cast<uint8_t>(c & 0xFF));
      bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    win32::set_clipboard_bytes(CF_UNICODETEXT, bytes);
  }
};

TEST_F(EditSelection, KeysMouseAndClipboardSelectWhatTypingReplaces) {
  using Steps = std::function<void(EditSelection&)>;
  struct Case {
    const char* what;
    Steps steps;
    const char16_t* typed;
    const char* text;           // the field's text at the end
    const char16_t* clipboard;  // what the clipboard holds then (null: not looked at)
  } cases[] = {
      {"Shift+Home from the end", [](EditSelection& f) { f.key(VK_END); f.key(VK_HOME, VK_SHIFT); }, u"7", "7",
       nullptr},
      {"Shift+Left twice from the end",
       [](EditSelection& f) { f.key(VK_END); f.key(VK_LEFT, VK_SHIFT); f.key(VK_LEFT, VK_SHIFT); }, u"7", "12 7",
       nullptr},
      {"Shift+Right twice and back once",
       [](EditSelection& f) {
         // Home, then two Shift+Right select "12", and Shift+Left shrinks that to "1", so typing 7
         // gives "72 dB".
         f.key(VK_HOME);
         f.key(VK_RIGHT, VK_SHIFT);
         f.key(VK_RIGHT, VK_SHIFT);
         f.key(VK_LEFT, VK_SHIFT);
       },
       u"7", "72 dB", nullptr},
      {"Shift+End from the middle", [](EditSelection& f) { f.key(VK_HOME); f.key(VK_RIGHT); f.key(VK_END, VK_SHIFT); },
       u"7", "17", nullptr},
      {"Left leaves a selection at its left side",
       [](EditSelection& f) { f.key(VK_END); f.key(VK_LEFT, VK_SHIFT); f.key(VK_LEFT, VK_SHIFT); f.key(VK_LEFT); },
       u"7", "12 7dB", nullptr},
      {"Right leaves it at its right side", [](EditSelection& f) { f.key(VK_RIGHT); }, u"7", "12 dB7", nullptr},
      {"Ctrl+A", [](EditSelection& f) { f.key(VK_HOME); f.key('A', VK_CONTROL); }, u"7", "7", nullptr},
      {"Backspace removes the selection",
       [](EditSelection& f) { f.key(VK_HOME); f.key(VK_RIGHT, VK_SHIFT); f.key(VK_RIGHT, VK_SHIFT); f.key(VK_BACK); },
       u"", " dB", nullptr},
      {"Delete removes the selection",
       [](EditSelection& f) { f.key(VK_END); f.key(VK_LEFT, VK_SHIFT); f.key(VK_LEFT, VK_SHIFT); f.key(VK_DELETE); },
       u"", "12 ", nullptr},
      {"a click puts the caret", [](EditSelection& f) { f.click(at(1)); }, u"7", "172 dB", nullptr},
      {"a drag selects", [](EditSelection& f) { f.press(at(1)); f.move(at(3)); f.release(at(4)); }, u"7", "17B",
       nullptr},
      {"a drag leftwards out of the field selects to the start",
       [](EditSelection& f) { f.press(at(3)); f.move(-8); f.release(-8); }, u"7", "7dB", nullptr},
      {"Shift and a click extend the selection",
       [](EditSelection& f) {
         // The click puts the caret at boundary 4. After the clock moves, Shift with a click at
         // boundary 1 selects "2 d", and typing 7 gives "17B".
         f.click(at(4));
         win32test::advance_clock_ms(1000);  // the next click is one of its own
         win32::inject_key(f.edit, VK_SHIFT, true);
         f.click(at(1));
         win32::inject_key(f.edit, VK_SHIFT, false);
       },
       u"7", "17B", nullptr},
      {"a double click selects a word",
       [](EditSelection& f) {
         // x = 40 lies in the cell of 'd' (34 to 42), so the double click selects "dB".
         f.click(at(4) - 2);
         f.click(at(4) - 2);
       },
       u"7", "12 7", nullptr},
      {"a double click on the number",
       [](EditSelection& f) {
         // x = 21 lies in the cell of '2' (18 to 26), so the double click selects the number "12".
         f.click(at(1) + 3);
         f.click(at(1) + 3);
       },
       u"7", "7 dB", nullptr},
      {"Ctrl+C copies the selection and leaves the text",
       [](EditSelection& f) {
         // Two Shift+Left from the end select "dB", which Ctrl+C copies without changing the text.
         f.key(VK_END);
         f.key(VK_LEFT, VK_SHIFT);
         f.key(VK_LEFT, VK_SHIFT);
         f.key('C', VK_CONTROL);
       },
       u"", "12 dB", u"dB"},
      {"Ctrl+X takes it out, Ctrl+V puts it back elsewhere",
       [](EditSelection& f) {
         // The cut takes out "12", and after End the paste appends it, giving " dB12".
         f.key(VK_HOME);
         f.key(VK_RIGHT, VK_SHIFT);
         f.key(VK_RIGHT, VK_SHIFT);
         f.key('X', VK_CONTROL);
         f.key(VK_END);
         f.key('V', VK_CONTROL);
       },
       u"", " dB12", u"12"},
      {"Ctrl+V replaces the selection",
       [](EditSelection& f) { f.set_clipboard(u"-3.5"); f.key('A', VK_CONTROL); f.key('V', VK_CONTROL); }, u"", "-3.5",
       nullptr},
      {"a pasted text's first line, without control characters",
       [](EditSelection& f) {
         // Only the first line is pasted, and the tab is dropped, so "4\t2.5" goes in as "42.5".
         f.set_clipboard(u"4\t2.5\r\nsecond line");
         f.key('A', VK_CONTROL);
         f.key('V', VK_CONTROL);
       },
       u"", "42.5", nullptr},
      {"an empty clipboard pastes nothing", [](EditSelection& f) { f.key('A', VK_CONTROL); f.key('V', VK_CONTROL); },
       u"", "12 dB", nullptr},
      {"Ctrl+C with nothing selected keeps the clipboard",
       [](EditSelection& f) { f.set_clipboard(u"kept"); f.key(VK_END); f.key('C', VK_CONTROL); }, u"", "12 dB",
       u"kept"},
  };
  // Each case starts from "12 dB" fully selected and an empty clipboard. It then runs its steps,
  // types its text, and checks the field's text, the clipboard when one is given, and that no
  // window holds the mouse capture.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    win32test::clear_clipboard();
    SetWindowTextW(edit, u"12 dB");
    SendMessageW(edit, EM_SETSEL, 0, -1);
    win32test::advance_clock_ms(1000);  // no double click across cases
    c.steps(*this);
    win32::type_text(c.typed);
    pump();
    EXPECT_EQ(text(), c.text);
    if (c.clipboard) {
      EXPECT_EQ(clipboard(), c.clipboard);
    }
    EXPECT_EQ(GetCapture(), nullptr) << "the drag ended with the button";
    // Resetting the keyboard clears any modifier that is still down, so it cannot carry into the
    // next case.
    win32test::reset_keyboard();
  }
}

}  // namespace
