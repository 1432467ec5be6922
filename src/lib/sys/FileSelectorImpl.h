// Runs the system's file dialogs on a FileSelector's fields.
#pragma once

namespace sys {

class FileSelector;

class FileSelectorImpl {
 public:
  explicit FileSelectorImpl(FileSelector& selector) : _selector_ptr(&selector) {}
  FileSelectorImpl(const FileSelectorImpl&) = delete;
  FileSelectorImpl& operator=(const FileSelectorImpl&) = delete;
  virtual ~FileSelectorImpl() = default;

  // The save dialog when `save`, else the open dialog; the results of
  // FileSelector::select_load and select_save.
  int select(bool save);

 private:
  void add_default_extension();

  FileSelector* _selector_ptr;
};

}  // namespace sys
