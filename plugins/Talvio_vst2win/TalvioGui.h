// The product's editor: what the framework knows as its editor interface.
// It owns the skin (55 pictures and one font from the library's "APIC"
// resources), the two scene trees the window draws and dispatches to (one
// background picture; a 50-pixel preset group over the 285-pixel main
// panel), the parameter table that links each DSP parameter to its control,
// and the main panel. It owns the window and the host adapter it is given.
//
// Threads: everything runs on the host's GUI thread except set_param_val,
// which arrives on whatever thread changed a parameter (host automation, MIDI
// on the audio thread, the editor's own gestures). On the thread that opened
// the editor, while it is open, the control shows the parameter's value at
// once; from any other thread, or while the editor is closed, the parameter
// is only marked as changed in its lock-free slot (with the highest source
// among the marks), and the GUI thread shows the parameter's value at its
// next timer pass and before open refreshes the controls. Controls show the
// parameter's value as read when they are set, never a value handed over: of
// two threads changing one parameter, the later change's value is what the
// control ends with, whichever thread sets the control last. A value the
// control refuses because the user holds it stays marked, and shows once the
// gesture lets the parameter go. Nothing else is touched off the GUI thread.
//
//   gui.init();                 // skin; throws when a picture or the font is missing
//   gui.set_default_state();    // the build, once
//   gui.open(parent);           // controls refreshed from their parameters, then the window
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "TalGuiMain.h"
#include "TalGuiPreset.h"
#include "mppi/CountedPtr.h"
#include "mppi/GuiInterface.h"
#include "mppi/GuiSetupInterface.h"
#include "mppi/MetaControl.h"
#include "pengui/BackgroundItem.h"
#include "pengui/BackgroundSplit.h"
#include "pengui/CtrlGroupItem.h"
#include "pengui/CtrlGroupSplit.h"
#include "pengui/FontInterface.h"
#include "pengui/PicDataInterface.h"
#include "pengui/Picture.h"

class TalvioGui : public mppi::GuiInterface, public mppi::GuiSetupInterface {
 public:
  static constexpr int kNbrPictures = 55;
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 335;
  static constexpr int kPresetBarHeight = 50;
  static constexpr int kMainPanelHeight = 285;

  TalvioGui() = default;
  ~TalvioGui() override;

  void init() override;
  void set_default_state() override;
  // Running preset fades stop.
  void deinit() override;
  mppi::HostGuiInterface* get_host() const override { return _host_ptr; }
  void set_host(mppi::HostGuiInterface* host_ptr) override { _host_ptr = host_ptr; }
  mppi::DspInterface* get_dsp() const override { return _dsp_ptr; }
  void set_dsp(mppi::DspInterface* dsp_ptr) override;
  void set_window(pengui::WindowInterface* window_ptr) override { _window_ptr = window_ptr; }
  pengui::WindowInterface* use_window() override { return _window_ptr; }
  void get_size(int& width, int& height) override;
  void get_max_size(int& width, int& height) override { get_size(width, height); }
  int open(void* parent_ptr) override;
  void close() override;
  void set_param_val(int index, float nrm, int source) override;
  void reserved_hook_1() override {}
  void on_bank_update(mppi::BankManager&) override {}
  void reserved_hook_2() override {}
  void set_param_state(int index, int state) override;

  mppi::SetupMgr& use_setup_mgr() override { return _preset_part.use_setup_mgr(); }

  // The skin; a name must be one of the skin table's.
  pengui::Picture& use_picture(int index) { return _pictures[size_t(index)]; }
  pengui::Picture& use_picture(const char* name_ptr);
  // -1 when no skin picture has that name.
  static int find_picture(const char* name_ptr);
  pengui::FontInterface* use_font(int index) { return _fonts[size_t(index)].get(); }

  // The address of the parameter-table pointer (the table is made by the build).
  mppi::MetaControl** use_param_table() { return &_param_table_ptr; }
  int get_nbr_param() const { return _nbr_param; }
  pengui::CtrlGroupItem& use_main_group() { return _main_group; }
  pengui::CtrlGroupItem& use_preset_group() { return _preset_group; }
  pengui::BackgroundSplit& use_background_root() { return _bkg_split; }
  pengui::CtrlGroupSplit& use_control_root() { return _ctrl_split; }
  TalGuiMain& use_main_part() { return _main_part; }
  TalGuiPreset& use_preset_part() { return _preset_part; }
  bool is_built() const { return _built; }

  // 0, or -1 when the main panel's layout fails.
  int build_gui();
  void init_highlights();
  // The controls of the parameters marked as changed show their values (GUI thread).
  void apply_pending_values();

 private:
  // Receives the timer pass's Notify, on which the pending values are applied.
  class PendingPump : public pengui::MessageHandlerInterface {
   public:
    explicit PendingPump(TalvioGui& gui) : _gui(gui) {}
    int32_t handle_message(pengui::MessageInterface& msg) override;

   private:
    TalvioGui& _gui;
  };

  int load_skin();
  bool is_gui_thread() const;
  // The control of parameter index shows the parameter's value now; false
  // when the control refused it (a gesture on it holds the parameter).
  // after_refusal: the value was refused before, and a change it makes ends
  // the control's interaction.
  bool show_param(int index, int source, bool after_refusal);
  // Marks parameter index as changed (any thread), adding extra_bits.
  void mark(int index, int source, uint32_t extra_bits);

  mppi::HostGuiInterface* _host_ptr = nullptr;   // owned
  mppi::DspInterface* _dsp_ptr = nullptr;
  pengui::WindowInterface* _window_ptr = nullptr;  // owned
  pengui::BackgroundSplit _bkg_split;
  pengui::BackgroundItem _bkg_item;
  pengui::CtrlGroupSplit _ctrl_split;
  pengui::CtrlGroupItem _main_group;
  pengui::CtrlGroupItem _preset_group;
  mppi::MetaControl* _param_table_ptr = nullptr;  // owned array
  int _param_table_len = 0;
  std::vector<mppi::CountedPtr<pengui::PicDataInterface>> _pic_data;
  std::vector<pengui::Picture> _pictures;
  std::vector<mppi::CountedPtr<pengui::FontInterface>> _fonts;
  TalGuiPreset _preset_part;
  TalGuiMain _main_part;
  int _nbr_param = 0;
  int _width = kWidth;
  int _height = kHeight;
  bool _built = false;

  // Parameters changed off the GUI thread: a pending flag and the highest
  // source among the changes not shown yet.
  std::unique_ptr<std::atomic<uint32_t>[]> _pending_arr;
  std::atomic<bool> _open_flag{false};
  std::atomic<std::thread::id> _gui_thread{};
  PendingPump _pump{*this};
  int32_t _pump_timer_id = -1;
};
