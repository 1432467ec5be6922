// The plug-in's access to the registry: a chain of keys below the current
// user's "Software" key, named by a path whose parts are separated by '/',
// and text values in the last key of that chain. A list is built for one
// read or write and destroyed at once; it is either fully open or not built.
//
//   sys::PersistentKeyList list("Tarvel/Velbrin/Autoload", true);
//   list.set_value("LatestConfigAutoload", "1");
//   std::string flag;
//   if (list.get_value("LatestConfigAutoload", flag) == 0) { ... }
#pragma once

#include <memory>
#include <string>

namespace sys {

class PersistentKeyListImpl;

class PersistentKeyList {
 public:
  // Longest text that set_value writes; get_value reads one character less.
  static constexpr int kMaxWriteLength = 1023;

  // Opens (create: or creates) the chain; throws std::runtime_error
  // "sys::PersistentKeyList::PersistentKeyList () : Cannot open path." or
  // "... : Cannot create path." when it cannot.
  PersistentKeyList(const std::string& path, bool create);
  PersistentKeyList(const PersistentKeyList&) = delete;
  PersistentKeyList& operator=(const PersistentKeyList&) = delete;
  ~PersistentKeyList();

  // Writes a text value (REG_SZ); 0, or -1 on any failure.
  int set_value(const std::string& name, const std::string& value);
  // Reads a text value; 0, or -1 on any failure (value then empty).
  int get_value(const std::string& name, std::string& value);

 private:
  std::unique_ptr<PersistentKeyListImpl> _impl_aptr;
};

}  // namespace sys
