/*
 * The platform-neutral half of PersistentKeyList. Each call escapes names and paths with _escaper
 * and passes only escaped text to PersistentKeyListImpl, which holds the registry keys, and
 * results are unescaped on the way back. The escaped current path in _path is the state they
 * share: change_dir replaces it, and every read, write, delete, list and clear call first asks the
 * impl to open the keys of _path, so any of them fails early with open_keys's code.
 */
#include "nuv/sys/PersistentKeyList.h"

#include <cctype>
#include <set>

#include "nuv/sys/win32/PersistentKeyListImpl.h"
#include "nuv/util/log_fmt.h"

namespace nuv::sys {

PersistentKeyList::PersistentKeyList(const std::string& maker, const std::string& product, bool skip_user_match)
    : _impl_aptr(new PersistentKeyListImpl(maker, product, skip_user_match)), _escaper(std::string(), '\\') {}

PersistentKeyList::~PersistentKeyList() { _impl_aptr->close_keys(_path); }

int PersistentKeyList::change_dir(const std::string& path, bool create) {
  // close_keys is given the path whose keys it closes, so it must run while _path still holds the
  // old escaped path.
  _impl_aptr->close_keys(_path);
  _escaper.escape(_path, path);
  // The create flag stays set in the impl, so later read, delete, list and clear calls, which also
  // open the keys, create them as well.
  _impl_aptr->set_create(create);
  return _impl_aptr->open_keys(_path);
}

std::string PersistentKeyList::get_cur_dir() const {
  std::string path;
  _escaper.unescape(path, _path);
  return path;
}

int PersistentKeyList::read_string(const std::string& name, std::string& value) {
  std::string escaped_name;
  _escaper.escape(escaped_name, name);
  int result = _impl_aptr->open_keys(_path);
  if (result != 0) return result;
  std::string raw;
  // Index 0 is tried first; index 1 is read only when that fails, and only a failure of both gives
  // -2969.
  if (_impl_aptr->read_value(0, escaped_name, raw) != 0 && _impl_aptr->read_value(1, escaped_name, raw) != 0)
    return Err_READ_VALUE;
  _escaper.unescape(value, raw);  // a bad sequence leaves what was decoded
  return 0;
}

int PersistentKeyList::write_string(const std::string& name, const char* value) {
  // A write must create missing keys whatever change_dir asked, so the flag is forced on here and
  // restored at the end on every path, the too-long case included.
  const bool create = _impl_aptr->get_create();
  _impl_aptr->set_create(true);
  std::string escaped_name, escaped_value;
  _escaper.escape(escaped_name, name);
  // A null value is written as an empty string.
  _escaper.escape(escaped_value, value ? std::string(value) : std::string());
  int result = Err_VALUE_TOO_LONG;
  // The limit applies to the escaped text, so escaping can push a short value over it: 4095
  // escaped characters are written, 4096 give -2966 without opening any key.
  if (escaped_value.size() <= size_t(MAX_VALUE_LEN)) {
    result = _impl_aptr->open_keys(_path);
    if (result == 0) result = _impl_aptr->write_value(escaped_name, escaped_value);
  }
  _impl_aptr->set_create(create);
  return result;
}

int PersistentKeyList::delete_value(const std::string& name) {
  std::string escaped_name;
  _escaper.escape(escaped_name, name);
  const int result = _impl_aptr->open_keys(_path);
  if (result != 0) return result;
  return _impl_aptr->delete_value(escaped_name);
}

int PersistentKeyList::list_dirs(std::vector<std::string>& names) { return list_names(names, true); }

int PersistentKeyList::list_values(std::vector<std::string>& names) { return list_names(names, false); }

int PersistentKeyList::list_names(std::vector<std::string>& names, bool dirs) {
  const int opened = _impl_aptr->open_keys(_path);
  // names is emptied even when opening fails.
  names.clear();
  if (opened != 0) return opened;
  // The std::set sorts the names of both hives and drops duplicates by their escaped form; only
  // index 0's collect result is returned, so a failure in index 1 goes unreported.
  std::set<std::string> found;
  _impl_aptr->collect_names(1, dirs, found);
  const int result = _impl_aptr->collect_names(0, dirs, found);
  for (const std::string& raw : found) {
    std::string name;
    _escaper.unescape(name, raw);
    names.push_back(name);
  }
  return result;
}

int PersistentKeyList::erase_dir(const std::string& path) {
  std::string escaped;
  _escaper.escape(escaped, path);
  auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  // Both paths are lowered because registry key names compare without case. Example: with current
  // path "Presets/User", erasing "presets" is refused, since "presets/user" continues it with '/',
  // while erasing "Pre" passes, the next character being 's'.
  const std::string wanted = lower(escaped), current = lower(_path);
  // The product's key is the ancestor of every directory.
  if (wanted.empty() || wanted == current ||
      (current.size() > wanted.size() && current.compare(0, wanted.size(), wanted) == 0 &&
       current[wanted.size()] == '/'))
    return Err_ERASE_DIR;
  return _impl_aptr->delete_tree(escaped);
}

int PersistentKeyList::clear_dir() {
  const int result = _impl_aptr->open_keys(_path);
  if (result != 0) return result;
  return _impl_aptr->empty_key(_path);
}

bool PersistentKeyList::is_absolute_path_syntax_valid(const std::string& path) const {
  if (path.empty()) return true;
  // The empty path, the product's key, passes; a leading or trailing '/' fails, and every
  // character is still checked before the single log line.
  bool valid = path.front() != '/' && path.back() != '/';
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    if (c != '/' && (b < 32 || b > 126 || _escaper.get_extra_set().find(c) != std::string::npos)) valid = false;
  }
  if (!valid) util::log_fmt(2, NUV_LOG_SRC, __LINE__, "is_absolute_path_syntax_valid(): path is invalid : %1%", path.c_str());
  return valid;
}

bool PersistentKeyList::is_name_syntax_valid(const std::string& name) const {
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    // The path rule without its '/' exception, so a name cannot hold '/'; the empty name passes.
    if (b < 32 || b > 126 || _escaper.get_extra_set().find(c) != std::string::npos) return false;
  }
  return true;
}

bool is_root_name_valid(const std::string& name) {
  bool has_letter = false;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    // Only control bytes below 32 and these four characters fail; "123" fails later for lack of a
    // letter or '-'.
    if (c == '\\' || c == '?' || c == '/' || c == '*' || b < 32) return false;
    const char lower = static_cast<char>(std::tolower(b));
    if ((lower >= 'a' && lower <= 'z') || lower == '-') has_letter = true;
  }
  return has_letter;
}

std::string normalize_key_name(const std::string& name) {
  std::string out;
  for (const char c : name) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Example: "Nu-V 3" becomes "nu-v".
    if ((lower >= 'a' && lower <= 'z') || lower == '-') out += lower;
  }
  return out;
}

}  // namespace nuv::sys
