// Transferable data (drops, the clipboard): a list of items, each a map from
// a type name to the item's bytes in that type.
//
//   nuv::ulix::Data data;
//   data.add_item()["text/plain"] = {'h', 'i'};
//   std::vector<std::string> paths;
//   dropped.get_file_paths(paths);        // the "public.file-url" items
#pragma once

#include <map>
#include <string>
#include <vector>

#include "nuv/mem/SharedPtr.h"
#include "nuv/sys/FileRef.h"

namespace nuv::ulix {

class Data {
 public:
  typedef std::vector<unsigned char> Bytes;
  typedef std::map<std::string, Bytes> Item;
  typedef std::vector<Item> ItemList;

  // Type names of the items.
  static const char* const TYPE_TEXT;      // "text/plain": UTF-8 text
  static const char* const TYPE_FILE_URL;  // "public.file-url": a UTF-8 file URL and one NUL byte

  Data() = default;
  Data(const Data&) = default;
  Data& operator=(const Data&) = default;
  virtual ~Data();

  const ItemList& get_items() const { return _items; }
  ItemList& use_items() { return _items; }
  size_t size() const { return _items.size(); }
  bool is_empty() const { return _items.empty(); }
  // Appends an empty item and answers it.
  Item& add_item();
  void clear() { _items.clear(); }

  // The file an item's "public.file-url" names; empty without that entry or
  // when the URL names no file.
  static sys::FileRefSPtr get_file_ref(const Item& item);
  // Appends the UTF-8 path of every item that names a file, in item order.
  void get_file_paths(std::vector<std::string>& paths) const;

 private:
  ItemList _items;
};

typedef mem::SharedPtr<Data> DataSPtr;

}  // namespace nuv::ulix
