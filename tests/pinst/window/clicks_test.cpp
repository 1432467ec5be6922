// Buttons, flip-flops and click zones through scripts on the real widgets:
// the looks read from the window's pixels while the pointer moves and
// presses, and what nuv.gui.wait_signal answers when the page driver
// releases. Golden pictures lie in golden/ (VELBRIN_UPDATE_GOLDEN=1
// rewrites them; look at them before committing); mismatches and a
// screenshot for a person go to the build folder (OUT_DIR).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../platform/golden.h"
#include "Engine.h"
#include "PngFile.h"
#include "WidgetButton.h"
#include "WidgetFlipFlop.h"
#include "log_capture.h"
#include "nuv/ulix/FrameSignal.h"
#include "../pinst_test_util.h"
#include "skin_picture.h"
#include "widget_session.h"
#include "win32/user_input.h"

namespace {

using nuv::pinst::Engine;
using pinst_test::WidgetSession;
using Strings = std::vector<std::string>;

constexpr int kAtX = 100, kAtY = 100;  // where the widget under test sits
constexpr const char* kTransparentWarning = "Tried to load a fully transparent image.";

// Test skins in the world's drive C: solid pictures told apart by colour.
struct TestSkin {
  const char* name;
  uint32_t rgb;
};
const TestSkin kTestSkins[] = {
    {"ff.off.png", 0x2040A0}, {"ff.off.over.png", 0x40A0E0}, {"ff.on.png", 0xA02020},
    {"ff.on.over.png", 0xE06040}, {"nover.off.png", 0x208020}, {"nover.on.png", 0x806000},
};
constexpr int kTestSkinW = 40, kTestSkinH = 20;

void write_test_skins() {
  for (const TestSkin& skin : kTestSkins) {
    vsthost::Picture picture;
    picture.width = kTestSkinW;
    picture.height = kTestSkinH;
    picture.pixels.assign(size_t(kTestSkinW) * kTestSkinH, skin.rgb | 0xFF000000u);
    const auto path = pinst_test::drive_c() / "skins" / skin.name;
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(vsthost::write_png(path.string(), picture));
  }
}

// A skin as it shows over the white background, 0xRRGGBB per pixel.
struct Look {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
};

Look load_look(const std::string& url) {
  const pinst_test::SkinPicture picture = pinst_test::load_skin_picture(url);
  Look look{picture.width, picture.height, {}};
  for (const nuv::ulix::PixArgb& p : picture.pixels) {
    const auto over_white = [&](uint8_t c) { return uint32_t(c + (255 - p.a)); };
    look.rgb.push_back(over_white(p.r) << 16 | over_white(p.g) << 8 | over_white(p.b));
  }
  return look;
}

bool shows(const win32::Image& image, const Look& look) {
  if (look.width == 0 || kAtX + look.width > image.width || kAtY + look.height > image.height) return false;
  for (int y = 0; y < look.height; ++y)
    for (int x = 0; x < look.width; ++x) {
      const uint32_t a = WidgetSession::rgb(image, kAtX + x, kAtY + y), b = look.rgb[size_t(y) * look.width + x];
      for (int shift : {16, 8, 0})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 2) return false;
    }
  return true;
}

// The name of the look the window shows at the widget's place: one of the
// skins, "none" (white where the widget sits), or "other".
std::string look_shown(const win32::Image& image, const std::map<std::string, Look>& looks) {
  for (const auto& [name, look] : looks)
    if (shows(image, look)) return name;
  bool white = true;
  for (int y = kAtY; y < kAtY + 20; ++y)
    for (int x = kAtX; x < kAtX + 40; ++x) white = white && WidgetSession::rgb(image, x, y) == 0xFFFFFF;
  return white ? "none" : "other";
}

// What a case puts under test at (100, 100): its creation and its looks.
struct Kind {
  std::string url;  // the skin path (empty: a click zone)
  bool flip_flop = false;
  std::map<std::string, std::string> looks;  // look name -> suffix
};

const std::map<std::string, Kind>& kinds() {
  static const std::map<std::string, Kind> table = {
      {"button", {"rsrc://NUV.NEXT", false, {{"off", ".off.png"}, {"on", ".on.png"}, {"over", ".over.png"}}}},
      {"flip_flop",
       {"file://C:/skins/ff",
        true,
        {{"off", ".off.png"}, {"off over", ".off.over.png"}, {"on", ".on.png"}, {"on over", ".on.over.png"}}}},
      {"button without over", {"file://C:/skins/nover", false, {{"off", ".off.png"}, {"on", ".on.png"}}}},
      {"button without skins", {"rsrc://NUV.MISSING", false, {}}},
      {"zone", {"", false, {}}},
  };
  return table;
}

// One case: the kind under test and its operations, in order:
//   "make"                 the widget under test is created
//   "sync"                 nuv.gui.synchronize
//   "input <step>"         a driver step given at once (the script is not waiting)
//   "look <name>"          the window shows that look at the widget's place
//   "wait <steps> => <w>"  the script waits; the driver gives the steps
//                          ("|" separates lines) and wait_signal answers the
//                          widget <w> ("widget" or "sentinel")
//   "set_flip_flop <0|1>"  nuv.gui.set_flip_flop on the widget
//   "warned"               the transparent-picture warning has been logged
// Every case starts with the window and a shown sentinel click zone at
// (0, 0, 50, 50).
struct ClickCase {
  const char* name;
  const char* kind;
  Strings ops;
};

const std::vector<ClickCase>& click_cases() {
  static const std::vector<ClickCase> cases = {
      {"button: press and release signals, then shows over",
       "button",
       {"make", "sync", "look off", "input move 110 105", "look over", "input press", "look on",
        "wait release => widget", "look over"}},
      {"button: press, drag off, release: on, off, no signal",
       "button",
       {"make", "sync", "input move 110 105", "input press", "look on", "input move 300 300", "look off",
        "wait release|click 5 5 => sentinel", "look off"}},
      {"button: back on before the release: on, off, on, then the signal and over",
       "button",
       {"make", "sync", "input move 110 105", "input press", "look on", "input move 300 300", "look off",
        "input move 112 108", "look on", "wait release => widget", "look over"}},
      {"button: a click while the script waits",
       "button",
       {"make", "sync", "wait click 110 105 => widget"}},
      {"flip-flop: the press previews on, the release commits it and signals",
       "flip_flop",
       {"make", "sync", "look off", "input move 110 105", "look off over", "input press", "look on",
        "wait release => widget", "look on over"}},
      {"flip-flop: dragged off before the release shows and keeps off",
       "flip_flop",
       {"make", "sync", "input move 110 105", "input press", "look on", "input move 300 300", "look off",
        "wait release|click 5 5 => sentinel", "look off"}},
      {"flip-flop: set_flip_flop shows the state and sends no signal",
       "flip_flop",
       {"make", "sync", "wait click 110 105 => widget", "input move 300 300", "look on", "set_flip_flop 0",
        "look off", "set_flip_flop 1", "look on", "wait click 5 5 => sentinel"}},
      {"click zone: shown, a click signals",
       "zone",
       {"make", "sync", "wait click 110 105 => widget"}},
      {"click zone: before its synchronisation, a click does nothing",
       "zone",
       {"make", "wait click 110 105|click 5 5 => sentinel", "sync", "wait click 110 105 => widget"}},
      {"button whose skins all fail: never clicked",
       "button without skins",
       {"make", "sync", "look none", "wait click 110 105|click 5 5 => sentinel"}},
      {"button without an over picture: shows nothing over it, still clicks",
       "button without over",
       {"make", "sync", "look off", "input move 110 105", "look none", "warned", "input press", "look on",
        "wait release => widget", "look none"}},
      {"button: the input works before the look shows",
       "button",
       {"make", "look none", "wait click 110 105 => widget", "sync", "look over"}},
  };
  return cases;
}

std::string trim(const std::string& text) {
  const size_t a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

TEST(ClickableWidgets, Cases) {
  write_test_skins();
  for (const ClickCase& c : click_cases()) {
    SCOPED_TRACE(c.name);
    const Kind& kind = kinds().at(c.kind);
    std::map<std::string, Look> looks;
    for (const auto& [name, suffix] : kind.looks) looks[name] = load_look(kind.url + suffix);

    // The driver's batches, one per wait, and the widget each wait answers.
    std::string steps;
    Strings answers;
    for (const std::string& op : c.ops) {
      if (op.rfind("wait ", 0) != 0) continue;
      const size_t arrow = op.find("=>");
      std::string batch = trim(op.substr(5, arrow - 5));
      for (char& ch : batch)
        if (ch == '|') ch = '\n';
      if (!steps.empty()) steps += "wait\n";
      steps += batch + "\n";
      answers.push_back(trim(op.substr(arrow + 2)));
    }

    WidgetSession session;
    ASSERT_TRUE(session.set_steps(steps)) << session.error();
    testsupport::LogCapture log;
    Strings answered, expected_answers;
    ASSERT_TRUE(session.run([&](Engine& engine) {
      SCOPED_TRACE(c.name);  // traces are per thread
      engine.api_gui_create_window("Clicks", 500, 350);
      const int sentinel = engine.api_gui_create_click_zone(0, 0, 50, 50);
      engine.api_gui_synchronize();
      int widget = 0;
      size_t wait_index = 0;
      for (const std::string& op : c.ops) {
        SCOPED_TRACE(op);
        if (op == "make") {
          if (kind.url.empty()) widget = engine.api_gui_create_click_zone(kAtX, kAtY, 120, 30);
          else if (kind.flip_flop) widget = engine.api_gui_create_flip_flop(kind.url, kAtX, kAtY);
          else widget = engine.api_gui_create_button(kind.url, kAtX, kAtY);
        } else if (op == "sync") {
          engine.api_gui_synchronize();
        } else if (op.rfind("input ", 0) == 0) {
          ASSERT_TRUE(session.input(op.substr(6)));
        } else if (op.rfind("look ", 0) == 0) {
          EXPECT_EQ(look_shown(session.window_pixels(), looks), op.substr(5));
        } else if (op.rfind("wait ", 0) == 0) {
          const int id = engine.api_gui_wait_signal();
          answered.push_back(id == widget ? "widget" : id == sentinel ? "sentinel" : std::to_string(id));
          expected_answers.push_back(answers[wait_index++]);
        } else if (op.rfind("set_flip_flop ", 0) == 0) {
          engine.api_gui_set_flip_flop(widget, op.back() == '1');
        } else if (op == "warned") {
          EXPECT_TRUE(log.has(kTransparentWarning));
        } else {
          ADD_FAILURE() << "unknown operation";
        }
      }
    })) << session.error();
    EXPECT_EQ(session.error(), "");
    EXPECT_EQ(answered, expected_answers);
  }
}

// A new flip-flop's input frame covers every skin picture: the union of
// their sizes; a button whose pictures all fail keeps the 0 x 0 frame.
TEST(ClickableWidgets, InputFrameIsTheUnionOfTheSkins) {
  write_test_skins();
  // A larger on-over picture.
  vsthost::Picture big;
  big.width = 60;
  big.height = 12;
  big.pixels.assign(60 * 12, 0xFF000000u);
  ASSERT_TRUE(vsthost::write_png((pinst_test::drive_c() / "skins" / "mixed.on.over.png").string(), big));
  for (const char* other : {"mixed.off.png"}) {
    vsthost::Picture small;
    small.width = 20;
    small.height = 30;
    small.pixels.assign(20 * 30, 0xFF000000u);
    ASSERT_TRUE(vsthost::write_png((pinst_test::drive_c() / "skins" / other).string(), small));
  }
  WidgetSession session;
  std::vector<nuv::wexa::Size> sizes;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Frames", 500, 350);
    const int mixed = engine.api_gui_create_flip_flop("file://C:/skins/mixed", 10, 20);
    const int none = engine.api_gui_create_button("rsrc://NUV.MISSING", 10, 20);
    session.on_gui([&] {
      sizes.push_back(dynamic_cast<nuv::pinst::WidgetFlipFlop&>(*session.widget(mixed)).get_frame()->get_size());
      sizes.push_back(dynamic_cast<nuv::pinst::WidgetButton&>(*session.widget(none)).get_frame()->get_size());
    });
  })) << session.error();
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0], nuv::wexa::Size(60, 30));
  EXPECT_EQ(sizes[1], nuv::wexa::Size(0, 0));
}

// The three looks of a shipped button as the window shows them, side by
// side: off, over, on.
TEST(ClickableWidgets, ButtonLooksGolden) {
  WidgetSession session;
  win32::Image off, over, on, page;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Looks", 500, 350);
    engine.api_gui_create_button("rsrc://NUV.NEXT", kAtX, kAtY);
    engine.api_gui_synchronize();
    off = session.window_pixels();
    session.input("move 110 105");
    over = session.window_pixels();
    session.input("press");
    on = session.window_pixels();
    page = on;
    session.input("release");
  })) << session.error();
  const int w = 110, h = 28;
  vsthost::Picture strip;
  strip.width = 3 * w;
  strip.height = h;
  strip.pixels.resize(size_t(strip.width) * h);
  const win32::Image* looks[] = {&off, &over, &on};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(looks[i]->width, 500);
    const vsthost::Picture part = pinst_test::to_picture(*looks[i], kAtX, kAtY, w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) strip.pixels[size_t(y) * strip.width + i * w + x] = part.at(x, y);
  }
  std::filesystem::create_directories(OUT_DIR);
  // For a person: the whole window with the button held down.
  vsthost::write_png(std::string(OUT_DIR) + "/button_pressed_window.png", pinst_test::to_picture(page));
  EXPECT_TRUE(golden::matches(strip, GOLDEN_DIR, OUT_DIR, "button_looks"));
}

}  // namespace
