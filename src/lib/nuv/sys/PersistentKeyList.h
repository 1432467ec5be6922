// Text values of one product in the registry, addressed like files. A list
// is opened for a maker and a product and has a current directory: a
// '/'-separated path below the product's key ("SOFTWARE\<maker>\<product>").
// It reads from two hives at once, the current user's (where it also writes
// and creates keys) and the local machine's (read only, the fallback). Names
// and values are stored escaped, so any UTF-8 text fits an ANSI value.
//
// An existing maker's or product's key is found by its name compared in
// lower case with everything but the letters a to z and '-' dropped, so
// "Tarvel" finds "TARVEL" and "Tar vel" but not "Tar-vel".
//
//   nuv::sys::PersistentKeyList list("Tarvel", "Velbrin", false);
//   list.change_dir("", true);
//   list.write_string("VST Install Location 64", "C:\\Program Files\\Plugins");
//   std::string folder;
//   if (list.read_string("VST Install Location 64", folder) == 0) { ... }
//
// Nothing throws; each failure has its code and is logged.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "nuv/txt/StringEscaper.h"

namespace nuv::sys {

class PersistentKeyListImpl;

class PersistentKeyList {
 public:
  enum Err {
    Err_VALUE_TOO_LONG = -2966,
    Err_DELETE_VALUE = -2967,
    Err_WRITE_VALUE = -2968,
    Err_READ_VALUE = -2969,
    Err_ENUMERATE = -2971,
    Err_ERASE_DIR = -2972,
    Err_CLOSE_KEY = -2973,
    Err_OPEN_KEY = -2974,
    Err_CREATE_KEY = -2975
  };
  // The longest escaped value that is written and read back.
  static constexpr int MAX_VALUE_LEN = 4095;

  // Finds the maker's and product's keys (unless skip_user_match, also in
  // the current user's hive); opens nothing yet.
  PersistentKeyList(const std::string& maker, const std::string& product, bool skip_user_match);
  virtual ~PersistentKeyList();
  PersistentKeyList(const PersistentKeyList&) = delete;
  PersistentKeyList& operator=(const PersistentKeyList&) = delete;

  // Moves to a directory (created in the current user's hive when asked)
  // and opens its keys; the new path is kept even when opening fails.
  int change_dir(const std::string& path, bool create);
  std::string get_cur_dir() const;

  // From the current user's hive, else the local machine's; -2969 with the
  // value untouched when neither holds it.
  int read_string(const std::string& name, std::string& value);
  // Into the current user's hive, creating the keys that are missing.
  int write_string(const std::string& name, const char* value);
  int delete_value(const std::string& name);

  // The names of the current directory's sub-directories or values in both
  // hives, sorted, without duplicates.
  int list_dirs(std::vector<std::string>& names);
  int list_values(std::vector<std::string>& names);

  // Deletes a directory (a path below the product's key) with everything
  // below it, in the current user's hive. The current directory and its
  // ancestors, the product's key included, are refused (-2972).
  int erase_dir(const std::string& path);
  // Deletes the current directory's sub-directories and values.
  int clear_dir();

  bool is_absolute_path_syntax_valid(const std::string& path) const;
  bool is_name_syntax_valid(const std::string& name) const;

 private:
  int list_names(std::vector<std::string>& names, bool dirs);

  std::unique_ptr<PersistentKeyListImpl> _impl_aptr;
  std::string _path;  // escaped
  txt::StringEscaper<char, 32, 126> _escaper;
};

// A maker's or product's name fit for a key: no '\', '?', '/', '*' or
// control character, and at least one letter or '-'.
bool is_root_name_valid(const std::string& name);

// The form in which names of keys are compared: lower case, only the
// letters a to z and '-' kept.
std::string normalize_key_name(const std::string& name);

}  // namespace nuv::sys
