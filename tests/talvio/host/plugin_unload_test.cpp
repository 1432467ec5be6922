// The built plug-in loaded, its editor opened, idled and closed, and the
// library unloaded again (dlclose), over and over, as a host that rescans or
// reloads its plug-ins does: each unload runs the library's static
// destructors, and nothing of the plug-in runs on after them (the sanitizer
// builds report what would).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <thread>

#include "VstHost.h"
#include "fresh_world.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#ifndef UNLOAD_CYCLES
#define UNLOAD_CYCLES 200
#endif

namespace {

class PluginUnload : public FreshWorld {};

// What the plug-in keeps for as long as it is loaded (its objects for late
// uses at exit) is lost with each unload, where the leak checker no longer
// sees the library's memory. The address sanitizer's leak check leaves out
// what the calling thread allocates while one of these lives; the tests
// that keep the plug-in loaded check what it leaks.
struct LeaksOfUnloadsLeftOut {
#if defined(__SANITIZE_ADDRESS__)
  LeaksOfUnloadsLeftOut() { __lsan_disable(); }
  ~LeaksOfUnloadsLeftOut() { __lsan_enable(); }
#endif
};

TEST_F(PluginUnload, LoadingEditingAndUnloadingOverAndOverLeavesNothingRunning) {
  [[maybe_unused]] LeaksOfUnloadsLeftOut loads_and_unloads;
  for (int cycle = 1; cycle <= UNLOAD_CYCLES; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    // Not through vsthost::PluginLibrary, which keeps the library loaded
    // under the address sanitizer.
    void* library = dlopen(VELBRIN_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto entry = reinterpret_cast<vsthost::PluginEntry>(dlsym(library, "main"));
    ASSERT_NE(entry, nullptr);
    // On a thread of its own, which ends before the unload: the library's
    // per-thread objects go with the thread, and a library that still has
    // some on a live thread is not unloaded.
    bool edited = false;
    std::thread([&] {
      [[maybe_unused]] LeaksOfUnloadsLeftOut edits;
      auto fx = vsthost::HostedEffect::create(entry, vsthost::HostConfig());
      if (!fx) return;
      fx->start(44100.0f, 512);
      if (!fx->open_editor()) return;
      fx->idle_editor(3);
      fx->close_editor();
      fx->stop();
      edited = true;
    }).join();
    ASSERT_TRUE(edited);
    ASSERT_EQ(dlclose(library), 0) << dlerror();
    // Unloaded for real, its static objects destroyed: a load that only
    // looks for it finds nothing.
    void* still = dlopen(VELBRIN_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (still) dlclose(still);
    ASSERT_EQ(still, nullptr) << "the plug-in stayed loaded";
  }
}

}  // namespace
