// The folder chooser on Windows: the shell's folder browser, with a callback
// that selects the initial folder, drops the help button and gives the tree
// a larger, re-laid-out client area. GUI thread.
#pragma once

namespace nuv::pinst {

class DirectorySelector;

class DirectorySelectorImpl {
 public:
  // Initialises COM for the thread (multithreaded, else apartment).
  explicit DirectorySelectorImpl(DirectorySelector& selector);
  virtual ~DirectorySelectorImpl();
  DirectorySelectorImpl(const DirectorySelectorImpl&) = delete;
  DirectorySelectorImpl& operator=(const DirectorySelectorImpl&) = delete;

  int select();

 private:
  DirectorySelector* _selector_ptr;
  bool _com_initialised = false;
};

}  // namespace nuv::pinst
