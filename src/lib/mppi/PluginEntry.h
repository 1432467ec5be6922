// What a plug-in library's `main` does: ask the host's version, create the
// product's DSP and editor objects with their host adapters, load the factory
// bank from the library's resources, build the Windows plug-in object, wire
// everything, set it up, start it, select program 0 and answer the effect
// record; null (with everything built so far deleted) on any failure.
//
//   extern "C" AEffect* vst_main(audioMasterCallback cb) asm("main");
//   AEffect* vst_main(audioMasterCallback cb) { return mppi::create_effect<TalvioDsp, TalvioGui>(cb); }
#pragma once

#include <memory>

#include "mppi/BankFile.h"
#include "mppi/HostDspVst2Win.h"
#include "mppi/HostGuiVst2Win.h"
#include "mppi/PluginInfo.h"
#include "mppi/Vst2WinPlugin.h"
#include "sys/fnc_plugin.h"

namespace mppi {

template <typename Dsp, typename Gui>
AEffect* create_effect(audioMasterCallback audio_master) {
  if (!audio_master) return nullptr;
  try {
    if (audio_master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    const PluginInfo& info = PluginInfo::use_instance();
    BankManager bank;

    // Each object is held here until the object that owns it from then on has it.
    auto dsp_aptr = std::make_unique<Dsp>();
    auto host_dsp_aptr = std::make_unique<HostDspVst2Win>();
    auto gui_aptr = std::make_unique<Gui>();
    auto host_gui_aptr = std::make_unique<HostGuiVst2Win>();

    DWORD bank_len = 0;
    const void* bank_ptr = sys::get_resource("TVPB", "static_presets", &bank_len);
    if (!bank_ptr || load_bank_from_memory(bank_ptr, bank_len, bank, nullptr, false) != 0) return nullptr;

    Dsp* dsp_ptr = dsp_aptr.get();
    Gui* gui_ptr = gui_aptr.get();
    std::unique_ptr<Vst2WinPlugin> plugin_aptr(new Vst2WinPlugin(audio_master, dsp_ptr, gui_ptr,
                                                                 static_cast<MidiReceiverInterface*>(dsp_ptr), bank,
                                                                 info.get_unique_id()));
    // The plug-in object owns the DSP and the editor object now; they own their adapters.
    dsp_aptr.release();
    gui_aptr.release();
    host_dsp_aptr->set_plugin(plugin_aptr.get());
    static_cast<DspInterface*>(dsp_ptr)->set_host(host_dsp_aptr.release());
    host_gui_aptr->set_plugin(plugin_aptr.get());
    static_cast<GuiInterface*>(gui_ptr)->set_host(host_gui_aptr.release());
    static_cast<DspInterface*>(dsp_ptr)->set_gui(gui_ptr);
    static_cast<GuiInterface*>(gui_ptr)->set_dsp(dsp_ptr);

    plugin_aptr->set_settings_root(info.get_settings_root() + info.get_settings_suffix());
    plugin_aptr->setup();
    plugin_aptr->start();
    plugin_aptr->setProgram(0);
    return plugin_aptr.release()->getAeffect();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace mppi
