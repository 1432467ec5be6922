// The editor's setup menu: the whole tree of entries and their listeners,
// the two MIDI port submenus, the file dialog of setting files and the
// editor's side of MIDI auto-bind. The tree is built once, at init; each
// showing refreshes captions, check marks and the gray state of "Un-bind",
// then hands the menu to the editor window from the setup button. Without
// a MIDI manager the MIDI entries are grayed and the port submenus empty.
// GUI thread.
//
//   mppi::SetupMgr setup(true, true);
//   setup.init(&gui, gui.use_param_table(), &setup_button, &web, false);
//   // a press on the setup button: setup.show_menu(0), the chosen entry runs in the popup
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mppi/MidiAutoBindMgr.h"
#include "mppi/SetupComponent.h"
#include "mppi/SetupEntries.h"
#include "pengui/MenuDelimiter.h"
#include "pengui/MenuItem.h"
#include "pengui/MenuList.h"
#include "sys/FileSelector.h"

namespace pengui {
class ControlInterface;
class MenuNodeInterface;
}  // namespace pengui

namespace mppi {

class GuiInterface;
class HostGuiInterface;
class MetaControl;
class WebSiteJumpInterface;

class SetupMgr {
 public:
  static constexpr const char* kSettingExtension = "cfg.txt";

  SetupMgr(bool show_web, bool show_nrpn);
  SetupMgr(const SetupMgr&) = delete;
  SetupMgr& operator=(const SetupMgr&) = delete;
  virtual ~SetupMgr() = default;

  // 0, or the auto-bind manager's code (then no entry is in the menu).
  int init(GuiInterface* gui_ptr, MetaControl** param_table_ptr, pengui::ControlInterface* setup_control_ptr,
           WebSiteJumpInterface* web_ptr, bool updates_allowed);
  void show_menu(int unused);
  void add_extra_node(pengui::MenuNodeInterface& node);
  void remove_extra_node(pengui::MenuNodeInterface& node);
  void set_au_visible(bool flag);
  void set_rtas_visible(bool flag);

  GuiInterface* get_gui() const { return _gui_ptr; }
  HostGuiInterface* get_host() const { return _host_ptr; }
  WebSiteJumpInterface* get_web_site_jump() const { return _web_ptr; }
  MidiAutoBindMgr& use_autobind_mgr() { return _autobind; }
  MetaControl* use_param_table() const { return _param_table_ptr ? *_param_table_ptr : nullptr; }
  pengui::MenuList& use_root() { return _root; }
  sys::FileSelector& use_file_selector() { return _file_selector; }

  // Captions, check marks and gray state of "Auto-bind" and "Un-bind", and
  // the port entries' check marks; only with a MIDI manager.
  void update_autobind_captions();

 private:
  // A port submenu: "None", then one entry per port known at init.
  class DeviceMenu : public pengui::MenuList {
   public:
    struct DeviceEntry {
      pengui::MenuItem item;
      SetupMLMidiDevice listener;
    };
    explicit DeviceMenu(const char* caption_ptr) : MenuList(caption_ptr) {}
    std::vector<DeviceEntry> entries;
  };

  void build_midi_section();
  void fill_device_list(DeviceMenu& menu, int direction);
  void check_devices(DeviceMenu& menu, int open_index);

  MetaControl** _param_table_ptr = nullptr;
  GuiInterface* _gui_ptr = nullptr;
  HostGuiInterface* _host_ptr = nullptr;
  WebSiteJumpInterface* _web_ptr = nullptr;
  MidiAutoBindMgr _autobind;
  pengui::ControlInterface* _setup_control_ptr = nullptr;
  SetupCtrlListener _ctrl_listener;
  sys::FileSelector _file_selector;
  pengui::MenuList _root;

  pengui::MenuItem _about_item{"About...", false, true, false};
  SetupMLAbout _about;
  pengui::MenuDelimiter _web_title{"Tarvel on the web"};
  pengui::MenuItem _info_item{"Product info...", false, true, false};
  SetupMLWebSite _info;
  pengui::MenuItem _updates_item{"Updates...", false, true, false};
  SetupMLWebSite _updates;
  pengui::MenuItem _doc_item{"Documentation...", false, true, false};
  SetupMLWebSite _doc;
  pengui::MenuItem _presets_item{"Presets...", false, true, false};
  SetupMLWebSite _presets;
  pengui::MenuDelimiter _settings_title{"Settings"};
  pengui::MenuItem _load_item{"Load...", false, true, false};
  SetupMLLoadSettings _load{_file_selector};
  pengui::MenuItem _save_item{"Save...", false, true, false};
  SetupMLSaveSettings _save{_file_selector};
  pengui::MenuItem _autoload_item{"", false, true, false};
  SetupMLAutoloadSettings _autoload;
  pengui::MenuItem _mouse_item{"Enhanced mouse mode", false, true, false};
  SetupMLCompatibleMouse _mouse;
  pengui::MenuDelimiter _midi_title{"MIDI"};
  pengui::MenuItem _autobind_item{"Auto-bind", false, true, false};
  SetupMLMidiAutoBind _autobind_entry;
  pengui::MenuItem _unbind_item{"Un-bind", false, true, false};
  SetupMLMidiUnBind _unbind;
  DeviceMenu _in_devices{"Input device"};
  DeviceMenu _out_devices{"Output device"};
  pengui::MenuItem _nrpn_item{"Old erroneous nrpn behaviour", false, true, false};
  SetupMLMidiNrpnComp _nrpn;
  pengui::MenuDelimiter _au_title{"Audio Unit"};
  pengui::MenuItem _au_item{"Old erroneous AU automation", false, true, false};
  SetupMLAuAutoComp _au;
  pengui::MenuDelimiter _rtas_title{"RTAS"};
  pengui::MenuItem _rtas_item{"Show automated parameters", false, true, false};
  SetupMLRtasShowAuto _rtas;

  std::vector<pengui::MenuNodeInterface*> _extra_nodes;
  bool _show_web;
  bool _show_nrpn;
  bool _au_visible = false;
  bool _rtas_visible = false;
};

}  // namespace mppi
