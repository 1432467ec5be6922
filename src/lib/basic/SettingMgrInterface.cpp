#include "basic/SettingMgrInterface.h"

#include <share.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

#include "basic/ConfKeyContentMulti.h"
#include "basic/ConfKeyData.h"
#include "basic/ConfKeyFactory.h"
#include "basic/ConfKeyMulti.h"
#include "basic/SettingClientInterface.h"

namespace basic {

int SettingMgrInterface::add_client(SettingClientInterface& client) {
  const bool known = find_client(client) >= 0;
  _clients.push_back(&client);
  return known ? kErrClientAgain : 0;
}

int SettingMgrInterface::remove_client(SettingClientInterface& client) {
  const int index = find_client(client);
  if (index < 0) return kErrClientUnknown;
  _clients.erase(_clients.begin() + index);
  return find_client(client) >= 0 ? kErrClientTwice : 0;
}

int SettingMgrInterface::find_client(const SettingClientInterface& client) const {
  for (size_t i = 0; i < _clients.size(); ++i) {
    if (_clients[i] == &client) return static_cast<int>(i);
  }
  return -1;
}

int SettingMgrInterface::clear_clients() {
  _clients.clear();
  return 0;
}

int SettingMgrInterface::load(const std::string& path) {
  std::string text;
  int result = read_text_file(text, path);
  if (result != 0) return result;

  // The whole text is read before any client sees it: a text that fails
  // anywhere, or holds more than one top-level entry, is refused whole.
  ConfKeyFactory& factory = ConfKeyFactory::use_instance();
  std::unique_ptr<ConfKeyInterface> key = factory.create_from_string(text);
  const int error = factory.get_last_error();
  if (!key || error != 0) return error + kErrReaderOffset;

  // An empty section reads back as a data key holding an empty list.
  std::unique_ptr<ConfKeyMulti> empty_section;
  ConfKeyMulti* section = dynamic_cast<ConfKeyMulti*>(key.get());
  if (section == nullptr) {
    const auto* data = dynamic_cast<const ConfKeyData*>(key.get());
    const auto* list = data != nullptr ? dynamic_cast<const ConfKeyContentMulti*>(&data->use_content()) : nullptr;
    if (list == nullptr || list->get_size() != 0) return kErrSectionKind;
    empty_section = std::make_unique<ConfKeyMulti>(key->use_name());
    section = empty_section.get();
  }

  do_begin_load(*section, path, result);
  const std::vector<SettingClientInterface*> clients(_clients);
  for (size_t i = 0; result == 0 && i < clients.size(); ++i) result = clients[i]->load(*section);
  do_end_load(*section, path, result);
  return result;
}

int SettingMgrInterface::save(const std::string& path) {
  ConfKeyMulti section("Default");
  int result = 0;
  do_begin_save(section, path, result);
  const std::vector<SettingClientInterface*> clients(_clients);
  for (size_t i = 0; result == 0 && i < clients.size(); ++i) result = clients[i]->save(section);
  do_end_save(section, path, result);
  if (result != 0) return result;

  std::string text;
  try {
    result = section.write_to_string(text);
  } catch (const std::runtime_error&) {
    result = kErrWriteKey;
  }
  if (result == 0) result = write_text_file(text, path);
  return result;
}

void SettingMgrInterface::do_begin_load(ConfKeyMulti& /*section*/, const std::string& /*path*/, int& /*result*/) {}

void SettingMgrInterface::do_end_load(ConfKeyMulti& /*section*/, const std::string& /*path*/, int& /*result*/) {}

void SettingMgrInterface::do_begin_save(ConfKeyMulti& /*section*/, const std::string& /*path*/, int& /*result*/) {}

void SettingMgrInterface::do_end_save(ConfKeyMulti& /*section*/, const std::string& /*path*/, int& /*result*/) {}

namespace {

// Closes a C-runtime file when the scope ends.
class CFile {
 public:
  explicit CFile(FILE* file) : _file(file) {}
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  ~CFile() { close(); }
  FILE* get() const { return _file; }
  bool close() {
    if (_file == nullptr) return true;
    const bool ok = std::fclose(_file) == 0;
    _file = nullptr;
    return ok;
  }

 private:
  FILE* _file;
};

}  // namespace

int SettingMgrInterface::read_text_file(std::string& text, const std::string& path) {
  CFile file(_fsopen(path.c_str(), "rb", _SH_DENYNO));
  if (file.get() == nullptr) return kErrOpenFile;
  text.clear();
  std::string raw;
  char buffer[16384];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) raw.append(buffer, got);
  if (std::ferror(file.get()) != 0) return kErrReadFile;
  // As in text mode: a CR LF pair is one line feed, and the last line ends
  // with one whether the file does or not.
  text.reserve(raw.size() + 1);
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text += raw[i];
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  return 0;
}

int SettingMgrInterface::write_text_file(const std::string& text, const std::string& path) {
  // CR LF line ends on disk, on every system.
  std::string disk;
  disk.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') disk += '\r';
    disk += c;
  }
  // A temporary file beside the target, moved over it once complete: a
  // failed save leaves the previous file whole.
  static std::atomic<unsigned> counter{0};
  const std::string temp = path + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter) + ".tmp";
  CFile file(_fsopen(temp.c_str(), "wb", _SH_DENYNO));
  if (file.get() == nullptr) return kErrCreateFile;
  int result = 0;
  if (std::fwrite(disk.data(), 1, disk.size(), file.get()) != disk.size() || std::fflush(file.get()) != 0) {
    result = kErrWriteFile;
  }
  if (!file.close() && result == 0) result = kErrWriteFile;
  if (result == 0 && !MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    result = kErrCreateFile;
  }
  if (result != 0) _unlink(temp.c_str());
  return result;
}

}  // namespace basic
