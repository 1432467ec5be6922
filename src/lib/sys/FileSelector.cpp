/*
 * Hands both dialogs to a FileSelectorImpl bound to this selector, which reads and then updates
 * its path and filter index.
 */
#include "sys/FileSelector.h"

#include "sys/FileSelectorImpl.h"

namespace sys {

FileSelector::FileSelector()
    : _filters{Filter{"All files", "*.*"}}, _impl_aptr(std::make_unique<FileSelectorImpl>(*this)) {}

FileSelector::~FileSelector() = default;

void FileSelector::set_filter_list(const FilterList& filters) {
  _filters = filters;
  const int last = static_cast<int>(_filters.size()) - 1;
  // This only lowers the index: with three filters and index 5 it becomes 2, and an empty list
  // gives 0.
  if (_filter_index > last) _filter_index = last < 0 ? 0 : last;
}

int FileSelector::select_load() { return _impl_aptr->select(false); }

int FileSelector::select_save() { return _impl_aptr->select(true); }

}  // namespace sys
