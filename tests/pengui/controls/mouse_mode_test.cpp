// The process-wide mouse mode: its registry value and what it changes in a
// drag (the capture asked for, and how mouse positions are read).
#include <gtest/gtest.h>
#include <win32_testing.h>
#include <windows.h>

#include <string>

#include "control_window.h"
#include "pengui/Knob.h"
#include "pengui/MouseCompatibilitySetting.h"
#include "sys/PersistentKeyList.h"

namespace pengui {
namespace {

using test::ControlWindow;
using test::Log;
using test::RecordingListener;

const char* const kMakerKey = "Tarvel";
const char* const kValue = "MouseCompatibility";

std::string stored_text() {
  sys::PersistentKeyList list(kMakerKey, true);
  std::string text;
  if (list.get_value(kValue, text) != 0) return "(missing)";
  return text;
}

void store_text(const char* text) {
  sys::PersistentKeyList list(kMakerKey, true);
  if (text) {
    ASSERT_EQ(list.set_value(kValue, text), 0);
    return;
  }
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tarvel", 0, KEY_WRITE, &key), ERROR_SUCCESS);
  RegDeleteValueA(key, kValue);
  RegCloseKey(key);
}

TEST(MouseMode, RegistryValue) {
  auto& setting = MouseCompatibilitySetting::use_instance();
  struct Case {
    const char* stored;  // null: no value
    int mode;
    const char* after;
  } cases[] = {
      {"1", 1, "1"},   {"0", 0, "0"},      {"2", 0, "0"},  {"-1", 0, "0"},
      {"x", 0, "0"},   {nullptr, 0, "0"},  {"", 0, "0"},   {" 1", 1, " 1"},
      {"1x", 1, "1x"},  // as "%d" reads it: the number, whatever follows
      {"99999999999", 0, "0"},
  };
  for (const auto& c : cases) {
    const std::string what = c.stored ? std::string("\"") + c.stored + "\"" : "missing";
    store_text(c.stored);
    EXPECT_EQ(setting.reload_mode(), c.mode) << what;
    EXPECT_EQ(setting.get_mode(), c.mode) << what;
    EXPECT_EQ(stored_text(), c.after) << what;
  }

  // get_mode reads once; set_mode stores and writes.
  store_text("1");
  setting.reload_mode();
  store_text("0");
  EXPECT_EQ(setting.get_mode(), 1) << "read on first use only";
  setting.set_mode(0);
  EXPECT_EQ(stored_text(), "0");
  setting.set_mode(1);
  EXPECT_EQ(stored_text(), "1");
  EXPECT_EQ(setting.reload_mode(), 1) << "set_mode survives reload_mode";
}

TEST(MouseMode, RegistryFailureFallsBackToEnhanced) {
  auto& setting = MouseCompatibilitySetting::use_instance();
  setting.set_mode(1);
  // The key cannot be opened at all: the mode is 0, nothing is thrown.
  win32test::inject_failure("RegOpenKeyExA", ERROR_ACCESS_DENIED, 100);
  EXPECT_EQ(setting.reload_mode(), 0);
  win32test::clear_injected_failures();
  EXPECT_EQ(stored_text(), "1") << "nothing could be written";
  // A write that fails keeps the mode in memory.
  win32test::inject_failure("RegSetValueExA", ERROR_ACCESS_DENIED, 100);
  setting.set_mode(1);
  win32test::clear_injected_failures();
  EXPECT_EQ(setting.get_mode(), 1);
}

// A knob at (50, 50) with a 31 x 31 box around its origin.
struct KnobScene {
  ControlWindow window;
  RecordingListener listener;
  Knob knob{Point(50, 50), &listener, 0.5, Rect(-15, -15, 16, 16)};
  KnobScene() {
    knob.set_pixel_range(100);
    window.add(knob);
  }
};

TEST(MouseMode, CaptureAndPositions) {
  struct Case {
    int mode;
    int capture;
    // Mouse messages after the press at (50, 50): movements in mode 0,
    // positions in mode 1; each 10 ms later.
    std::vector<Point> moves;
    double target;
  } cases[] = {
      // Enhanced: the first event counts: 10 pixels up, then 10 more.
      {0, 2, {{0, -10}, {0, -10}}, 0.7},
      // Compatibility: the first event only records where the pointer is.
      {1, 0, {{50, 40}, {50, 30}}, 0.6},
      {1, 0, {{50, 40}}, 0.5},
  };
  for (const auto& c : cases) {
    KnobScene s;
    MouseCompatibilitySetting::use_instance().set_mode(c.mode);
    s.window.press(Point(50, 50));
    EXPECT_EQ(s.window.ups_of({"capture"}), (Log{"capture " + std::to_string(c.capture)})) << c.mode;
    int64_t t = 0;
    for (const Point& p : c.moves) {
      t += 10;
      s.window.clock.set_ms(t);
      s.window.move(p);
    }
    EXPECT_NEAR(s.knob.use_behaviour().get_target(), c.target, 1e-12) << c.mode << " " << c.moves.size();
    s.window.release(Point(50, 30));
    // Mode 1 captures plainly: the window's release has no place to put the cursor back.
    EXPECT_EQ(s.window.ups_of({"release"}), (Log{"release"}));
  }
  MouseCompatibilitySetting::use_instance().set_mode(0);
}

}  // namespace
}  // namespace pengui
