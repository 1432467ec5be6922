// The installer's entry: prepares the process-wide services in a fixed
// order, runs the application on this (the GUI) thread and takes the
// services down again.
#include <windows.h>

#include <cstdio>
#include <new>

#include "../Application.h"
#include "nuv/task/Clock.h"
#include "nuv/task/EventProvider.h"
#include "nuv/task/RunLoopGui.h"
#include "nuv/task/RunLoopManager.h"
#include "nuv/ulix/win32/MenuBarImpl.h"
#include "nuv/util/ArgcArgvParser.h"
#include "nuv/util/LogMgr.h"
#if defined(NUV_PINST_SESSION)
#include "../session/install.h"
#endif

namespace {

void throw_bad_alloc() { throw std::bad_alloc(); }

}  // namespace

// 0 after a run whose scripts ended normally; 1 when the entry script was
// missing, did not compile or threw (or the start-up failed); 2 when the
// scripts ended on their error road (nuv.console.error: a declined licence,
// a cancel, a failed install).
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int) {
#if defined(NUV_PINST_SESSION)
  // The installer program meets its user through its session; the test
  // programs that share this entry bring their own, or none.
  nuv::pinst::session::install();
#endif
  std::set_new_handler(&throw_bad_alloc);
  nuv::util::LogMgr::open_log("Tarvel", "PluginInstaller", "log.txt");

  // The installer has no options: the arguments are split and not read.
  nuv::util::ArgcArgvParser parser;
  parser.parse(command_line ? command_line : "", false, " \n\t\b\v");
  int argc = 0;
  char** argv = nullptr;
  parser.get(argc, argv);

  int exit_code = 0;
  try {
    nuv::task::RunLoopGui& gui = nuv::task::RunLoopGui::use_instance();
    nuv::task::RunLoopManager::use_instance().register_run_loop(&gui);
    // The application starts and stops the widget layouts around its own run.
    exit_code = nuv::pinst::Application::use_instance().run();
    nuv::task::RunLoopManager::use_instance().unregister_run_loop(&gui);
    nuv::task::Clock::use_instance().kill_thread();
    // The menu bar's observer leaves the GUI loop with the end of the run,
    // before the loop drops what is still queued; at exit the menu bar goes
    // before the loop.
    nuv::ulix::MenuBarImpl::use_instance().remove_from_run_loop();
    gui.shutdown();
    nuv::task::EventProvider::use_instance().shutdown();
  } catch (...) {
    std::fputs("The installer could not start.\n", stderr);
    exit_code = 1;
  }
  return exit_code;
}
