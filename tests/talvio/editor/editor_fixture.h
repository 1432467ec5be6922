// The product's editor built into the test program around Velbrin's real DSP
// (the framework's entry point makes the effect, our test host drives it
// through the VST 2.4 interface), opened in a stand-in top window that plays
// the host's editor frame. Input is injected as a user gives it, the
// stand-in clock is held and moved by the test, effEditIdle delivers the
// messages, and the frame buffer shows what the editor painted.
//
//   EditorTest fixture: open(); drag(knob_a_pos(), 0, -40); shown() ...
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "PngFile.h"
#include "TalvioGui.h"
#include "VstHost.h"
#include "dsp/TalvioDsp.h"
#include "mppi/Vst2WinPlugin.h"
#include "pengui/WindowInterface.h"
#include "win32_testing.h"
#include "win32_testing_ui.h"

namespace editor_test {

// The framework's entry point with the product's DSP and editor.
AEffect* entry(audioMasterCallback audio_master);

// Window points of the main panel's controls (the panel starts 50 pixels down).
constexpr int kPanelTop = 50;
inline POINT panel(int x, int y) { return POINT{x, y + kPanelTop}; }
inline POINT knob_a() { return panel(150, 163); }
inline POINT text_a() { return panel(144, 223); }
inline POINT note_snap() { return panel(147, 80); }

class EditorTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // effEditOpen with the stand-in frame; true when the editor opened.
  bool open();
  void close();
  // effEditIdle a few times: input and paints are delivered.
  void idle(int times = 3);
  // The clock moved by step_ms at a time, the editor idled after each step
  // (a timer pass needs more than 2 ms since the last one).
  void run_ms(int ms, int step_ms = 3);
  // Press at a, move to b in steps of 2 pixels on the moved clock, release.
  void drag(POINT a, POINT b);
  void click(POINT p);
  // What the frame shows (the editor at its top-left corner).
  vsthost::Picture shown();
  vsthost::Picture crop(const vsthost::Picture& picture, int x, int y, int w, int h);

  float param(int index) { return fx->effect()->getParameter(fx->effect(), index); }
  std::string display(int index) { return fx->param_display(index); }

  std::unique_ptr<vsthost::HostedEffect> fx;
  mppi::Vst2WinPlugin* plugin = nullptr;
  TalvioGui* gui = nullptr;
  TalvioDsp* dsp = nullptr;
  HWND frame = nullptr;
};

// Compares a picture with golden/<name>.png. VELBRIN_UPDATE_GOLDEN=1 rewrites
// the golden (look at it before committing); on a mismatch the actual picture
// and a difference picture go to the build folder's talvio_editor_golden/.
// Empty when they match, else why not.
std::string compare_golden(const std::string& name, const vsthost::Picture& picture);

int count_differences(const vsthost::Picture& a, const vsthost::Picture& b);

}  // namespace editor_test
