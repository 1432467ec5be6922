/*
 * Holds a list of items, each a map from type name to raw bytes, and turns the file-URL entries
 * into file references through the file reference factory; get_file_paths collects their paths.
 */
#include "nuv/ulix/Data.h"

#include "nuv/sys/FileRefFactory.h"

namespace nuv::ulix {

const char* const Data::TYPE_TEXT = "text/plain";
const char* const Data::TYPE_FILE_URL = "public.file-url";

Data::~Data() { _items.clear(); }

Data::Item& Data::add_item() {
  _items.emplace_back();
  return _items.back();
}

sys::FileRefSPtr Data::get_file_ref(const Item& item) {
  auto it = item.find(TYPE_FILE_URL);
  if (it == item.end()) return sys::FileRefSPtr();
  // The URL ends at its NUL byte (or at the end of the bytes).
  const Bytes& bytes = it->second;
  size_t length = 0;
  while (length < bytes.size() && bytes[length] != 0) ++length;
  const std::string url(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
  return sys::FileRefFactory::from_file_url(url);
}

void Data::get_file_paths(std::vector<std::string>& paths) const {
  for (const Item& item : _items) {
    sys::FileRefSPtr ref = get_file_ref(item);
    // Items without a file URL, or whose URL names no file, are skipped.
    if (ref) paths.push_back(ref->get_path());
  }
}

}  // namespace nuv::ulix
