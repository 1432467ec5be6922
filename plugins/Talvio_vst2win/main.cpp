// The plug-in library's front door: the load hook and the exported `main`
// through which a VST 2.4 host obtains a new effect.
#include <windows.h>

#include <new>

#include "TalvioGui.h"
#include "dsp/TalvioDsp.h"
#include "mppi/EditorWindowFactory.h"
#include "mppi/PluginEntry.h"
#include "pengui/WindowWin32.h"
#include "sys/fnc_plugin.h"

namespace {

void throw_bad_alloc() { throw std::bad_alloc(); }

// The editor's window back end, registered here: a static registration object
// in the toolkit's static library would not be linked in.
pengui::WindowWin32::Factory g_window_factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    std::set_new_handler(throw_bad_alloc);
    sys::set_module_handle(instance);
    mppi::set_editor_window_factory(&g_window_factory);
  } else if (reason == DLL_PROCESS_DETACH) {
    mppi::set_editor_window_factory(nullptr);
  }
  return TRUE;
}

extern "C" __attribute__((visibility("default"))) AEffect* vst_main(audioMasterCallback audio_master) asm("main");

extern "C" AEffect* vst_main(audioMasterCallback audio_master) {
  return mppi::create_effect<TalvioDsp, TalvioGui>(audio_master);
}
