// A part of the plug-in that keeps entries in the settings section (the MIDI
// manager, the parameter order). It writes them with set_key and finds them
// with the lookups of ConfKeyMulti; a client that finds nothing keeps its
// current state.
#pragma once

namespace basic {

class ConfKeyMulti;

class SettingClientInterface {
 public:
  virtual ~SettingClientInterface() = default;

  // Writes the client's entries into the section; 0 on success.
  virtual int save(ConfKeyMulti& section) = 0;
  // Reads them back; 0 on success.
  virtual int load(ConfKeyMulti& section) = 0;
};

}  // namespace basic
