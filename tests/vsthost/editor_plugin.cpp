// A plug-in library built like the product's, around the test DSP and the
// pattern editor: the host side of the editor is tested through it.
#include <windows.h>

#include "PatternGui.h"
#include "mppi/PluginEntry.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) sys::set_module_handle(instance);
  return TRUE;
}

extern "C" __attribute__((visibility("default"))) AEffect* vst_main(audioMasterCallback audio_master) asm("main");

extern "C" AEffect* vst_main(audioMasterCallback audio_master) {
  return mppi::create_effect<stub::StubDsp8, pattern_editor::PatternGui>(audio_master);
}
