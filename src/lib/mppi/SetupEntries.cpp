/*
 * Implements the setup menu's entries. These are the about box, web pages, loading and saving
 * settings files, the autoload toggle, mouse mode, MIDI binding and device choice, and two
 * registry switches. Each entry reaches the editor, DSP, host, MIDI manager or settings manager
 * through its SetupMgr, by way of the helpers below, which give null as soon as a link is missing;
 * the entry then does nothing. Some entries set their own tick on select. Others change the stored
 * state and leave the tick to refresh. Load and save remember the chosen path for autoload only
 * when they succeed.
 */
#include "mppi/SetupEntries.h"

#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "basic/fnc.h"
#include "mppi/DspInterface.h"
#include "mppi/GuiInterface.h"
#include "mppi/HostGuiInterface.h"
#include "mppi/MetaControl.h"
#include "mppi/MidiAutoBindSettings.h"
#include "mppi/MidiDevSelectorInterface.h"
#include "mppi/MidiMgr.h"
#include "mppi/PluginInfo.h"
#include "mppi/SettingAutoload.h"
#include "mppi/SettingMgr.h"
#include "mppi/SetupMgr.h"
#include "mppi/WebSiteJumpInterface.h"
#include "nuv/svnrev/SvnRev.h"
#include "pengui/ControlInterface.h"
#include "pengui/MenuItem.h"
#include "pengui/MouseCompatibilitySetting.h"
#include "sys/FileSelector.h"
#include "sys/PersistentKeyList.h"
#include "sys/SimpleMessageBox.h"
#include "sys/fnc_shell.h"

namespace mppi {

namespace {

// The date this file was compiled ("Apr 16 2012"); pinned for reproducible
// builds through SOURCE_DATE_EPOCH.
constexpr const char* kBuildDate = __DATE__;

void show_error(const std::string& text, int code) {
  sys::SimpleMessageBox box;
  box.show("Error", text + "\n\nCode " + std::to_string(code), sys::SimpleMessageBox::kOk, 0);
}

// Walks setup manager, editor and DSP; a null at any step gives null.
DspInterface* dsp_of(const SetupComponent& component) {
  SetupMgr* mgr_ptr = component.use_mgr();
  GuiInterface* gui_ptr = mgr_ptr ? mgr_ptr->get_gui() : nullptr;
  return gui_ptr ? gui_ptr->get_dsp() : nullptr;
}

MidiMgr* midi_of(const SetupComponent& component) {
  SetupMgr* mgr_ptr = component.use_mgr();
  HostGuiInterface* host_ptr = mgr_ptr ? mgr_ptr->get_host() : nullptr;
  return host_ptr ? host_ptr->use_midi_mgr() : nullptr;
}

SettingMgr* setting_mgr_of(const SetupComponent& component) {
  DspInterface* dsp_ptr = dsp_of(component);
  return dsp_ptr ? &dsp_ptr->use_setting_mgr() : nullptr;
}

SettingAutoload* autoload_of(const SetupComponent& component) {
  SettingMgr* mgr_ptr = setting_mgr_of(component);
  // Null before the settings manager's init and after its deinit, when it owns no autoload.
  return mgr_ptr && mgr_ptr->has_autoload() ? &mgr_ptr->use_autoload() : nullptr;
}

// A maker "M" and product "P" give "M/P", the key under which the two compatibility switches keep
// their text.
std::string product_key_path() { return std::string(kMakerName) + "/" + PluginInfo::use_instance().get_product_name(); }

// Only reads the tick: true when the item exists and is checked, false when there is no item.
bool flip_check(pengui::MenuListenerInterface& listener) {
  pengui::MenuItem* item_ptr = listener.get_menu_item();
  return item_ptr && item_ptr->is_checked();
}

void set_check(pengui::MenuListenerInterface& listener, bool flag) {
  if (pengui::MenuItem* item_ptr = listener.get_menu_item()) item_ptr->set_checked(flag);
}

// Reads the text under the product's key: yes_text gives true, no_text
// false (either in any case); anything else is written as yes_text.
bool read_yes_no(const std::string& key_path, const char* name, const char* yes_text, const char* no_text,
                 void (*write)(const std::string&, const char*, const char*)) {
  std::string value;
  try {
    sys::PersistentKeyList list(key_path, true);
    if (list.get_value(name, value) == 0) {
      if (basic::is_equal_nocase(value.c_str(), no_text)) return false;
      if (basic::is_equal_nocase(value.c_str(), yes_text)) return true;
    }
  } catch (const std::exception&) {
  }
  // Reached when the value is missing, unreadable or neither text; the stored yes_text then reads
  // back as true from now on.
  write(key_path, name, yes_text);
  return true;
}

void write_text(const std::string& key_path, const char* name, const char* text) {
  try {
    sys::PersistentKeyList list(key_path, true);
    // The result of set_value is not looked at.
    list.set_value(name, text);
  } catch (const std::exception&) {
    // A registry that refuses the write keeps what it had.
  }
}

constexpr const char* kAuName = "AU Auto Compatibility";
constexpr const char* kRtasName = "RTAS show automation";

}  // namespace

// About ------------------------------------------------------------------

SetupMLAbout::SetupMLAbout() : _maker_text(std::string(kMakerName) + "\n" + kMakerUrl) {}

// Only the year of the parsed date is returned; month and day are dropped.
int SetupMLAbout::get_build_year(const char* date_ptr) {
  int year = 0;
  int month = 0;
  int day = 0;
  basic::parse_build_date(year, month, day, date_ptr);
  return year;
}

std::string SetupMLAbout::build_text() const {
  SetupMgr* mgr_ptr = use_mgr();
  GuiInterface* gui_ptr = mgr_ptr ? mgr_ptr->get_gui() : nullptr;
  DspInterface* dsp_ptr = gui_ptr ? gui_ptr->get_dsp() : nullptr;
  HostGuiInterface* host_ptr = gui_ptr ? gui_ptr->get_host() : nullptr;
  std::string text = dsp_ptr ? dsp_ptr->get_info_str("plugin_name") : std::string();
  char version[128];
  // Version 1.5 and revision 812 give "Version  1.50.812"; without a DSP the version part reads
  // 0.00.
  std::snprintf(version, sizeof(version), "\nVersion  %.2lf.%ld\n\n", dsp_ptr ? dsp_ptr->get_info_num("plugin_version") : 0.0,
                long(nuv::svnrev::SvnRev::use_instance().get_rev()));
  text += version;
  text += "Copyright (c) " + std::to_string(get_build_year(kBuildDate)) + " ";
  text += _maker_text;
  text += "\n\n";
  if (!_extra_text.empty()) text += _extra_text + "\n\n";
  // The host's interface text closes the box, and only when the editor has a host.
  if (host_ptr) text += host_ptr->get_about_text("interface_info");
  return text;
}

int32_t SetupMLAbout::on_select() {
  sys::SimpleMessageBox box;
  box.show("About...", build_text(), sys::SimpleMessageBox::kOk, 0);
  return 0;
}

// Web pages ----------------------------------------------------------------

int32_t SetupMLWebSite::on_select() {
  SetupMgr* mgr_ptr = use_mgr();
  WebSiteJumpInterface* web_ptr = mgr_ptr ? mgr_ptr->get_web_site_jump() : nullptr;
  if (!web_ptr) return 0;
  const char* url_ptr = web_ptr->build_url(_page_id);
  // A null URL opens nothing.
  if (url_ptr) sys::open_url(url_ptr);
  return 0;
}

// Setting files --------------------------------------------------------------

int32_t SetupMLLoadSettings::on_select() {
  _file_selector_ptr->set_title("Load Setting File");
  const int chosen = _file_selector_ptr->select_load();
  // The path is taken before the cancel check, but it is used only when the selector returned 0.
  const std::string path = _file_selector_ptr->get_path();
  if (chosen == sys::FileSelector::kCancelled) return 0;
  // A selector result other than 0 or cancel is shown as the error code, unchanged.
  int code = chosen;
  if (chosen == 0) {
    SettingMgr* mgr_ptr = setting_mgr_of(*this);
    // -1 stands for a missing settings manager.
    code = mgr_ptr ? mgr_ptr->load(path) : -1;
    if (code == 0) {
      // Only a successful load becomes the latest file for autoload; a failed one leaves the
      // remembered path as it was.
      if (SettingAutoload* autoload_ptr = autoload_of(*this)) autoload_ptr->set_latest_config_file(path);
      return 0;
    }
  }
  show_error("Can't load configuration file\n" + sys::path_for_user(path), code);
  return 0;
}

int32_t SetupMLSaveSettings::on_select() {
  _file_selector_ptr->set_title("Save Setting File");
  const int chosen = _file_selector_ptr->select_save();
  const std::string path = _file_selector_ptr->get_path();
  if (chosen == sys::FileSelector::kCancelled) return 0;
  int code = chosen;
  if (chosen == 0) {
    if (sys::file_exists(path)) {
      sys::SimpleMessageBox box;
      // Any answer other than 0 abandons the save with nothing written and no message.
      if (box.show("Conflict", sys::path_for_user(path) + "\nalready exists. Overwrite ?",
                   sys::SimpleMessageBox::kOkCancel, 1) != 0) {
        return 0;
      }
    }
    SettingMgr* mgr_ptr = setting_mgr_of(*this);
    code = mgr_ptr ? mgr_ptr->save(path) : -1;
    if (code == 0) {
      // As with loading, only a save that returned 0 is remembered for autoload.
      if (SettingAutoload* autoload_ptr = autoload_of(*this)) autoload_ptr->set_latest_config_file(path);
      return 0;
    }
  }
  show_error("Can't save configuration file\n" + sys::path_for_user(path), code);
  return 0;
}

// Autoload -------------------------------------------------------------------

SettingAutoload* SetupMLAutoloadSettings::use_autoload() const { return autoload_of(*this); }

std::string SetupMLAutoloadSettings::shorten(const std::string& path) {
  // The path is in the ANSI code page, where a character may take more than
  // one byte: characters are counted (in UTF-16, a pair of surrogates as
  // one), so that the cut falls between two of them.
  if (path.empty()) return path;
  // Called with length -1, the count includes the terminating zero, which the loop below leaves
  // out.
  const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  if (length <= 0) return path;
  std::vector<WCHAR> wide(static_cast<size_t>(length));
  if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length) <= 0) return path;
  // Where each character starts (a low surrogate after a high one does not).
  std::vector<size_t> starts;
  for (size_t i = 0; i + 1 < wide.size(); ++i) {
    const bool second_half = i > 0 && wide[i] >= 0xDC00 && wide[i] <= 0xDFFF && wide[i - 1] >= 0xD800 &&
                             wide[i - 1] <= 0xDBFF;
    if (!second_half) starts.push_back(i);
  }
  // A path with fewer than kMaxNameLen characters is returned whole. A longer path becomes "..."
  // plus its last kMaxNameLen - 3 characters, kMaxNameLen characters in all.
  if (starts.size() < kMaxNameLen) return path;
  const size_t start = starts[starts.size() - (kMaxNameLen - 3)];
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.data() + start, -1, nullptr, 0, nullptr, nullptr);
  // Any conversion failure returns the path uncut.
  if (size <= 0) return path;
  std::vector<char> tail(static_cast<size_t>(size));
  if (WideCharToMultiByte(CP_ACP, 0, wide.data() + start, -1, tail.data(), size, nullptr, nullptr) <= 0) return path;
  return "..." + std::string(tail.data());
}

int32_t SetupMLAutoloadSettings::on_select() {
  // The tick is not set here; refresh reads the flag back from the registry.
  if (SettingAutoload* autoload_ptr = use_autoload()) autoload_ptr->set_autoload_flag(!autoload_ptr->get_autoload_flag());
  return 0;
}

void SetupMLAutoloadSettings::refresh() {
  SettingAutoload* autoload_ptr = use_autoload();
  pengui::MenuItem* item_ptr = get_menu_item();
  if (!item_ptr) return;
  // Without an autoload the item is unticked and its caption reads "Autoload [Undefined]".
  item_ptr->set_checked(autoload_ptr && autoload_ptr->get_autoload_flag());
  std::string name = "Undefined";
  // The registry keeps the system's form of the path; the user reads their own.
  if (autoload_ptr && autoload_ptr->has_latest_config_file()) {
    name = shorten(sys::path_for_user(autoload_ptr->get_latest_config_file()));
  }
  item_ptr->set_caption(("Autoload [" + name + "]").c_str());
}

// Mouse mode -------------------------------------------------------------------

int32_t SetupMLCompatibleMouse::on_select() {
  pengui::MouseCompatibilitySetting& setting = pengui::MouseCompatibilitySetting::use_instance();
  // Mode 0 becomes 1 and any other mode becomes 0; refresh ticks the item for mode 0.
  setting.set_mode(setting.reload_mode() != 0 ? 0 : 1);
  return 0;
}

void SetupMLCompatibleMouse::refresh() {
  set_check(*this, pengui::MouseCompatibilitySetting::use_instance().reload_mode() == 0);
}

// MIDI -----------------------------------------------------------------------

int32_t SetupMLMidiAutoBind::on_select() {
  // The new state is the opposite of the current tick. It goes to both the item and the auto-bind
  // manager.
  const bool flag = !flip_check(*this);
  set_check(*this, flag);
  if (SetupMgr* mgr_ptr = use_mgr()) mgr_ptr->use_autobind_mgr().set_active(flag);
  return 0;
}

int32_t SetupMLMidiUnBind::on_select() {
  SetupMgr* mgr_ptr = use_mgr();
  if (!mgr_ptr) return 0;
  const int index = mgr_ptr->use_autobind_mgr().get_target_index();
  MidiMgr* midi_ptr = midi_of(*this);
  // A negative target index means no parameter is targeted, so nothing is unbound.
  if (midi_ptr && index >= 0) midi_ptr->unbind_param(index);
  return 0;
}

int32_t SetupMLMidiDevice::on_select() {
  MidiMgr* midi_ptr = midi_of(*this);
  MidiDevSelectorInterface* selector_ptr = midi_ptr ? midi_ptr->use_dev_selector() : nullptr;
  if (!selector_ptr) return 0;
  int code = 0;
  // 0 selects an input port and 1 an output port; any other direction changes nothing and shows no
  // error.
  if (_direction == 0) {
    code = selector_ptr->select_in_port(_port_index);
  } else if (_direction == 1) {
    code = selector_ptr->select_out_port(_port_index);
  }
  if (code != 0) show_error("Can't change MIDI device.\n", code);
  return 0;
}

int32_t SetupMLMidiNrpnComp::on_select() {
  MidiMgr* midi_ptr = midi_of(*this);
  // A tick stands for compat 0 (see refresh). So a ticked item sets 1 and loses its tick, and an
  // unticked one sets 0 and gains it.
  const bool checked = flip_check(*this);
  if (midi_ptr) midi_ptr->use_autobind_settings().set_nrpn_compat(checked ? 1 : 0);
  set_check(*this, !checked);
  return 0;
}

void SetupMLMidiNrpnComp::refresh() {
  // Without a MIDI manager the tick stays as it was.
  if (MidiMgr* midi_ptr = midi_of(*this)) set_check(*this, midi_ptr->use_autobind_settings().get_nrpn_compat() == 0);
}

// Compatibility switches --------------------------------------------------------

SetupMLAuAutoComp::SetupMLAuAutoComp() : _key_path(product_key_path()) {}

// "New" reads true and "Old" false, in any case; anything else is stored as "New" and reads true.
bool SetupMLAuAutoComp::read_setting() { return read_yes_no(_key_path, kAuName, "New", "Old", &write_text); }

void SetupMLAuAutoComp::write_setting(bool flag) { write_text(_key_path, kAuName, flag ? "New" : "Old"); }

int32_t SetupMLAuAutoComp::on_select() {
  // The tick stands for "Old". A ticked item writes "New" and clears the tick; an unticked one
  // writes "Old" and sets it.
  const bool checked = flip_check(*this);
  write_setting(checked);
  set_check(*this, !checked);
  return 0;
}

// The tick is the inverse of the stored flag, matching on_select.
void SetupMLAuAutoComp::refresh() { set_check(*this, !read_setting()); }

SetupMLRtasShowAuto::SetupMLRtasShowAuto() : _key_path(product_key_path()) {}

// "Yes" reads true and "No" false; anything else is stored as "Yes".
bool SetupMLRtasShowAuto::read_setting() { return read_yes_no(_key_path, kRtasName, "Yes", "No", &write_text); }

void SetupMLRtasShowAuto::write_setting(bool flag) {
  write_text(_key_path, kRtasName, flag ? "Yes" : "No");
  SetupMgr* mgr_ptr = use_mgr();
  DspInterface* dsp_ptr = dsp_of(*this);
  MetaControl* table_ptr = mgr_ptr ? mgr_ptr->use_param_table() : nullptr;
  if (!dsp_ptr || !table_ptr) return;
  const int nbr_param = dsp_ptr->get_nbr_param();
  for (int i = 0; i < nbr_param; ++i) {
    // table_ptr is indexed up to the DSP's parameter count, so the table must hold at least that
    // many entries; entries without a control are skipped.
    pengui::ControlInterface* control_ptr = table_ptr[i].get_control();
    if (!control_ptr) continue;
    control_ptr->set_highlight_enabled(flag);
    control_ptr->refresh();
  }
}

int32_t SetupMLRtasShowAuto::on_select() {
  const bool checked = flip_check(*this);
  // The tick stands for "Yes", so the new setting is the opposite of the current tick.
  write_setting(!checked);
  set_check(*this, !checked);
  return 0;
}

void SetupMLRtasShowAuto::refresh() {
  const bool flag = read_setting();
  set_check(*this, flag);
  // Writing the value read back makes every parameter control's highlight match the stored setting
  // each time the menu refreshes.
  write_setting(flag);
}

// Does what refresh does, minus the tick: the stored value is applied to the controls.
void SetupMLRtasShowAuto::sync() { write_setting(read_setting()); }

}  // namespace mppi
