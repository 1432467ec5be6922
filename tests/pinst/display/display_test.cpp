// The installer's pictures, labels and progress bars through scripts on the
// real widgets, read from the window's pixels: a picture replaced, kept or
// emptied by what its URL holds; labels wrapped and clipped to their
// rectangle; the bar's width from the install's progress and its glow on a
// drawing clock the test moves. Golden pictures lie in golden/
// (VELBRIN_UPDATE_GOLDEN=1 rewrites them; look at them before committing);
// mismatches and the pages for a person to look at go to the build folder
// (pinst-display/).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "golden.h"
#include "log_capture.h"
#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/ImageLoader.h"
#include "widget_session.h"
#include "win32/user_input.h"

namespace {

using nuv::pinst::Engine;
using pinst_test::WidgetSession;

constexpr int WINDOW_W = 500;
constexpr int WINDOW_H = 350;
constexpr uint32_t WHITE = 0xFFFFFF;

// A rectangle of window pixels.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Box& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.x << ", " << b.y << ", " << b.w << " x " << b.h << ")";
}

// The box around every pixel that is not white within `area` (empty: none).
Box inked_box(const win32::Image& image, const Box& area) {
  int x0 = area.x + area.w, y0 = area.y + area.h, x1 = area.x - 1, y1 = area.y - 1;
  for (int y = area.y; y < area.y + area.h; ++y) {
    for (int x = area.x; x < area.x + area.w; ++x) {
      if (WidgetSession::rgb(image, x, y) == WHITE) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < x0) return Box{};
  return Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

int count_inked(const win32::Image& image, const Box& area) {
  int n = 0;
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x) n += WidgetSession::rgb(image, x, y) != WHITE;
  return n;
}

// Pixels outside `area` that are not white.
int count_inked_outside(const win32::Image& image, const Box& area) {
  return count_inked(image, Box{0, 0, image.width, image.height}) - count_inked(image, area);
}

bool same_pixels(const win32::Image& a, const win32::Image& b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (WidgetSession::rgb(a, x, y) != WidgetSession::rgb(b, x, y)) return false;
  return true;
}

// A skin picture as the installer decodes it, each pixel over white, 0xRRGGBB.
struct Reference {
  explicit Reference(const char* resource) {
    EXPECT_TRUE(nuv::ulix::ImageLoader::use_instance().load(bitmap, resource, true)) << resource;
  }
  uint32_t over_white(int x, int y) const {
    const nuv::ulix::PixArgb& p = *bitmap.get_pixel_ptr(x, y);
    const auto channel = [&](uint8_t c) { return uint32_t(c + (255 - p.a)); };
    return channel(p.r) << 16 | channel(p.g) << 8 | channel(p.b);
  }
  // Whether the window shows the picture's opaque pixels with its top left
  // corner at (x, y).
  ::testing::AssertionResult shown_in(const win32::Image& image, int x, int y) const {
    int differing = 0;
    for (int row = 0; row < bitmap.get_height(); ++row)
      for (int col = 0; col < bitmap.get_width(); ++col)
        if (bitmap.get_pixel_ptr(col, row)->a == 255)
          differing += !near_rgb(WidgetSession::rgb(image, x + col, y + row), over_white(col, row));
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ";
  }
  static bool near_rgb(uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0})
      if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 1) return false;
    return true;
  }
  nuv::ulix::Bitmap bitmap;
};

// Written once, into the build folder: the files the set_image cases name.
std::string file_url(const std::string& name, const std::string& bytes) {
  const std::filesystem::path folder = std::filesystem::path(OUT_DIR) / "urls";
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / (name + ".png");
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  return "file://" + (folder / name).string();
}

void save_for_a_person(const win32::Image& image, const std::string& name) {
  std::filesystem::create_directories(OUT_DIR);
  vsthost::write_png(std::string(OUT_DIR) + "/" + name + ".png", pinst_test::to_picture(image));
}

::testing::AssertionResult matches_golden(const win32::Image& image, const Box& area, const std::string& name) {
  return golden::matches(pinst_test::to_picture(image, area.x, area.y, area.w, area.h), GOLDEN_DIR, OUT_DIR, name);
}

}  // namespace

TEST(DisplayWidgetsScript, APictureIsReplacedByWhatItsUrlHoldsKeptWhenNothingIsReadEmptiedByWhatDoesNotDecode) {
  const Reference welcome("NUV.WELCOME.PNG");
  const Reference licence_back("NUV.LICENSE.BACK.PNG");
  const Reference bar_skin("NUV.PROGRESS.PNG");
  const std::string not_a_picture = file_url("not_a_picture", "These bytes are no picture.");
  const std::string empty_file = file_url("empty", "");
  enum Shown { WELCOME, LICENCE_BACK, NOTHING };
  // In order, on one picture widget created with the welcome page; `kept`:
  // the window shows exactly what it showed before.
  const struct {
    const char* what;
    std::string path;
    Shown shown;
    bool kept;
  } cases[] = {
      {"a missing resource keeps the picture", "rsrc://nuv.no.such.picture", WELCOME, true},
      {"another resource replaces it", "rsrc://nuv.license.back", LICENCE_BACK, false},
      {"an upper-case scheme is no URL: kept", "RSRC://NUV.WELCOME", LICENCE_BACK, true},
      {"a resource's name in any case", "rsrc://NUV.Welcome", WELCOME, false},
      {"a missing file keeps the picture", "file://" OUT_DIR "/urls/no_such_file", WELCOME, true},
      {"an empty file keeps it", empty_file, WELCOME, true},
      {"bytes that are no picture empty it", not_a_picture, NOTHING, false},
      {"a path without a scheme keeps the empty picture", "nuv.welcome", NOTHING, true},
      {"a resource after the empty picture", "rsrc://nuv.license.back", LICENCE_BACK, false},
  };
  WidgetSession session;
  testsupport::LogCapture log;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Installer", WINDOW_W, WINDOW_H);
    const int back = engine.api_gui_create_image("rsrc://nuv.welcome", 0, 0);
    // A second picture at a position of its own, above the first.
    engine.api_gui_create_image("rsrc://nuv.progress", 100, 50);
    engine.api_gui_synchronize();
    win32::Image shown = session.window_pixels();
    ASSERT_EQ(shown.width, WINDOW_W);
    EXPECT_TRUE(bar_skin.shown_in(shown, 100, 50));
    const Box beside_bar{0, 0, WINDOW_W, 50};
    // The two pages tell apart there (their page marks).
    int telling = 0;
    for (int y = beside_bar.y; y < beside_bar.y + beside_bar.h; ++y)
      for (int x = 0; x < WINDOW_W; ++x) telling += welcome.over_white(x, y) != licence_back.over_white(x, y);
    ASSERT_GT(telling, 0);
    EXPECT_TRUE(Reference::near_rgb(WidgetSession::rgb(shown, 20, 20), welcome.over_white(20, 20)));
    save_for_a_person(shown, "picture");

    for (const auto& c : cases) {
      const win32::Image before = shown;
      engine.api_gui_set_image(back, c.path);
      engine.api_gui_synchronize();
      shown = session.window_pixels();
      // Rows above the small picture show the page picture alone.
      int differing = 0;
      for (int y = beside_bar.y; y < beside_bar.y + beside_bar.h; ++y) {
        for (int x = 0; x < WINDOW_W; ++x) {
          const uint32_t expected = c.shown == WELCOME        ? welcome.over_white(x, y)
                                    : c.shown == LICENCE_BACK ? licence_back.over_white(x, y)
                                                              : WHITE;
          differing += !Reference::near_rgb(WidgetSession::rgb(shown, x, y), expected);
        }
      }
      EXPECT_EQ(differing, 0) << c.what;
      if (c.kept) {
        EXPECT_TRUE(same_pixels(before, shown)) << c.what;
      }
      EXPECT_TRUE(bar_skin.shown_in(shown, 100, 50)) << c.what;
    }
  })) << session.error();
  // Pictures missing or undecodable are not worth a message of their own
  // (a file that cannot be opened is the file layer's).
  for (const testsupport::LoggedEntry& e : log.entries()) {
    if (e.message.rfind("open(): ", 0) == 0) continue;
    EXPECT_GT(e.level, int(nuv::util::LogMgr::Level_WARNING)) << e.message;
  }
}

TEST(DisplayWidgetsScript, ALabelWrapsInsideItsWidthAndIsClippedToItsRectangle) {
  const std::string sentence = "The plug-in will be installed into the folder you choose on the next page.";
  const std::string word = "Velbrinvelbrinvelbrin";
  // Each label alone in its window, at 24 pixels: a line is 25 high.
  const struct {
    const char* what;
    std::string text;
    Box label;
    int lines;            // bands of inked rows
    bool reaches_right;   // ink in the label's last column: cut there
  } cases[] = {
      {"a sentence wraps inside the width", sentence, {20, 20, 200, 300}, 5, false},
      {"lines that do not fit the height are left out", sentence, {20, 20, 200, 60}, 2, false},
      {"a word wider than the label is cut at its right", word, {20, 20, 100, 60}, 1, true},
  };
  WidgetSession session;
  std::vector<win32::Image> shown;
  for (const auto& c : cases) {
    ASSERT_TRUE(session.run([&](Engine& engine) {
      const int window = engine.api_gui_create_window("Installer", WINDOW_W, WINDOW_H);
      const int label =
          engine.api_gui_create_text_label(c.label.x, c.label.y, c.label.w, c.label.h, c.text, "TarvelBrantis", 24);
      engine.api_gui_synchronize();
      shown.push_back(session.window_pixels());
      engine.api_gui_release(label);
      engine.api_gui_release(window);
      engine.api_gui_synchronize();
    })) << session.error();
    const win32::Image& image = shown.back();
    ASSERT_EQ(image.width, WINDOW_W) << c.what;
    EXPECT_EQ(count_inked_outside(image, c.label), 0) << c.what;
    const Box ink = inked_box(image, c.label);
    ASSERT_GT(ink.w, 0) << c.what;
    int lines = 0;
    bool in_line = false;
    for (int y = c.label.y; y < c.label.y + c.label.h; ++y) {
      const bool inked = count_inked(image, Box{c.label.x, y, c.label.w, 1}) > 0;
      if (inked && !in_line) ++lines;
      in_line = inked;
    }
    EXPECT_EQ(lines, c.lines) << c.what;
    EXPECT_EQ(ink.x + ink.w == c.label.x + c.label.w, c.reaches_right) << c.what << ": ink " << ink;
  }
  // The low label shows the tall one's first two lines as they are.
  ASSERT_EQ(shown.size(), 3u);
  int differing = 0;
  for (int y = 0; y < 20 + 2 * 25; ++y)
    for (int x = 0; x < WINDOW_W; ++x) differing += WidgetSession::rgb(shown[0], x, y) != WidgetSession::rgb(shown[1], x, y);
  EXPECT_EQ(differing, 0);
  save_for_a_person(shown[0], "label_wrapped");
}

TEST(DisplayWidgetsScript, TheWelcomeTitleAndAWrappedLabelLookAsTheyShould) {
  WidgetSession session;
  testsupport::LogCapture log;
  win32::Image shown;
  const Box title{21, 15, 400, 50};
  const Box wrapped{40, 120, 220, 90};
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Installer", WINDOW_W, WINDOW_H);
    engine.api_gui_create_text_label(title.x, title.y, title.w, title.h, "Velbrin 64", "TarvelBrantis", 48);
    engine.api_gui_create_text_label(wrapped.x, wrapped.y, wrapped.w, wrapped.h,
                                     "Please read the licence agreement before you go on.", "Cousine", 16);
    engine.api_gui_synchronize();
    shown = session.window_pixels();
  })) << session.error();
  save_for_a_person(shown, "labels");
  EXPECT_GT(count_inked(shown, title), 0);
  EXPECT_GT(count_inked(shown, wrapped), 0);
  EXPECT_TRUE(matches_golden(shown, title, "title"));
  EXPECT_TRUE(matches_golden(shown, wrapped, "wrapped_label"));
}

namespace {

// The install page's bar: 350 x 11, its skin 49 x 11 with the centre cell
// (2, 5, 45, 5), whose borders make 4 x 6 together.
struct Bar {
  int x = 75, y = 206, w = 350, h = 11;
  int create(Engine& engine) const { return engine.api_gui_create_progress("rsrc://nuv.progress", 2, 5, 45, 5, x, y, w, h); }
  // Wide enough to take a bar past its width.
  Box area() const { return Box{0, y - 2, WINDOW_W, h + 4}; }
};

// The glow's ease, 3x² − 2x³.
double ease(double x) { return 3 * x * x - 2 * x * x * x; }

}  // namespace

TEST(DisplayWidgetsScript, TheBarTakesTheInstallsFractionOfItsWidthAndNeverLessThanItsBorders) {
  const Bar bar{10, 206, 350, 11};
  const struct {
    const char* what;
    float fraction;
    Box drawn;
  } cases[] = {
      {"nothing done: the two end caps", 0.0f, {10, 206, 4, 11}},
      {"half", 0.5f, {10, 206, 175, 11}},
      {"all", 1.0f, {10, 206, 350, 11}},
      {"past the end: past its width", 1.2f, {10, 206, 420, 11}},
      {"back to a quarter", 0.25f, {10, 206, 88, 11}},
  };
  WidgetSession session;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Installer", WINDOW_W, WINDOW_H);
    bar.create(engine);
    engine.api_gui_synchronize();
    // The clock stands still: the glow stays at 0 and the bar opaque.
    for (const auto& c : cases) {
      engine.notify_progress(c.fraction);
      const win32::Image shown = session.window_pixels();
      EXPECT_EQ(inked_box(shown, bar.area()), c.drawn) << c.what;
      EXPECT_EQ(count_inked_outside(shown, bar.area()), 0) << c.what;
    }
  })) << session.error();
}

TEST(DisplayWidgetsScript, AFractionGivenBeforeTheBarShowsAppearsWhenItShows) {
  const Bar bar;
  WidgetSession session;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Installer", WINDOW_W, WINDOW_H);
    engine.api_gui_synchronize();
    bar.create(engine);
    engine.notify_progress(0.5f);
    EXPECT_EQ(inked_box(session.window_pixels(), bar.area()), Box{}) << "before the show";
    engine.api_gui_synchronize();
    EXPECT_EQ(inked_box(session.window_pixels(), bar.area()), (Box{75, 206, 175, 11})) << "at the show";
  })) << session.error();
}

TEST(DisplayWidgetsScript, StoppingTheGlowRightAfterTheShowFadesFromTheGlowReachedToOpaqueInHalfASecond) {
  const Bar bar;
  WidgetSession session;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Installer", WINDOW_W, WINDOW_H);
    const int id = bar.create(engine);
    engine.notify_progress(0.5f);
    engine.api_gui_synchronize();
    // Shown with the glow at 0: opaque.
    const win32::Image opaque = session.window_pixels();
    // A spot of the bar's middle, where the skin is opaque and not white.
    const int sx = bar.x + 80, sy = bar.y + bar.h / 2;
    const uint32_t full = WidgetSession::rgb(opaque, sx, sy);
    ASSERT_NE(full, WHITE);
    // The spot at a glow: the bar drawn at 1 - glow / 2 over white.
    const auto at_glow = [&](double glow) {
      const double alpha = 1.0 - glow * 0.5;
      uint32_t rgb = 0;
      for (int shift : {16, 8, 0}) {
        const double c = double(full >> shift & 0xFF) * alpha + 255.0 * (1.0 - alpha);
        rgb |= uint32_t(std::lround(c)) << shift;
      }
      return rgb;
    };

    session.advance_clock_ms(100);
    const double reached = ease(0.2);
    EXPECT_TRUE(Reference::near_rgb(WidgetSession::rgb(session.window_pixels(), sx, sy), at_glow(reached)))
        << "the pulse under way";
    engine.api_gui_progress_stop_glowing(id);
    // The request is posted: the fade starts where the render thread applies
    // it, which must be before the clock moves on.
    engine.api_gui_synchronize();
    session.settle();
    const struct {
      int ms;  // after the stop
      double glow;
    } fade[] = {{100, reached * (1 - ease(0.2))}, {250, reached * 0.5}, {500, 0.0}, {1500, 0.0}};
    int elapsed = 0;
    for (const auto& f : fade) {
      session.advance_clock_ms(f.ms - elapsed);
      elapsed = f.ms;
      const win32::Image shown = session.window_pixels();
      EXPECT_TRUE(Reference::near_rgb(WidgetSession::rgb(shown, sx, sy), at_glow(f.glow))) << "at " << f.ms << " ms";
      if (f.glow == 0.0) {
        EXPECT_TRUE(same_pixels(shown, opaque)) << "at " << f.ms << " ms";
      }
    }
  })) << session.error();
}

TEST(DisplayWidgetsScript, TheBarAtHalfWithItsGlowAtHalf) {
  const Bar bar;
  WidgetSession session;
  win32::Image shown;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Installer", WINDOW_W, WINDOW_H);
    bar.create(engine);
    engine.notify_progress(0.5f);
    engine.api_gui_synchronize();
    // A quarter of a second into the pulse: glow 0.5, drawn at 0.75.
    session.advance_clock_ms(250);
    shown = session.window_pixels();
  })) << session.error();
  save_for_a_person(shown, "progress");
  EXPECT_TRUE(matches_golden(shown, bar.area(), "progress_glow"));
}

TEST(DisplayWidgetsScript, ReleasedWidgetsLeaveTheWindowAGlowingBarToo) {
  const Bar bar;
  WidgetSession session;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Installer", WINDOW_W, WINDOW_H);
    const int ids[] = {
        engine.api_gui_create_image("rsrc://nuv.progress", 100, 50),
        engine.api_gui_create_text_label(20, 100, 300, 60, "Velbrin 64", "TarvelBrantis", 48),
        bar.create(engine),
    };
    engine.notify_progress(1.0f);
    engine.api_gui_synchronize();
    // Mid-pulse: the bar's glow loops.
    session.advance_clock_ms(300);
    const win32::Image shown = session.window_pixels();
    EXPECT_GT(count_inked(shown, Box{100, 50, 49, 11}), 0);
    EXPECT_GT(count_inked(shown, Box{20, 100, 300, 60}), 0);
    EXPECT_GT(count_inked(shown, bar.area()), 0);
    for (int id : ids) engine.api_gui_release(id);
    // Released, still shown until the next synchronisation.
    EXPECT_TRUE(same_pixels(session.window_pixels(), shown));
    engine.api_gui_synchronize();
    session.advance_clock_ms(300);
    EXPECT_EQ(count_inked(session.window_pixels(), Box{0, 0, WINDOW_W, WINDOW_H}), 0);

    // A window released before the widgets in it, at one synchronisation.
    const int window = engine.api_gui_create_window("Second", WINDOW_W, WINDOW_H);
    const int in_it[] = {
        engine.api_gui_create_image("rsrc://nuv.progress", 100, 50),
        engine.api_gui_create_text_label(20, 100, 300, 60, "Velbrin 64", "TarvelBrantis", 48),
        bar.create(engine),
    };
    engine.api_gui_synchronize();
    session.advance_clock_ms(300);
    engine.api_gui_release(window);
    for (int id : in_it) engine.api_gui_release(id);
    engine.api_gui_synchronize();
    session.advance_clock_ms(300);
    session.on_gui([&] {
      for (int id : in_it) EXPECT_EQ(session.widget(id), nullptr);
    });
  })) << session.error();
}

TEST(DisplayWidgetsScript, WidgetsMadeBeforeAnyWindowOrInAnUnknownFontShowNothing) {
  const Bar bar;
  WidgetSession session;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    // No window yet: made, shown and released without a place to draw.
    const int early[] = {
        engine.api_gui_create_image("rsrc://nuv.welcome", 0, 0),
        engine.api_gui_create_text_label(20, 100, 300, 60, "Velbrin 64", "TarvelBrantis", 48),
        bar.create(engine),
    };
    engine.notify_progress(0.5f);
    engine.api_gui_synchronize();
    engine.api_gui_progress_stop_glowing(early[2]);
    engine.api_gui_create_window("Installer", WINDOW_W, WINDOW_H);
    engine.api_gui_create_text_label(20, 20, 300, 60, "Velbrin 64", "NoSuchFont", 48);
    engine.api_gui_synchronize();
    EXPECT_EQ(count_inked(session.window_pixels(), Box{0, 0, WINDOW_W, WINDOW_H}), 0);
    for (int id : early) engine.api_gui_release(id);
    engine.api_gui_synchronize();
  })) << session.error();
}
