// The text input on the real widgets: the Engine and V8 make them in a
// headless window that the render thread draws; keys, characters, clicks
// and the clipboard come through the stand-in as a user's would; looks are
// read from the window's pixels. The page: two inputs chained for Tab and a
// button beside the first, as on the folder page. The drawing clock moves
// only when a test moves it.
//
// Golden pictures lie in golden/ (VELBRIN_UPDATE_GOLDEN=1 rewrites them;
// look at them before committing); a mismatch and the whole window for a
// person to look at go to the build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "WidgetTextField.h"
#include "golden.h"
#include "log_capture.h"
#include "nuv/dravo/TextField.h"
#include "nuv/ulix/Application.h"
#include "nuv/wexa/BundleView.h"
#include "WidgetWindow.h"
#include "widget_session.h"
#include "win32/user_input.h"
#include "win32_testing_desktop.h"

using nuv::pinst::Engine;
using nuv::pinst::WidgetTextField;
using pinst_test::WidgetSession;

namespace {

// The first input as the folder page places it, the second below it, the
// button at the first one's right.
constexpr int kX = 56, kY = 193, kWidth = 300, kHeight = 19;
constexpr int kSecondY = 233;
const char* const kIntoFirst = "click 100 200\n";
const char* const kIntoSecond = "click 100 240\n";
const char* const kOnButton = "click 390 205\n";
const char* const kNowhere = "click 250 320\n";

struct Page {
  int window = 0;
  int first = 0;
  int second = 0;
  int button = 0;
};

int make_input(Engine& e, int y) {
  return e.api_gui_create_text_input("rsrc://nuv.text", 1, 1, 1, 1, kX, y, kWidth, kHeight, "Cousine", 14);
}

// Chained both ways, as set_focus_chain chains two inputs.
Page make_page(Engine& e) {
  Page p;
  p.window = e.api_gui_create_window("Text", 500, 350);
  p.first = make_input(e, kY);
  p.second = make_input(e, kSecondY);
  p.button = e.api_gui_create_button("rsrc://nuv.select", 374, 191);
  e.api_gui_set_next_focus(p.first, p.second);
  e.api_gui_set_next_focus(p.second, p.first);
  e.api_gui_synchronize();
  return p;
}

// What one input shows and holds, read on the GUI thread.
struct Field {
  bool editing = false;
  std::string selection;  // anchor..caret
  float offset = 0;       // the editing frame's x in the input
  float text_x = 0;       // the drawn text's x in the input
  float caret_alpha = 0;  // the caret colour last set
  float end_x = 0;        // the caret's x at the text's end, in the frame
};

Field field_of(WidgetSession& s, int id) {
  Field f;
  s.on_gui([&] {
    auto* widget = dynamic_cast<WidgetTextField*>(s.widget(id));
    ASSERT_NE(widget, nullptr);
    nuv::pinst::FrameTextField& edit = *widget->get_edit_frame();
    f.editing = edit.is_editing();
    f.selection = std::to_string(edit.get_anchor()) + ".." + std::to_string(edit.get_caret());
    f.offset = edit.get_origin().x;
    f.text_x = widget->get_text_primitive()->_position.get().x;
    f.caret_alpha = widget->get_text_primitive()->_caret_color.get().get_a();
    f.end_x = edit.get_text_width();
  });
  return f;
}

std::u16string clipboard(WidgetSession& s) {
  std::u16string text = u"<none>";
  s.on_gui([&] {
    if (!win32test::clipboard_text(&text)) text = u"<none>";
  });
  return text;
}

std::string out_path(const std::string& name) { return std::string(OUT_DIR) + "/" + name; }

TEST(TextSession, EditingKeysThroughTheStandIn) {
  const struct {
    const char* what;
    const char* start;
    const char* steps;
    const char* text;
    const char* selection;
  } cases[] = {
      {"End, Backspace", "abc", "key end\nkey backspace\n", "ab", "2..2"},
      {"typing over the whole text", "abc", "type x\n", "x", "1..1"},
      {"Shift+Left twice", "abc", "key end\nkey shift+left\nkey shift+left\n", "abc", "3..1"},
      {"then Left", "abc", "key end\nkey shift+left\nkey shift+left\nkey left\n", "abc", "1..1"},
      {"Home, Delete", "abc", "key home\nkey delete\n", "bc", "0..0"},
      {"Home, Shift+End", "abc", "key home\nkey shift+end\n", "abc", "0..3"},
      {"Right collapses", "abc", "key right\n", "abc", "3..3"},
      // a, e and a combining acute accent (one cluster), c.
      {"Left over the cluster", "ae\xcc\x81" "c", "key end\nkey left\nkey left\n", "ae\xcc\x81" "c", "1..1"},
      {"Backspace takes the cluster", "ae\xcc\x81" "c", "key end\nkey left\nkey backspace\n", "ac", "1..1"},
      {"Delete takes the cluster", "ae\xcc\x81" "c", "key home\nkey right\nkey delete\n", "ac", "1..1"},
      {"a cluster typed", "", "type ae\xcc\x81" "c\nkey left\nkey left\n", "ae\xcc\x81" "c", "1..1"},
      {"Enter and Escape change nothing", "abc", "key end\nkey enter\nkey escape\n", "abc", "3..3"},
      {"other Ctrl+letters change nothing", "abc", "key ctrl+b\nkey ctrl+z\nkey ctrl+shift+c\n", "abc", "0..3"},
  };
  WidgetSession session;
  ASSERT_TRUE(session.run([&](Engine& e) {
    const Page page = make_page(e);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      session.input(kNowhere);
      e.api_gui_set_text(page.first, c.start);
      session.input(std::string(kIntoFirst) + c.steps);
      EXPECT_EQ(e.api_gui_get_text(page.first), c.text);
      const Field f = field_of(session, page.first);
      EXPECT_TRUE(f.editing);
      EXPECT_EQ(f.selection, c.selection);
    }
  })) << session.error();
}

TEST(TextSession, ClipboardKeysThroughTheStandIn) {
  const struct {
    const char* what;
    const char* steps;
    const char* text;
    std::u16string clipboard;
  } cases[] = {
      {"Ctrl+C with everything selected", "key ctrl+c\n", "abc", u"abc"},
      {"Ctrl+C without a selection", "key end\nkey ctrl+c\n", "abc", u"before"},
      {"Ctrl+X with a selection", "key end\nkey shift+left\nkey ctrl+x\n", "ab", u"c"},
      {"Ctrl+X without", "key end\nkey ctrl+x\n", "abc", u"before"},
      {"Ctrl+V over the selection", "key ctrl+v\n", "before", u"before"},
      {"Ctrl+V at the end, once", "key end\nkey ctrl+v\n", "abcbefore", u"before"},
      {"Ctrl+A, Ctrl+X, Ctrl+V, Ctrl+V", "key end\nkey ctrl+a\nkey ctrl+x\nkey ctrl+v\nkey ctrl+v\n", "abcabc",
       u"abc"},
      {"Ctrl+Shift+C", "key ctrl+shift+c\n", "abc", u"before"},
      {"Ctrl+Shift+V", "key ctrl+shift+v\n", "abc", u"before"},
      {"Enter, Escape", "key enter\nkey escape\n", "abc", u"before"},
  };
  WidgetSession session;
  ASSERT_TRUE(session.run([&](Engine& e) {
    const Page page = make_page(e);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      session.input(kNowhere);
      e.api_gui_set_text(page.first, "abc");
      session.input(std::string("clipboard before\n") + kIntoFirst + c.steps);
      EXPECT_EQ(e.api_gui_get_text(page.first), c.text);
      EXPECT_EQ(clipboard(session), c.clipboard);
    }
    // Before any edit the keys reach no input.
    session.input(kNowhere);
    e.api_gui_set_text(page.second, "xyz");
    session.input("clipboard kept\nkey ctrl+c\nkey ctrl+x\nkey ctrl+v\nkey ctrl+a\n");
    EXPECT_EQ(clipboard(session), u"kept");
    EXPECT_EQ(e.api_gui_get_text(page.second), "xyz");
  })) << session.error();
}

TEST(TextSession, GetTextGivesExactlyWhatWasTypedOrPasted) {
  // Characters the font has no glyph for (CJK, an emoji) among others.
  const std::string typed = "C:\\Programme \xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac";
  const std::string pasted = "\xf0\x9f\x98\x80 \xe2\x9c\x93 z";
  WidgetSession session;
  ASSERT_TRUE(session.run([&](Engine& e) {
    const Page page = make_page(e);
    session.input(std::string(kIntoFirst) + "type " + typed + "\nclipboard " + pasted + "\nkey ctrl+v\n");
    EXPECT_EQ(e.api_gui_get_text(page.first), typed + pasted);
    // What set_text gives back: up to the first sequence that does not decode.
    e.api_gui_set_text(page.second, "ok\xc3\xa9\xff" "lost");
    EXPECT_EQ(e.api_gui_get_text(page.second), "ok\xc3\xa9");
  })) << session.error();
}

// Folders in the user's form: the input shows what the Engine's user paths
// make of the script's text, and gives the script its own form back, of a
// text set and of one typed.
TEST(TextSession, TheFieldShowsAndTakesFoldersInTheUsersForm) {
  WidgetSession session;
  ASSERT_TRUE(session.run([&](Engine& e) {
    const Page page = make_page(e);
    session.on_gui([&] {
      e.set_user_paths({[](const std::string& text) { return text.rfind("Z:", 0) == 0 ? "/" + text.substr(3) : text; },
                        [](const std::string& text) { return text.rfind("/", 0) == 0 ? "Z:\\" + text.substr(1) : text; }, {}});
    });
    auto shown = [&] {
      std::string text;
      session.on_gui([&] { text = dynamic_cast<WidgetTextField*>(session.widget(page.first))->get_text(); });
      return text;
    };
    e.api_gui_set_text(page.first, "Z:\\vst");
    EXPECT_EQ(shown(), "/vst");
    EXPECT_EQ(e.api_gui_get_text(page.first), "Z:\\vst");
    session.input(std::string(kIntoFirst) + "key ctrl+a\ntype /my vst\n");
    EXPECT_EQ(shown(), "/my vst");
    EXPECT_EQ(e.api_gui_get_text(page.first), "Z:\\my vst");
    // Other texts as they are.
    e.api_gui_set_text(page.first, "vst");
    EXPECT_EQ(e.api_gui_get_text(page.first), "vst");
    session.on_gui([&] { e.set_user_paths({}); });
  })) << session.error();
}

// Through the script interface: the chain set by set_focus_chain, Tab and
// Shift+Tab, and a press on the button while an input edits, which ends the
// edit and clicks the button in that one press.
TEST(TextSession, TabAlongTheChainAndAPressOnTheButton) {
  WidgetSession session;
  ASSERT_TRUE(session.set_steps(std::string(kIntoFirst) +
                                "type X\nkey tab\ntype Y\nkey shift+tab\nkey end\ntype Z\nkey tab\nkey tab\n" +
                                kOnButton))
      << session.error();
  testsupport::LogCapture log;
  EXPECT_EQ(session.run_js("nuv.gui.create_window({title: 'T', width: 500, height: 350});"
                           "var a = nuv.gui.create_text_input({x: 56, y: 193, width: 300, height: 19,"
                           "  sprung: {path: 'rsrc://nuv.text', x: 1, y: 1, width: 1, height: 1},"
                           "  font: {name: 'Cousine', size: 14}});"
                           "var b = nuv.gui.create_text_input({x: 56, y: 233, width: 300, height: 19,"
                           "  sprung: {path: 'rsrc://nuv.text', x: 1, y: 1, width: 1, height: 1},"
                           "  font: {name: 'Cousine', size: 14}});"
                           "var select = nuv.gui.create_button({path: 'rsrc://nuv.select', x: 374, y: 191});"
                           "nuv.gui.set_focus_chain([a, b]);"
                           "nuv.gui.set_text({ref: a, text: 'first'});"
                           "nuv.gui.set_text({ref: b, text: 'second'});"
                           "nuv.gui.synchronize();"
                           "var signal = nuv.gui.wait_signal();"
                           "nuv.console.log('signal ' + (signal === select));"
                           "nuv.console.log('a ' + nuv.gui.get_text({ref: a}));"
                           "nuv.console.log('b ' + nuv.gui.get_text({ref: b}));"),
            0)
      << session.error();
  EXPECT_EQ(log.starting_with("V8: signal "), std::vector<std::string>{"V8: signal true"});
  // Each Tab selected the whole text of the input it reached; the second
  // Tab from b went round to a, the last back to b before the press.
  EXPECT_EQ(log.starting_with("V8: a "), std::vector<std::string>{"V8: a XZ"});
  EXPECT_EQ(log.starting_with("V8: b "), std::vector<std::string>{"V8: b Y"});
}

TEST(TextSession, TheEditMovesWithClicksAndTabAndHidesTheCaretItLeaves) {
  WidgetSession session;
  ASSERT_TRUE(session.run([&](Engine& e) {
    const Page page = make_page(e);
    e.api_gui_set_text(page.first, "abc");
    e.api_gui_set_text(page.second, "de");
    // Before any edit the caret is transparent.
    EXPECT_EQ(field_of(session, page.first).caret_alpha, 0.f);
    session.input(kIntoFirst);
    Field a = field_of(session, page.first);
    EXPECT_TRUE(a.editing);
    EXPECT_EQ(a.selection, "0..3");
    // Tab: the first ends at its end, caret hidden; the second edits with
    // all of its text selected.
    session.input("key tab\n");
    a = field_of(session, page.first);
    Field b = field_of(session, page.second);
    EXPECT_FALSE(a.editing);
    EXPECT_EQ(a.selection, "3..3");
    EXPECT_EQ(a.caret_alpha, 0.f);
    EXPECT_TRUE(b.editing);
    EXPECT_EQ(b.selection, "0..2");
    // A click into the first moves the edit back.
    session.input(kIntoFirst);
    a = field_of(session, page.first);
    b = field_of(session, page.second);
    EXPECT_TRUE(a.editing);
    EXPECT_EQ(a.selection, "0..3");
    EXPECT_FALSE(b.editing);
    EXPECT_EQ(b.selection, "2..2");
    EXPECT_EQ(b.caret_alpha, 0.f);
  })) << session.error();
}

TEST(TextSession, ALongPathScrollsToTheCaret) {
  const std::string path = "C:\\Program Files\\Common Files\\VST2\\Tarvel\\Velbrin VST2\\Presets\\Factory";
  WidgetSession session;
  ASSERT_TRUE(session.run([&](Engine& e) {
    const Page page = make_page(e);
    // Short texts never scroll.
    e.api_gui_set_text(page.second, "short");
    session.input(std::string(kIntoSecond) + "key end\nkey home\nkey end\n");
    EXPECT_EQ(field_of(session, page.second).offset, 0.f);

    // Set while not editing: the end shows, no caret.
    e.api_gui_set_text(page.first, path);
    Field f = field_of(session, page.first);
    ASSERT_GT(f.end_x, kWidth);
    EXPECT_FALSE(f.editing);
    // The text's end stands an inset before the field's right edge, as its
    // start stands after the left one.
    const float room = kWidth - 2 * WidgetTextField::TEXT_INSET_X;
    EXPECT_FLOAT_EQ(f.offset, room - f.end_x);
    EXPECT_FLOAT_EQ(f.text_x, f.offset + WidgetTextField::TEXT_INSET_X);
    EXPECT_EQ(f.caret_alpha, 0.f);
    // Home brings the start back; End puts the caret at the end of the room.
    session.input(std::string(kIntoFirst) + "key home\n");
    f = field_of(session, page.first);
    EXPECT_EQ(f.offset, 0.f);
    EXPECT_EQ(f.text_x, WidgetTextField::TEXT_INSET_X);
    session.input("key end\n");
    f = field_of(session, page.first);
    EXPECT_FLOAT_EQ(f.offset + f.end_x, room);
    // Left from the end moves the caret, not the text.
    session.input("key left\nkey left\n");
    EXPECT_FLOAT_EQ(field_of(session, page.first).offset, f.offset);
  })) << session.error();
}

TEST(TextSession, TheFieldScrolledToItsCaretWithSelectionAndCaret) {
  const std::string path = "C:\\Program Files\\Common Files\\VST2\\Tarvel\\Velbrin VST2";
  WidgetSession session;
  ASSERT_TRUE(session.run([&](Engine& e) {
    const Page page = make_page(e);
    e.api_gui_set_text(page.first, path);
    session.input(std::string(kIntoFirst) + "key end\n");
    // A moment into the caret's shown half.
    session.advance_clock_ms(100);
    // The input with a pixel of the page around it.
    const win32::Image caret = session.window_pixels();
    EXPECT_TRUE(golden::matches(pinst_test::to_picture(caret, kX - 1, kY - 1, kWidth + 2, kHeight + 2),
                                GOLDEN_DIR, OUT_DIR, "text_field_caret"));
    session.input("key shift+left\nkey shift+left\nkey shift+left\nkey shift+left\n");
    const win32::Image selection = session.window_pixels();
    EXPECT_TRUE(golden::matches(pinst_test::to_picture(selection, kX - 1, kY - 1, kWidth + 2, kHeight + 2),
                                GOLDEN_DIR, OUT_DIR, "text_field_selection"));
    // Amber behind the selected characters: more amber than before.
    const auto amber_count = [](const win32::Image& image) {
      int n = 0;
      for (int y = kY; y < kY + kHeight; ++y)
        for (int x = kX; x < kX + kWidth; ++x)
          if (WidgetSession::rgb(image, x, y) == 0xFFD500) ++n;
      return n;
    };
    EXPECT_EQ(amber_count(caret), 0);
    EXPECT_GT(amber_count(selection), 50);
    vsthost::write_png(out_path("text_field_page.png"), pinst_test::to_picture(selection));
  })) << session.error();
}

TEST(TextSession, TheIBeamShowsOverTheFieldOnly) {
  WidgetSession session;
  ASSERT_TRUE(session.run([&](Engine& e) {
    const Page page = make_page(e);
    e.api_gui_set_text(page.first, "abc");
    // The hot spot of the cursor in force, or (-1, -1) for a standard one.
    const auto hot_spot_at = [&](int x, int y) -> std::string {
      session.input("move " + std::to_string(x) + " " + std::to_string(y) + "\n");
      POINT spot{-1, -1};
      session.on_gui([&] {
        nuv::ulix::Application::use_instance().update_cursor();
        ICONINFO info{};
        if (nuv::ulix::Application::use_instance().get_current_kind() ==
                nuv::ulix::Application::CursorKind_CUSTOM &&
            GetIconInfo(win32test::current_cursor(), &info)) {
          spot = POINT{LONG(info.xHotspot), LONG(info.yHotspot)};
          if (info.hbmColor) DeleteObject(info.hbmColor);
          if (info.hbmMask) DeleteObject(info.hbmMask);
        }
      });
      return std::to_string(spot.x) + "," + std::to_string(spot.y);
    };
    const struct {
      int x, y;
    } before[] = {{100, 200}, {60, 195}, {350, 210}}, beside[] = {{380, 200}, {30, 200}, {100, 190}, {100, 215}};
    for (const auto& p : before) EXPECT_EQ(hot_spot_at(p.x, p.y), "3,8") << p.x << "," << p.y;
    for (const auto& p : beside) EXPECT_EQ(hot_spot_at(p.x, p.y), "-1,-1") << p.x << "," << p.y;
    session.input(kIntoFirst);
    ASSERT_TRUE(field_of(session, page.first).editing);
    for (const auto& p : before) EXPECT_EQ(hot_spot_at(p.x, p.y), "3,8") << "editing " << p.x << "," << p.y;
    for (const auto& p : beside) EXPECT_EQ(hot_spot_at(p.x, p.y), "-1,-1") << "editing " << p.x << "," << p.y;
  })) << session.error();
}

TEST(TextSession, AnInputReleasedWhileEditingLeavesNothingBehind) {
  WidgetSession session;
  ASSERT_TRUE(session.run([&](Engine& e) {
    const Page page = make_page(e);
    size_t frames_before = 0;
    session.on_gui([&] {
      nuv::ulix::Frame& plane = *session.current_window()->get_bundle_view()->get_slot_frame(0);
      for (nuv::ulix::Frame* f : plane) (void)f, ++frames_before;
    });
    for (int i = 0; i < 100; ++i) {
      const int id = make_input(e, 100);
      e.api_gui_set_next_focus(page.first, id);
      e.api_gui_set_text(id, "editing");
      e.api_gui_synchronize();
      session.input("click 100 105\ntype !\nclipboard x\n");
      ASSERT_EQ(e.api_gui_get_text(id), "!");
      e.api_gui_release(id);
      e.api_gui_synchronize();
    }
    // Tab from the first input, whose next is gone, ends its edit and
    // moves the focus nowhere.
    session.input(std::string(kIntoFirst) + "type p\nkey tab\ntype q\n");
    EXPECT_EQ(e.api_gui_get_text(page.first), "p");
    EXPECT_FALSE(field_of(session, page.first).editing);
    size_t frames_after = 0;
    session.on_gui([&] {
      nuv::ulix::Frame& plane = *session.current_window()->get_bundle_view()->get_slot_frame(0);
      for (nuv::ulix::Frame* f : plane) (void)f, ++frames_after;
    });
    EXPECT_EQ(frames_after, frames_before);
  })) << session.error();
}

}  // namespace
