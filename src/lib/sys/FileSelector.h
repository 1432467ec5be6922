// The system's open-file and save-file dialogs. A selector lives as long as
// its owner and carries the last path, the filter list and the selected
// filter from one dialog to the next, so each dialog opens in the folder of
// the file chosen last time and proposes its name.
//
//   sys::FileSelector selector;
//   selector.set_filter_list({{"Preset banks", "*.pbk"}});
//   selector.set_filter_index(0);
//   selector.set_title("Load preset bank");
//   if (selector.select_load() == 0) load(selector.get_path());
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace sys {

class FileSelectorImpl;

class FileSelector {
 public:
  struct Filter {
    std::string description;  // shown in the dialog's list of file types
    std::string pattern;      // "*.pbk"; several patterns separated by ','
  };
  typedef std::vector<Filter> FilterList;

  enum Result { kChosen = 0, kCancelled = 1, kFailed = -1024 };

  // Empty path, the single filter "All files" ("*.*"), filter index 0.
  FileSelector();
  FileSelector(const FileSelector&) = delete;
  FileSelector& operator=(const FileSelector&) = delete;
  virtual ~FileSelector();

  const std::string& get_path() const { return _path; }
  void set_path(const std::string& path) { _path = path; }
  const std::string& get_title() const { return _title; }
  void set_title(const std::string& title) { _title = title; }
  int get_filter_index() const { return _filter_index; }
  void set_filter_index(int index) { _filter_index = index; }
  const FilterList& get_filter_list() const { return _filters; }
  // Keeps the filter index within the new list.
  void set_filter_list(const FilterList& filters);

  // 0 when a file was chosen (path and filter index updated), 1 when the
  // user cancelled, -1024 when the dialog failed; never throws.
  int select_load();
  int select_save();

 private:
  std::string _path;
  int _filter_index = 0;
  FilterList _filters;
  std::string _title;
  std::unique_ptr<FileSelectorImpl> _impl_aptr;
};

}  // namespace sys
