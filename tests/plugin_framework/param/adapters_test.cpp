// What the DSP and the editor reach through their host adapters, the editor
// holder through which the host opens the editor, and the plug-in's data folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <thread>

#include "mppi/HeadlessEditorWindow.h"
#include "mppi/Vst2WinEditor.h"
#include "fresh_world.h"
#include "hang_limit.h"
#include "param_plugin.h"
#include "sys/fnc.h"

namespace {

using param_test::Effect;
using param_test::open_effect;

class HostAdapters : public FreshWorld {
 protected:
  void SetUp() override { param_test::setup() = param_test::DspSetup(); }
};

TEST_F(HostAdapters, DspAdapterAsksTheHost) {
  vsthost::HostConfig config;
  config.give_time = false;
  config.param_quantization = 100;
  Effect e = open_effect(config);
  ASSERT_TRUE(e.fx);
  mppi::HostDspInterface& host = e.dsp_host();
  // The tempo is known from the first answer with a valid tempo on.
  EXPECT_EQ(host.get_info_num("can_tempo"), 0.0);
  e.fx->change_config([](vsthost::HostConfig& c) {
    c.give_time = true;
    c.tempo_valid = false;
  });
  EXPECT_EQ(host.get_info_num("can_tempo"), 0.0);
  e.fx->change_config([](vsthost::HostConfig& c) { c.tempo_valid = true; });
  EXPECT_EQ(host.get_info_num("can_tempo"), 1.0);
  e.fx->change_config([](vsthost::HostConfig& c) { c.give_time = false; });
  EXPECT_EQ(host.get_info_num("can_tempo"), 1.0);

  EXPECT_DOUBLE_EQ(host.get_info_num("param_quantization"), 0.01);
  for (VstIntPtr quantization : {0, 1}) {
    e.fx->change_config([quantization](vsthost::HostConfig& c) { c.param_quantization = quantization; });
    EXPECT_EQ(host.get_info_num("param_quantization"), 0.0);
  }
  EXPECT_EQ(host.get_info_num("can_tempo "), 0.0);
  EXPECT_EQ(host.get_info_num("anything"), 0.0);

  EXPECT_TRUE(host.is_input_connected(0, 1));
  e.fx->change_config([](vsthost::HostConfig& c) { c.pin_answer = 1; });
  EXPECT_FALSE(host.is_output_connected(0, 0));
  EXPECT_EQ(host.use_midi_mgr(), e.plugin->use_midi_mgr());  // the DSP takes MIDI
  EXPECT_NE(host.use_midi_mgr(), nullptr);
  EXPECT_EQ(host.use_reserved(), nullptr);
  EXPECT_EQ(&host.use_param_reorder(), &e.plugin->use_param_reorder());
}

TEST_F(HostAdapters, EditorAdapterResizesOnlyThePluginsWindow) {
  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  mppi::HostGuiInterface& host = e.editor_host();
  EXPECT_EQ(host.get_info_num("can_resize_window"), 0.0);
  EXPECT_EQ(host.get_about_text("interface_standard"), "VST 2.0");
  const std::string info = host.get_about_text("interface_info");
  EXPECT_EQ(info.rfind("VST is a trademark of Steinberg Media AG.\n", 0), 0u);
  EXPECT_GT(info.size(), 42u);
  EXPECT_EQ(host.get_about_text("interface"), "");
  EXPECT_EQ(host.use_midi_mgr(), e.plugin->use_midi_mgr());  // the DSP takes MIDI
  EXPECT_NE(host.use_midi_mgr(), nullptr);

  auto* window_ptr = dynamic_cast<mppi::HeadlessEditorWindow*>(e.gui->use_window());
  ASSERT_NE(window_ptr, nullptr);
  EXPECT_EQ(window_ptr, e.plugin->use_editor_holder()->use_window());
  EXPECT_EQ(window_ptr->get_width(), 100);
  EXPECT_EQ(window_ptr->get_height(), 100);
  e.fx->clear_log();
  EXPECT_EQ(host.resize(600, 400), 0);
  EXPECT_EQ(window_ptr->get_width(), 600);
  EXPECT_EQ(window_ptr->get_height(), 400);
  EXPECT_EQ(window_ptr->get_nbr_resizes(), 1);
  EXPECT_TRUE(e.fx->log().size_window_arr.empty());
}

TEST_F(HostAdapters, EditorHolderOpensTheEditorInTheHostsWindow) {
  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  EXPECT_NE(e.effect()->flags & effFlagsHasEditor, 0);
  ERect* rect_ptr = nullptr;
  ASSERT_EQ(e.fx->dispatch(effEditGetRect, 0, 0, &rect_ptr), 1);
  ASSERT_NE(rect_ptr, nullptr);
  EXPECT_EQ(rect_ptr->top, 0);
  EXPECT_EQ(rect_ptr->left, 0);
  EXPECT_EQ(rect_ptr->right, 320);
  EXPECT_EQ(rect_ptr->bottom, 200);
  // A size beyond the rectangle's 16 bits is cut to its largest value.
  e.gui->_width = 70000;
  ASSERT_EQ(e.fx->dispatch(effEditGetRect, 0, 0, &rect_ptr), 1);
  EXPECT_EQ(rect_ptr->right, 0x7FFF);

  int parent = 0;
  EXPECT_EQ(e.fx->dispatch(effEditOpen, 0, 0, &parent), 1);
  e.fx->dispatch(effEditIdle);
  e.fx->dispatch(effEditClose);
  EXPECT_EQ(e.fx->dispatch(effEditOpen, 0, 0, &parent), 1);
  e.fx->dispatch(effEditClose);
  EXPECT_EQ(e.gui->_parent_arr, (std::vector<void*>{&parent, &parent}));
  EXPECT_EQ(e.gui->_nbr_close, 2);
  e.gui->_open_result = -1;
  EXPECT_EQ(e.fx->dispatch(effEditOpen, 0, 0, &parent), 0);
}

// The data folder: the host's answer (a library file's folder, or a folder
// without its trailing separator), else the folder of the library itself,
// with the settings root below it. A Linux host's answer that the system's
// form would read as another folder (a name holding '\\', or bytes that are
// not UTF-8) is set aside for the library's own.
TEST_F(HostAdapters, DataFolderFollowsTheHostOrTheLibrary) {
  char own_name[MAX_PATH + 1] = {};
  ASSERT_GT(GetModuleFileNameA(nullptr, own_name, MAX_PATH), 0u);
  const std::string own_dir = sys::extract_directory(own_name);
  struct Case {
    const char* host_answer;
    std::string folder;
  };
  const Case case_arr[] = {
      {"C:\\Hosts\\Plugins\\Velbrin.DLL", "C:\\Hosts\\Plugins"},
      {"C:\\Hosts\\Plugins\\", "C:\\Hosts\\Plugins"},
      {"C:\\Hosts\\Plugins", "C:\\Hosts\\Plugins"},
      {"/opt/vst/", "/opt/vst"},
      {"/opt/my\\vst/", own_dir},
      {"/opt/\xff\xfe/", own_dir},
      {"", own_dir},
  };
  for (const Case& item : case_arr) {
    SCOPED_TRACE(item.host_answer);
    vsthost::HostConfig config;
    config.directory = item.host_answer;
    Effect e = open_effect(config);
    ASSERT_TRUE(e.fx);
    EXPECT_EQ(e.plugin->get_module_dir(), item.folder);
    EXPECT_EQ(e.dsp_host().get_plugin_path(), item.folder + "\\Tarvel\\Velbrin VST2");
    EXPECT_EQ(e.editor_host().get_plugin_path(), item.folder + "\\Tarvel\\Velbrin VST2");
  }
}

// The DSP's own background task runs on the thread while it is registered.
TEST_F(HostAdapters, DspBackgroundTaskIsRegisteredOnce) {
  param_test::setup().with_bkg_task = true;
  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  ASSERT_NE(e.dsp->_task_ptr, nullptr);
  EXPECT_EQ(e.dsp->_nbr_task_asked, 2);
  mppi::HostDspInterface& host = e.dsp_host();
  mppi::BkgContainer& container = e.plugin->use_bkg_container();
  EXPECT_EQ(container.get_nbr_tasks(), 1);  // the gesture task

  EXPECT_EQ(host.start_bkg_task(), 0);
  EXPECT_EQ(host.start_bkg_task(), -1);
  EXPECT_EQ(container.get_nbr_tasks(), 2);
  const auto deadline = testsupport::hang_deadline();
  while (e.dsp->_task_ptr->get_nbr_runs() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(e.dsp->_task_ptr->get_nbr_runs(), 2);
  host.stop_bkg_task();
  const int nbr_runs = e.dsp->_task_ptr->get_nbr_runs();
  host.stop_bkg_task();
  EXPECT_EQ(container.get_nbr_tasks(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  EXPECT_EQ(e.dsp->_task_ptr->get_nbr_runs(), nbr_runs);
}

TEST_F(HostAdapters, DspWithoutBackgroundTask) {
  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  EXPECT_EQ(e.dsp_host().start_bkg_task(), -1);
  e.dsp_host().stop_bkg_task();
  EXPECT_EQ(e.plugin->use_bkg_container().get_nbr_tasks(), 1);
}

}  // namespace
