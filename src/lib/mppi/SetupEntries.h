// The listeners of the setup menu's entries: each carries out its entry when
// it is chosen and, for most, refreshes the entry's check mark or caption
// before the menu is shown. They reach the plug-in through the setup menu
// that owns them. Errors are shown in a message box titled "Error" with the
// code; a cancelled dialog is silent. GUI thread, inside the popup.
//
//   root.push_back(&about_item);  about_item.set_listener(&about);   // about.on_select() when chosen
#pragma once

#include <cstdint>
#include <string>

#include "mppi/SetupComponent.h"
#include "pengui/MenuListenerInterface.h"

namespace sys {
class FileSelector;
}

namespace mppi {

class SettingAutoload;

// "About...": product, version and revision, year, maker, the host
// interface's notice.
class SetupMLAbout : public pengui::MenuListenerInterface, public SetupComponent {
 public:
  SetupMLAbout();
  int32_t on_select() override;
  // The box's text.
  std::string build_text() const;
  void set_extra_text(const std::string& text) { _extra_text = text; }
  // The year of the build date text ("Apr 16 2012" gives 2012).
  static int get_build_year(const char* date_ptr);

 private:
  std::string _maker_text;
  std::string _extra_text;
};

// One of the maker's web pages.
class SetupMLWebSite : public pengui::MenuListenerInterface, public SetupComponent {
 public:
  int32_t on_select() override;
  void set_page(int page_id) { _page_id = page_id; }
  int get_page() const { return _page_id; }

 private:
  int _page_id = 2;
};

class SetupMLLoadSettings : public pengui::MenuListenerInterface, public SetupComponent {
 public:
  explicit SetupMLLoadSettings(sys::FileSelector& file_selector) : _file_selector_ptr(&file_selector) {}
  int32_t on_select() override;

 private:
  sys::FileSelector* _file_selector_ptr;
};

class SetupMLSaveSettings : public pengui::MenuListenerInterface, public SetupComponent {
 public:
  explicit SetupMLSaveSettings(sys::FileSelector& file_selector) : _file_selector_ptr(&file_selector) {}
  int32_t on_select() override;

 private:
  sys::FileSelector* _file_selector_ptr;
};

// "Autoload [<latest settings file>]", checked while autoload is on.
class SetupMLAutoloadSettings : public pengui::MenuListenerInterface, public SetupComponent {
 public:
  static constexpr size_t kMaxNameLen = 64;

  int32_t on_select() override;
  void refresh();
  // Null before the DSP's setting manager is started.
  SettingAutoload* use_autoload() const;
  // The path as the caption shows it: whole below 64 characters, else "..."
  // and its last 61 characters.
  static std::string shorten(const std::string& path);
};

// "Enhanced mouse mode", checked in mouse mode 0.
class SetupMLCompatibleMouse : public pengui::MenuListenerInterface, public SetupComponent {
 public:
  int32_t on_select() override;
  void refresh();
};

class SetupMLMidiAutoBind : public pengui::MenuListenerInterface, public SetupComponent {
 public:
  int32_t on_select() override;
};

class SetupMLMidiUnBind : public pengui::MenuListenerInterface, public SetupComponent {
 public:
  int32_t on_select() override;
};

// One MIDI port, or "None" (port -1).
class SetupMLMidiDevice : public pengui::MenuListenerInterface, public SetupComponent {
 public:
  int32_t on_select() override;
  void set_port(int direction, int port_index) {
    _direction = direction;
    _port_index = port_index;
  }
  int get_direction() const { return _direction; }
  int get_port_index() const { return _port_index; }

 private:
  int _direction = -1;  // 0 input, 1 output
  int _port_index = -1;
};

// "Old erroneous nrpn behaviour": checked means NRPN compatibility 0.
class SetupMLMidiNrpnComp : public pengui::MenuListenerInterface, public SetupComponent {
 public:
  int32_t on_select() override;
  void refresh();
};

// A "New" / "Old" text under the maker's and product's key.
class SetupMLAuAutoComp : public pengui::MenuListenerInterface, public SetupComponent {
 public:
  SetupMLAuAutoComp();
  int32_t on_select() override;
  void refresh();
  bool read_setting();
  void write_setting(bool flag);

 private:
  std::string _key_path;
};

// A "Yes" / "No" text under the maker's and product's key, which also turns
// the parameter controls' highlight drawing on or off.
class SetupMLRtasShowAuto : public pengui::MenuListenerInterface, public SetupComponent {
 public:
  SetupMLRtasShowAuto();
  int32_t on_select() override;
  void refresh();
  bool read_setting();
  void write_setting(bool flag);
  void sync();

 private:
  std::string _key_path;
};

}  // namespace mppi
