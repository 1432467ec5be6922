// The editor's build and main panel: the built plug-in claims a 300 x 335
// editor that vsthost opens headless and saves; in-process, the trees, the
// groups, the controls at their places and the current program's texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "editor_fixture.h"
#include "mppi/MetaControl.h"
#include "pengui/TextBox.h"
#include "plugin_suite.h"
#include "shell_quote.h"

namespace editor_test {
namespace {

// Loads the built plug-in library once, before any test of the suite, from the path the build
// passes as VELBRIN_PLUGIN_PATH; the tests then host it through entry().
class EditorPlugin : public PluginSuite {
 protected:
  static void SetUpTestSuite() { load(VELBRIN_PLUGIN_PATH); }
};

// The size the plug-in claims, the picture taken inside this host and the PNG written by the
// separate vsthost program must all agree.
TEST_F(EditorPlugin, ClaimsA300By335EditorThatVsthostShowsAndSaves) {
  auto fx = vsthost::HostedEffect::create(entry(), vsthost::HostConfig());
  ASSERT_TRUE(fx);
  EXPECT_TRUE(fx->effect()->flags & effFlagsHasEditor);
  int width = 0, height = 0;
  fx->editor_size(&width, &height);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 335);
  ASSERT_TRUE(fx->open_editor());
  // Idle passes let the editor paint before its picture is read, and the picture is taken before
  // close_editor while the editor still exists.
  fx->idle_editor(3);
  const vsthost::Picture in_host = fx->editor_host()->picture();
  fx->close_editor();
  ASSERT_EQ(in_host.width, 300);
  ASSERT_EQ(in_host.height, 335);

  // The same picture through the vsthost command.
  const std::string png = std::string(OUTPUT_DIR) + "/talvio_editor.png";
  // Any PNG left from an earlier run is removed first, so read_png below succeeds only if this
  // command wrote the file.
  std::remove(png.c_str());
  // Each path is shell-quoted so spaces survive, and the program's output is discarded; any
  // nonzero exit status fails the test.
  const std::string command = testsupport::shell_quote(VSTHOST_PATH) + " editor " +
                              testsupport::shell_quote(VELBRIN_PLUGIN_PATH) + " --png " + testsupport::shell_quote(png) +
                              " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  vsthost::Picture saved;
  ASSERT_TRUE(vsthost::read_png(png, saved));
  // count_differences compares only the low 24 bits and returns -1 when the sizes differ, so 0
  // also confirms that the saved file is 300 x 335.
  EXPECT_EQ(count_differences(saved, in_host), 0);
  // Something was drawn everywhere: no black left from the host's window.
  int black = 0;
  // A pixel counts as black when its low 24 bits are zero. The limit is a twentieth of 100500
  // pixels, which is 5025.
  for (uint32_t p : saved.pixels) black += (p & 0xFFFFFF) == 0;
  EXPECT_LT(black, 300 * 335 / 20);
}

using EditorBuild = EditorTest;

TEST_F(EditorBuild, TreesGroupsAndPlaces) {
  EXPECT_TRUE(gui->is_built()) << "the plug-in's start builds the editor";
  int w = 0, h = 0;
  gui->get_size(w, h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 335);
  gui->get_max_size(w, h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 335);
  pengui::WindowInterface* window = gui->use_window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->get_size(), pengui::Point(300, 335));
  EXPECT_EQ(window->get_window_size(), pengui::Point(300, 335));
  EXPECT_EQ(window->get_background_root(), &gui->use_background_root());
  EXPECT_EQ(window->get_control_root(), &gui->use_control_root());
  // The control root's offsets 50 and 335 match kPanelTop: the main panel's controls start 50
  // pixels down.
  EXPECT_EQ(gui->use_background_root().get_nbr_children(), 1);
  EXPECT_EQ(gui->use_background_root().get_offset(1), 335);
  EXPECT_EQ(gui->use_control_root().get_nbr_children(), 2);
  EXPECT_EQ(gui->use_control_root().get_offset(1), 50);
  EXPECT_EQ(gui->use_control_root().get_offset(2), 335);
  EXPECT_EQ(gui->use_main_group().get_nbr_controls(), 15);
  EXPECT_EQ(gui->use_preset_group().get_nbr_controls(), 14);

  // A second build keeps the table's array.
  mppi::MetaControl* table = *gui->use_param_table();
  gui->set_default_state();
  EXPECT_EQ(*gui->use_param_table(), table);
  EXPECT_EQ(gui->build_gui(), 0);
  EXPECT_EQ(*gui->use_param_table(), table);

  ASSERT_TRUE(open());
  // Every parameter's control, bound in the DSP's order, at its place.
  const struct {
    int x, y;
  } places[8] = {{150, 163}, {40, 226}, {66, 50}, {260, 100}, {256, 40}, {40, 100}, {260, 226}, {100, 261}};
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(table[i].is_bound()) << i;
    EXPECT_EQ(table[i].get_param(), &dsp->use_param(i)) << i;
    EXPECT_EQ(table[i].get_control()->get_position(), pengui::Point(places[i].x, places[i].y + kPanelTop)) << i;
  }
  TalGuiMain& main = gui->use_main_part();
  EXPECT_EQ(main.use_text_a().get_position(), pengui::Point(144, 217 + kPanelTop));
  EXPECT_EQ(main.use_text_c().get_position(), pengui::Point(32, 41 + kPanelTop));
  EXPECT_EQ(main.use_flipflop_i().get_position(), pengui::Point(147, 87 + kPanelTop));
}

TEST_F(EditorBuild, NumberFieldsShowTheCurrentProgramsTexts) {
  // Program 3 is selected before the editor opens, so the fields must take that program's texts,
  // which display(i) reads through the host.
  fx->dispatch(effSetProgram, 0, 3);
  ASSERT_TRUE(open());
  TalGuiMain& main = gui->use_main_part();
  EXPECT_EQ(std::string(main.use_text_a().get_text()), display(0));
  EXPECT_EQ(std::string(main.use_text_c().get_text()), display(2));
  // Changed while the editor was closed: opening shows it.
  close();
  // The parameter is set while the editor is closed; the next open must read both the text and the
  // knob from the DSP.
  fx->effect()->setParameter(fx->effect(), 0, 0.75f);
  ASSERT_TRUE(open());
  EXPECT_EQ(std::string(main.use_text_a().get_text()), display(0));
  EXPECT_NEAR(main.use_knob_a().get_value(), 0.75, 1e-6);
}

TEST_F(EditorBuild, ResizableOnlyWhenTheHostSaysSo) {
  ASSERT_TRUE(open());
  // is_resizable follows the host's answer, and this host's adapter answers 0.
  EXPECT_FALSE(gui->use_window()->is_resizable()) << "this host's adapter answers 0";
}

}  // namespace
}  // namespace editor_test
