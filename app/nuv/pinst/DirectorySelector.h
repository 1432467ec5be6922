// The folder chooser: shows the system's folder browser, opened on the
// current path, so that the user picks the folder to install into. Runs
// modally on the GUI thread; the platform work is DirectorySelectorImpl's.
//
//   nuv::pinst::DirectorySelector selector;
//   selector.set_title("Choose the plug-in folder");
//   selector.set_path(proposed);
//   if (selector.select() == 0) chosen = selector.get_path();
#pragma once

#include <memory>
#include <string>

namespace nuv::pinst {

class DirectorySelectorImpl;

class DirectorySelector {
 public:
  enum Err { Err_NO_PATH = -127, Err_NO_ALLOCATOR = -128 };

  DirectorySelector();
  virtual ~DirectorySelector();
  DirectorySelector(const DirectorySelector&) = delete;
  DirectorySelector& operator=(const DirectorySelector&) = delete;

  void set_path(const std::string& path) { _path = path; }
  void set_title(const std::string& title) { _title = title; }
  const std::string& get_path() const { return _path; }
  const std::string& get_title() const { return _title; }

  // 0 chosen (the path updated), 1 cancelled, Err_NO_PATH when the chosen
  // item is no file-system folder, Err_NO_ALLOCATOR when the shell's
  // allocator is missing.
  int select();

 private:
  friend class DirectorySelectorImpl;
  std::string _path;
  std::string _title;
  std::unique_ptr<DirectorySelectorImpl> _impl_aptr;
};

}  // namespace nuv::pinst
