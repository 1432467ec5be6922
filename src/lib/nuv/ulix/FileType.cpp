#include "nuv/ulix/FileType.h"

#include "nuv/txt/fnc.h"
#include "nuv/util/log_fmt.h"

namespace nuv::ulix {
namespace {

// Lower case of the Latin letters (ASCII and Latin-1); false when the text
// is not valid UTF-8 (logged, the text kept as it is).
bool to_lower(std::string& text) {
  std::u16string wide;
  if (txt::conv_utf8_to_utf16(wide, text.c_str()) != 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "Converting %1% to lower case failed. Ignoring", text.c_str());
    return false;
  }
  for (char16_t& c : wide) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c = static_cast<char16_t>(c + 0x20);
  }
  std::string lower;
  if (txt::conv_utf16_to_utf8(lower, wide.c_str()) != 0) return false;
  text.swap(lower);
  return true;
}

}  // namespace

bool FileType::matches(const std::string& file_name) const {
  std::string name = file_name;
  to_lower(name);
  for (const std::string& extension : _extensions) {
    std::string suffix = "." + extension;
    to_lower(suffix);
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      return true;
  }
  return false;
}

bool FileType::matches_any(const std::vector<FileType>& types, const std::string& file_name) {
  for (const FileType& type : types)
    if (type.matches(file_name)) return true;
  return false;
}

}  // namespace nuv::ulix
