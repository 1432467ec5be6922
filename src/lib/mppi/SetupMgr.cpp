/*
 * Builds the setup menu tree and shows it on request. The constructor points every listener back
 * at this manager, and `init` wires each item to its listener and appends the nodes to `_root` in
 * a fixed order: About, web entries, settings, MIDI, NRPN, Audio Unit and RTAS, then extra nodes.
 * `show_menu` first refreshes captions, check marks and gray states from the current state, then
 * sends a menu request to the setup control. `init` must run before `show_menu`; before that,
 * `_root` is empty and `_setup_control_ptr` is null.
 */
#include "mppi/SetupMgr.h"

#include <algorithm>
#include <string>

#include "mppi/DspInterface.h"
#include "mppi/GuiInterface.h"
#include "mppi/HostGuiInterface.h"
#include "mppi/MetaControl.h"
#include "mppi/MidiDevSelectorInterface.h"
#include "mppi/MidiMgr.h"
#include "mppi/NormalizedParamInterface.h"
#include "mppi/WebSiteJumpInterface.h"
#include "pengui/ControlInterface.h"
#include "pengui/Messages.h"

namespace mppi {

// Only event 0 opens the menu, and only once a manager has been set; the message itself is
// ignored.
void SetupCtrlListener::on_event(int event, const pengui::MessageInterface*) {
  if (event == 0 && use_mgr()) use_mgr()->show_menu(0);
}

// The web listeners get their manager and page only when `show_web` is set; `init` never wires
// them otherwise. The Audio Unit and RTAS nodes start hidden until `set_au_visible` or
// `set_rtas_visible` turns them on.
SetupMgr::SetupMgr(bool show_web, bool show_nrpn) : _root(""), _show_web(show_web), _show_nrpn(show_nrpn) {
  SetupComponent* const components[] = {&_ctrl_listener, &_about, &_load, &_save, &_autoload, &_mouse,
                                        &_autobind_entry, &_unbind, &_nrpn, &_au, &_rtas};
  for (SetupComponent* component_ptr : components) component_ptr->set_mgr(this);
  if (show_web) {
    const std::pair<SetupMLWebSite*, int> pages[] = {{&_info, WebSiteJumpInterface::kPageInfo},
                                                     {&_updates, WebSiteJumpInterface::kPageUpdates},
                                                     {&_doc, WebSiteJumpInterface::kPageDocumentation},
                                                     {&_presets, WebSiteJumpInterface::kPagePresets}};
    for (const auto& page : pages) {
      page.first->set_mgr(this);
      page.first->set_page(page.second);
    }
  }
  _au_title.set_visible(false);
  _au_item.set_visible(false);
  _rtas_title.set_visible(false);
  _rtas_item.set_visible(false);
}

int SetupMgr::init(GuiInterface* gui_ptr, MetaControl** param_table_ptr, pengui::ControlInterface* setup_control_ptr,
                   WebSiteJumpInterface* web_ptr, bool updates_allowed) {
  _gui_ptr = gui_ptr;
  _param_table_ptr = param_table_ptr;
  _web_ptr = web_ptr;
  _setup_control_ptr = setup_control_ptr;
  // A null `gui_ptr` leaves the host and DSP null, which gives zero parameters, no MIDI manager
  // and no hidden-parameter state below.
  _host_ptr = gui_ptr ? gui_ptr->get_host() : nullptr;
  DspInterface* dsp_ptr = gui_ptr ? gui_ptr->get_dsp() : nullptr;

  if (_setup_control_ptr) _setup_control_ptr->set_listener(&_ctrl_listener);
  const int nbr_param = dsp_ptr ? dsp_ptr->get_nbr_param() : 0;
  // Auto-bind is started before the tree is touched. A nonzero code returns before `_root` is
  // cleared, so the tree from an earlier `init` stays as it was, but the setup control already has
  // its listener.
  const int autobind_code = _autobind.init(use_param_table(), nbr_param, _host_ptr);
  MidiMgr* midi_ptr = _host_ptr ? _host_ptr->use_midi_mgr() : nullptr;
  // Only an info value of exactly 1.0 counts; it grays the load, save, autoload, auto-bind and
  // un-bind entries further down.
  const bool hide = dsp_ptr && dsp_ptr->get_info_num("hide_parameters") == 1.0;
  if (autobind_code != 0) return autobind_code;
  // A second init builds the same tree again rather than a second copy.
  _root.clear();

  _about_item.set_listener(&_about);
  _root.push_back(&_about_item);
  if (_show_web) {
    _info_item.set_listener(&_info);
    _updates_item.set_listener(&_updates);
    _doc_item.set_listener(&_doc);
    _presets_item.set_listener(&_presets);
    pengui::MenuNodeInterface* const web_nodes[] = {&_web_title, &_info_item, &_updates_item, &_doc_item,
                                                    &_presets_item};
    for (pengui::MenuNodeInterface* node_ptr : web_nodes) _root.push_back(node_ptr);
    // "Updates..." stays in the menu but cannot be chosen.
    if (!updates_allowed) _updates_item.set_grayed(true);
  }

  _load_item.set_listener(&_load);
  _save_item.set_listener(&_save);
  _autoload_item.set_listener(&_autoload);
  _mouse_item.set_listener(&_mouse);
  _nrpn_item.set_listener(&_nrpn);
  _au_item.set_listener(&_au);
  _rtas_item.set_listener(&_rtas);
  pengui::MenuNodeInterface* const setting_nodes[] = {&_settings_title, &_load_item, &_save_item, &_autoload_item,
                                                      &_mouse_item};
  for (pengui::MenuNodeInterface* node_ptr : setting_nodes) _root.push_back(node_ptr);

  // The MIDI section must come after the settings entries and before the NRPN entry, because
  // `_root` keeps the order of appending.
  build_midi_section();

  if (_show_nrpn) {
    _root.push_back(&_nrpn_item);
    // The NRPN entry stays listed without a MIDI manager, but grayed.
    if (!midi_ptr) _nrpn_item.set_grayed(true);
  }
  pengui::MenuNodeInterface* const compat_nodes[] = {&_au_title, &_au_item, &_rtas_title, &_rtas_item};
  for (pengui::MenuNodeInterface* node_ptr : compat_nodes) _root.push_back(node_ptr);
  // The visibility flags are applied again here because `set_au_visible` or `set_rtas_visible` may
  // have run before `init` rebuilt the tree.
  _au_title.set_visible(_au_visible);
  _au_item.set_visible(_au_visible);
  _rtas_title.set_visible(_rtas_visible);
  _rtas_item.set_visible(_rtas_visible);

  if (hide) {
    pengui::MenuItem* const hidden[] = {&_load_item, &_save_item, &_autoload_item, &_autobind_item, &_unbind_item};
    for (pengui::MenuItem* item_ptr : hidden) item_ptr->set_grayed(true);
  }

  const std::string ext = kSettingExtension;
  // The dialog offers a single filter, for files ending in ".cfg.txt".
  _file_selector.set_filter_list({{"Tarvel plug-in setting file (*." + ext + ")", "*." + ext}});
  _file_selector.set_filter_index(0);
  // Extra nodes added earlier are removed by the clear above; appending them again keeps them
  // after every built entry.
  for (pengui::MenuNodeInterface* node_ptr : _extra_nodes) _root.push_back(node_ptr);
  return 0;
}

// The MIDI title, both entries and both port submenus are always in the tree. The submenus are
// filled only when the MIDI manager has a device selector; otherwise auto-bind and un-bind are
// grayed.
void SetupMgr::build_midi_section() {
  MidiMgr* midi_ptr = _host_ptr ? _host_ptr->use_midi_mgr() : nullptr;
  _autobind_item.set_listener(&_autobind_entry);
  _unbind_item.set_listener(&_unbind);
  _in_devices.set_caption("Input device");
  _out_devices.set_caption("Output device");
  pengui::MenuNodeInterface* const nodes[] = {&_midi_title, &_autobind_item, &_unbind_item, &_in_devices,
                                              &_out_devices};
  for (pengui::MenuNodeInterface* node_ptr : nodes) _root.push_back(node_ptr);
  if (midi_ptr && midi_ptr->use_dev_selector()) {
    fill_device_list(_in_devices, 0);
    fill_device_list(_out_devices, 1);
  } else {
    _autobind_item.set_grayed(true);
    _unbind_item.set_grayed(true);
  }
}

// Entry i stands for port i - 1, so entry 0 is "None" with port -1. With two input ports, this
// gives three entries: None (-1), port 0 and port 1.
void SetupMgr::fill_device_list(DeviceMenu& menu, int direction) {
  MidiMgr* midi_ptr = _host_ptr ? _host_ptr->use_midi_mgr() : nullptr;
  MidiDevSelectorInterface* selector_ptr = midi_ptr ? midi_ptr->use_dev_selector() : nullptr;
  if (!selector_ptr) return;
  const int nbr = direction == 0 ? selector_ptr->get_nbr_in_ports() : selector_ptr->get_nbr_out_ports();
  // Items and listeners point at each other: the list is sized once, then wired.
  menu.clear();
  menu.entries.clear();
  menu.entries.resize(size_t(nbr + 1));
  for (int i = 0; i <= nbr; ++i) {
    DeviceMenu::DeviceEntry& entry = menu.entries[size_t(i)];
    entry.listener.set_mgr(this);
    entry.listener.set_port(direction, i - 1);
    if (i == 0) {
      entry.item.set_caption("None");
    } else {
      const MidiDevSelectorInterface::Port& port =
          direction == 0 ? selector_ptr->use_in_port(i - 1) : selector_ptr->use_out_port(i - 1);
      entry.item.set_caption(port.name.c_str());
    }
    entry.item.set_listener(&entry.listener);
    menu.push_back(&entry.item);
  }
}

// Entry i is checked when i - 1 equals the open port, so -1 checks "None" and a port with no entry
// checks nothing.
void SetupMgr::check_devices(DeviceMenu& menu, int open_index) {
  for (size_t i = 0; i < menu.entries.size(); ++i) menu.entries[i].item.set_checked(int(i) - 1 == open_index);
}

void SetupMgr::update_autobind_captions() {
  MidiMgr* midi_ptr = _host_ptr ? _host_ptr->use_midi_mgr() : nullptr;
  NormalizedParamInterface* target_ptr = _autobind.get_target_param();
  const int target_index = _autobind.get_target_index();
  const bool active = _autobind.is_active();
  _autobind_item.set_checked(active);

  std::string name;
  if (target_ptr) {
    // The forced terminator keeps `name` bounded even when `get_name` fills all 128 bytes.
    char buf[128] = {};
    target_ptr->get_name(buf, int(sizeof(buf)));
    buf[sizeof(buf) - 1] = '\0';
    name = buf;
  }
  std::string bind_caption = "Auto-bind";
  // An active auto-bind with no target asks the user to pick a parameter; once there is a target,
  // its name is shown instead.
  if (!target_ptr && active) bind_caption += " [now select a parameter]";
  if (target_ptr) bind_caption += " [target : " + name + "]";

  std::string unbind_caption = "Un-bind";
  bool bound = false;
  if (!target_ptr) {
    unbind_caption += " [no parameter selected]";
  } else {
    bound = midi_ptr && midi_ptr->is_param_bound(target_index);
    unbind_caption += " [" + name;
    int code = 0;
    // For a bound target the controller caption comes from the binding's code; a bound parameter
    // whose binding cannot be found shows "(error)".
    if (bound && midi_ptr->find_param_binding(target_index, code)) {
      unbind_caption += " (" + MidiMgr::get_ctrl_caption(code) + ")";
    } else if (bound) {
      unbind_caption += " (error)";
    } else {
      unbind_caption += " (not binded)";
    }
    unbind_caption += "]";
  }
  _autobind_item.set_caption(bind_caption.c_str());
  _unbind_item.set_caption(unbind_caption.c_str());
  // "Un-bind" can be chosen only while the target parameter is bound, so every caption variant
  // without a target is grayed.
  _unbind_item.set_grayed(!bound);

  MidiDevSelectorInterface* selector_ptr = midi_ptr ? midi_ptr->use_dev_selector() : nullptr;
  if (selector_ptr) {
    check_devices(_in_devices, selector_ptr->get_in_port());
    check_devices(_out_devices, selector_ptr->get_out_port());
  }
}

// Auto-bind captions and the NRPN mark are refreshed only with a MIDI manager; autoload and mouse
// are always refreshed, and AU and RTAS only while visible. Without a setup control, the refreshes
// still run but nothing is shown.
void SetupMgr::show_menu(int) {
  if (_host_ptr && _host_ptr->use_midi_mgr()) {
    update_autobind_captions();
    if (_show_nrpn) _nrpn.refresh();
  }
  _autoload.refresh();
  _mouse.refresh();
  if (_au_visible) _au.refresh();
  if (_rtas_visible) _rtas.refresh();
  if (!_setup_control_ptr) return;
  pengui::MenuRequest request(&_root, pengui::Point(0, 0));
  _setup_control_ptr->handle_message(request);
}

// Adding a node twice does nothing. The node is kept in `_extra_nodes` as well as `_root` so that
// `init` can append it again after clearing the tree.
void SetupMgr::add_extra_node(pengui::MenuNodeInterface& node) {
  if (std::find(_extra_nodes.begin(), _extra_nodes.end(), &node) != _extra_nodes.end()) return;
  _extra_nodes.push_back(&node);
  _root.push_back(&node);
}

// A node that was never added is ignored.
void SetupMgr::remove_extra_node(pengui::MenuNodeInterface& node) {
  auto it = std::find(_extra_nodes.begin(), _extra_nodes.end(), &node);
  if (it == _extra_nodes.end()) return;
  _extra_nodes.erase(it);
  _root.remove(&node);
}

void SetupMgr::set_au_visible(bool flag) {
  // The flag is stored so that a later `init` applies the same visibility to the rebuilt nodes.
  _au_visible = flag;
  _au_title.set_visible(flag);
  _au_item.set_visible(flag);
}

void SetupMgr::set_rtas_visible(bool flag) {
  _rtas_visible = flag;
  _rtas_title.set_visible(flag);
  _rtas_item.set_visible(flag);
}

}  // namespace mppi
