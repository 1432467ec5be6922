// The file side of the settings: reads or writes a settings file, checks the
// section and lets every registered client read or write its own entries in
// it, in registration order. Subclasses name the section through the hooks.
//
//   mgr.add_client(midi_mgr);
//   mgr.add_client(param_order);
//   int result = mgr.save("Z:\\home\\u\\mine.cfg.txt");   // 0 on success
//   result = mgr.load("Z:\\home\\u\\mine.cfg.txt");
//
// A text that does not read cleanly is refused whole (its code is the
// reader's error minus 1024): no client sees any part of it. Clients are not
// owned and must outlive their registration.
#pragma once

#include <string>
#include <vector>

namespace basic {

class ConfKeyMulti;
class SettingClientInterface;

class SettingMgrInterface {
 public:
  enum Error {
    kErrWriteKey = -1015,       // writing the section threw (a key without a name)
    kErrSectionKind = -1016,    // the top-level entry is no section
    kErrWriteFile = -1017,      // writing the file failed
    kErrCreateFile = -1018,     // the file cannot be opened for writing
    kErrReadFile = -1019,       // reading the file failed
    kErrOpenFile = -1020,       // the file cannot be opened
    kErrClientTwice = -1021,    // remove_client: another occurrence remains
    kErrClientUnknown = -1022,  // remove_client: not registered
    kErrClientAgain = -1023,    // add_client: already registered (added again)
    kErrReaderOffset = -1024    // added to the reader's error for a refused text
  };

  SettingMgrInterface() = default;
  SettingMgrInterface(const SettingMgrInterface&) = delete;
  SettingMgrInterface& operator=(const SettingMgrInterface&) = delete;
  virtual ~SettingMgrInterface() = default;

  int add_client(SettingClientInterface& client);
  int remove_client(SettingClientInterface& client);
  int find_client(const SettingClientInterface& client) const;
  int clear_clients();

  int load(const std::string& path);
  int save(const std::string& path);

  // The whole file as text, each line ending with a line feed (a CR LF pair
  // arrives as a line feed); 0, -1020 or -1019.
  static int read_text_file(std::string& text, const std::string& path);
  // Writes the text with CR LF line ends into a temporary file beside the
  // target and moves it over the target; 0, -1018 or -1017.
  static int write_text_file(const std::string& text, const std::string& path);

 protected:
  // Each may change the result; here they do nothing.
  virtual void do_begin_load(ConfKeyMulti& section, const std::string& path, int& result);
  virtual void do_end_load(ConfKeyMulti& section, const std::string& path, int& result);
  virtual void do_begin_save(ConfKeyMulti& section, const std::string& path, int& result);
  virtual void do_end_save(ConfKeyMulti& section, const std::string& path, int& result);

 private:
  std::vector<SettingClientInterface*> _clients;
};

}  // namespace basic
