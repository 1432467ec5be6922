#include "nuv/util/FileOp.h"

#include <algorithm>
#include <cctype>

#include "nuv/sys/FileRefFactory.h"
#include "nuv/sys/FileRefOp.h"
#include "nuv/sys/FilesystemSpec.h"
#include "nuv/sys/win32/FileRefImpl.h"
#include "nuv/util/log_fmt.h"

namespace nuv::util::FileOp {

void split_dir_and_name(std::string& dir, std::string& name, const std::string& path) {
  dir.clear();
  name = path;
  const int last = sys::find_last_separator(path);
  if (last < 0) return;
  dir = path.substr(0, static_cast<size_t>(last) + 1);
  name = path.substr(static_cast<size_t>(last) + 1);
}

std::string remove_trailing_separators(const std::string& path) {
  size_t end = path.size();
  while (end > 1 && sys::is_separator(path[end - 1])) --end;
  return path.substr(0, end);
}

void split_path_elements(std::vector<std::string>& elements, const std::string& path) {
  elements.clear();
  elements.emplace_back();
  for (const char c : path) {
    if (sys::is_separator(c)) {
      elements.emplace_back();
    } else {
      elements.back() += c;
    }
  }
}

// Read name by name, as the Linux stand-in reads a host path below a chosen
// folder (parts_of in platform/win32/src/confined_path.cpp): both take ".."
// back by name, never above the root.
std::string plain_path(const std::string& path) {
  // A "\\?\" or "\\.\" prefix asks the system to take the rest as it
  // stands; by name it is the path without it ("\\?\C:\x" is "C:\x",
  // "\\?\UNC\srv\share" is "\\srv\share"). A device's path keeps it, the
  // device's name being its root ("\\.\pipe\x").
  if (path.size() >= 4 && sys::is_separator(path[0]) && sys::is_separator(path[1]) &&
      (path[2] == '?' || path[2] == '.') && sys::is_separator(path[3])) {
    const std::string rest = path.substr(4);
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0])))
      return plain_path(rest);
    if (rest.size() >= 3 && (rest.size() == 3 || sys::is_separator(rest[3])) &&
        std::toupper(static_cast<unsigned char>(rest[0])) == 'U' &&
        std::toupper(static_cast<unsigned char>(rest[1])) == 'N' && std::toupper(static_cast<unsigned char>(rest[2])) == 'C')
      return plain_path("\\\\" + rest.substr(std::min<size_t>(rest.size(), 4)));
  }
  std::vector<std::string> elements;
  split_path_elements(elements, path);
  // The root, and how many of the elements after it name it: a UNC root is
  // a server and its share, a drive's is its letter (the separator behind
  // it makes it absolute, as one at the start does).
  std::string root;
  size_t first = 0;
  bool absolute = false;
  if (path.size() >= 2 && sys::is_separator(path[0]) && sys::is_separator(path[1])) {
    root = "\\\\";
    first = 2;
    for (int named = 0; first < elements.size() && named < 2; ++first) {
      if (elements[first].empty()) continue;
      root += (named++ > 0 ? "\\" : "") + elements[first];
    }
    absolute = true;
  } else if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    root = path.substr(0, 2);
    if (path.size() == 2 || sys::is_separator(path[2])) {
      root += '\\';
      first = 1;
      absolute = true;
    } else {
      // "C:name": relative to the drive's current folder.
      elements[0].erase(0, 2);
    }
  } else if (!path.empty() && sys::is_separator(path[0])) {
    root = "\\";
    first = 1;
    absolute = true;
  }
  std::vector<std::string> kept;
  for (size_t i = first; i < elements.size(); ++i) {
    const std::string& element = elements[i];
    if (element.empty() || element == ".") continue;
    if (element == ".." && !kept.empty() && kept.back() != "..") {
      kept.pop_back();
    } else if (element != ".." || !absolute) {
      kept.push_back(element);
    }
  }
  std::string out = root;
  // A UNC root is followed by a separator; a drive's, and none, are not.
  const bool separate = !root.empty() && root.back() != '\\' && root.back() != ':';
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0 || separate) out += '\\';
    out += kept[i];
  }
  return out;
}

sys::FileRefSPtr create_dir_and_enter(std::string path) {
  // Each folder made is one the path names: a ".." never makes the folder
  // it takes back, nor one above the root.
  path = plain_path(path);
  if (sys::FilesystemSpec::get_instance().simplify_path(path) != 0) return sys::FileRefSPtr();
  std::vector<std::string> elements;
  split_path_elements(elements, path);
  const std::string root = elements[0] + "\\";
  sys::FileRefSPtr current = sys::FileRefFactory::from_utf8_path(root);
  if (!current)
    log_fmt(2, NUV_LOG_SRC, __LINE__, "create_dir_and_enter(): Cannot access root directory \"%1%\".", root.c_str());
  for (size_t i = 1; i < elements.size() && current; ++i) {
    if (elements[i].empty()) continue;
    sys::FileRefSPtr next = sys::FileRefOp::mkdir(*current, elements[i]);
    if (!next)
      log_fmt(2, NUV_LOG_SRC, __LINE__, "create_dir_and_enter(): Cannot create folder \"%1%\" in directory \"%2%\".",
              elements[i].c_str(), current->get_impl().path.c_str());
    current = next;
  }
  return current;
}

}  // namespace nuv::util::FileOp
