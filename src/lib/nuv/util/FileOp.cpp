#include "nuv/util/FileOp.h"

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

sys::FileRefSPtr create_dir_and_enter(std::string path) {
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
