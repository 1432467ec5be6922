// The installer program: entry, log, exit codes and the order of its
// threads.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Application.h"
#include "Engine.h"
#include "V8Wrapper.h"
#include "fake_gui.h"
#include "fresh_process.h"
#include "nuv/task/RunLoopGui.h"
#include "nuv/wexa/WidgetEmbedderBase.h"
#include "pinst_test_util.h"
#include "shell_quote.h"

namespace {

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::filesystem::path log_file() {
  return pinst_test::drive_c() / "Users" / "user" / "AppData" / "Roaming" / "Tarvel" / "PluginInstaller" / "log.txt";
}

struct ProgramRun {
  int exit_code = -1;
  std::string err;
  std::string log;
};

ProgramRun run_program(const std::string& name, const std::string& arguments) {
  const std::filesystem::path err = std::filesystem::path(win32test::world_folder()) / "stderr.txt";
  const std::string command = testsupport::shell_quote(std::string(PINST_PROGRAM_DIR) + "/" + name) + " " + arguments +
                              " 2>" + testsupport::shell_quote(err.string()) + " </dev/null >/dev/null";
  ProgramRun run;
  const int status = std::system(command.c_str());
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = read_all(err);
  run.log = read_all(log_file());
  return run;
}

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct ProgramCase {
  const char* program;
  const char* arguments;
  int exit_code;
  std::vector<std::string> logged;
  std::vector<std::string> not_logged;
  const char* on_stderr;  // null: nothing expected
};

TEST(InstallerProgram, RunsAndEnds) {
  const std::vector<ProgramCase> cases = {
      {"pinst_program_logs", "", 0,
       {"Log started", "Booting", "Running Engine", "V8: hello from the entry script"}, {}, nullptr},
      {"pinst_program_logs", "--help \"two words\" /S", 0,
       {"Log started", "Booting", "Running Engine", "V8: hello from the entry script"}, {}, nullptr},
      {"pinst_program_none", "", 1, {"Running Engine", "Booting", "Bootstrap not found"}, {"V8: "}, nullptr},
      {"pinst_program_syntax", "", 1, {"SyntaxError"}, {"V8: never"}, "SyntaxError"},
      {"pinst_program_throws", "", 1, {"V8: before the throw", "Error: entry script gave up"}, {},
       "Error: entry script gave up"},
      {"pinst_program_error_road", "x", 2, {"V8: Licence declined"}, {}, nullptr},
      // A second run rewrites the log: nothing of the run before stays.
      {"pinst_program_logs", "", 0, {"V8: hello from the entry script"}, {"Licence declined"}, nullptr},
  };
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.arguments);
    const ProgramRun run = run_program(c.program, c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(count(run.log, "Log started"), 1);
    for (const std::string& text : c.logged) EXPECT_NE(run.log.find(text), std::string::npos) << text;
    for (const std::string& text : c.not_logged) EXPECT_EQ(run.log.find(text), std::string::npos) << text;
    // The Engine runs only after it was started, and boots after that.
    EXPECT_LT(run.log.find("Running Engine"), run.log.find("Booting"));
    if (c.on_stderr) {
      EXPECT_NE(run.err.find(c.on_stderr), std::string::npos) << run.err;
    }
  }
}

// Records when the render thread would start and stop, and whether the
// Engine exists then.
class RecordingFramework : public nuv::pinst::GuiFramework {
 public:
  explicit RecordingFramework(pinst_test::LogCapture& log) : _log(log) {}
  void start_render_thread() override { note("render thread started"); }
  void stop_render_thread() override { note("render thread stopped"); }
  void run_loop() override {
    note("GUI loop runs");
    GuiFramework::run_loop();
  }
  std::vector<std::string> events;

 private:
  void note(const std::string& what) {
    const bool engine = nuv::pinst::Application::use_instance().get_engine() != nullptr;
    const bool running = _log.has("Running Engine");
    events.push_back(what + (engine ? ", engine" : ", no engine") + (running ? ", launched" : ""));
  }
  pinst_test::LogCapture& _log;
};

TEST(InstallerProgram, RenderThreadOutlivesTheEngine) {
  pinst_test::write_case("nuv.console.log('hi');");
  pinst_test::FakeGui gui;
  pinst_test::GuiSession session(gui);
  pinst_test::LogCapture log;
  RecordingFramework framework(log);
  nuv::pinst::Application::set_gui_framework(&framework);
  EXPECT_EQ(session.run_application(), 0);
  nuv::pinst::Application::set_gui_framework(nullptr);
  EXPECT_EQ(framework.events, (std::vector<std::string>{"render thread started, no engine",
                                                        "GUI loop runs, engine, launched",
                                                        "render thread stopped, no engine, launched"}));
  EXPECT_TRUE(log.has("V8: hi"));
}

// Fails as the GUI loop would start, once the script runs.
class FailingFramework : public nuv::pinst::GuiFramework {
 public:
  void start_render_thread() override {}
  void stop_render_thread() override {}
  void run_loop() override { throw std::runtime_error("the GUI loop failed"); }
};

// A run that ends in an exception leaves its Engine, with the script thread
// sleeping in it, to the application, which takes them down at exit: before
// the script engine (V8), the frame bin and the loops they use are gone.
// Only a process that has not made the application yet shows that order.
nuv::pinst::Engine* g_left_engine = nullptr;

// Runs at exit just before the application goes (registered just after it
// was made): the script engine is still the one the Engine was given, not
// another one made after it had gone.
void check_the_script_engine_is_there() {
  if (nuv::pinst::V8Wrapper::use_instance().get_engine() != g_left_engine) {
    std::fputs("the script engine went before the application that holds the Engine\n", stderr);
    std::_Exit(1);
  }
}

void exit_with_the_engine_of_a_failed_run() {
  pinst_test::write_case("nuv.console.log('sleeping'); nuv.sys.sleep(100000);");
  static pinst_test::FakeGui gui;
  pinst_test::GuiSession session(gui);
  static FailingFramework framework;
  nuv::pinst::Application::set_gui_framework(&framework);
  nuv::pinst::Application& application = nuv::pinst::Application::use_instance();
  std::atexit(&check_the_script_engine_is_there);
  EXPECT_THROW(session.run_application(), std::runtime_error);
  g_left_engine = application.get_engine();
  EXPECT_NE(g_left_engine, nullptr);
}

TEST(InstallerProgramDeathTest, AnEngineLeftByAFailedRunGoesAtExitBeforeWhatItUses) {
  EXPECT_EXIT(testsupport::run_checks_and_exit(&exit_with_the_engine_of_a_failed_run), testing::ExitedWithCode(0),
              "");
}

// A widget tree's root that notes each layout it is given.
class CountingEmbedder : public nuv::wexa::WidgetEmbedderBase {
 public:
  void process_layout() override { ++layouts; }
  void get_layout_bounds(nuv::wexa::Rect& out) override { out = nuv::wexa::Rect(); }
  void get_layout_margin(nuv::wexa::Rect& out) override { out = nuv::wexa::Rect(); }
  void do_set_origin(const nuv::wexa::Point&, double, nuv::dravo::TransitionFunction) override {}
  void do_set_size(const nuv::wexa::Size&, double, nuv::dravo::TransitionFunction) override {}
  bool do_set_enabled(bool) override { return true; }
  bool do_set_visible(bool) override { return true; }
  void do_set_frame_enabled(bool) override {}
  int layouts = 0;
};

// Asks for a layout as the GUI loop starts, as a widget of the first page
// would.
class LayoutFramework : public nuv::pinst::GuiFramework {
 public:
  void run_loop() override {
    embedder.invalidate_layout();
    GuiFramework::run_loop();
  }
  CountingEmbedder embedder;
};

TEST(InstallerProgram, LaysWidgetsOutWhileTheGuiLoopRuns) {
  pinst_test::write_case("nuv.console.log('hi');");
  pinst_test::FakeGui gui;
  pinst_test::GuiSession session(gui);
  LayoutFramework framework;
  nuv::pinst::Application::set_gui_framework(&framework);
  EXPECT_EQ(session.run_application(), 0);
  nuv::pinst::Application::set_gui_framework(nullptr);
  EXPECT_EQ(framework.embedder.layouts, 1);
  // Stopped with the program: a pass of the loop after it lays nothing out.
  framework.embedder.invalidate_layout();
  nuv::task::RunLoopGui::use_instance().process();
  EXPECT_EQ(framework.embedder.layouts, 1);
}

TEST(InstallerProgram, ScriptErrorsGiveTheExitCode) {
  struct Case {
    const char* script;
    int exit_code;
  };
  for (const Case& c : {Case{"nuv.console.log('fine');", 0}, Case{"nuv.console.error('cancelled');", 2},
                        Case{"nuv.console.error('x'); throw 1;", 1}, Case{"nuv.execute_js('rsrc://gone.js');", 0}}) {
    SCOPED_TRACE(c.script);
    pinst_test::write_case(c.script);
    pinst_test::FakeGui gui;
    pinst_test::GuiSession session(gui);
    EXPECT_EQ(session.run_application(), c.exit_code);
  }
}

}  // namespace
