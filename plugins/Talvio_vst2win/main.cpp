// The plug-in library's front door: the load hook and the exported `main`
// through which a VST 2.4 host obtains a new effect.
#include <windows.h>

#include <new>

#include "TalvioGui.h"
#include "dsp/TalvioDsp.h"
#include "mppi/PluginEntry.h"
#include "sys/fnc_plugin.h"

namespace {

void throw_bad_alloc() { throw std::bad_alloc(); }

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    std::set_new_handler(throw_bad_alloc);
    sys::set_module_handle(instance);
  }
  return TRUE;
}

extern "C" __attribute__((visibility("default"))) AEffect* vst_main(audioMasterCallback audio_master) asm("main");

extern "C" AEffect* vst_main(audioMasterCallback audio_master) {
  return mppi::create_effect<TalvioDsp, TalvioGui>(audio_master);
}
