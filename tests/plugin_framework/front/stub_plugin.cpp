// A plug-in library built like the product's, with the test DSP: the
// framework's front door is tested through it, loaded as a host loads it.
#include <windows.h>

#include "StubDsp.h"
#include "mppi/PluginEntry.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) sys::set_module_handle(instance);
  return TRUE;
}

extern "C" __attribute__((visibility("default"))) AEffect* vst_main(audioMasterCallback audio_master) asm("main");

extern "C" AEffect* vst_main(audioMasterCallback audio_master) {
  return mppi::create_effect<stub::StubDsp8, stub::StubGui>(audio_master);
}
