/*
 * Runs the ANSI open or save dialog on a FileSelector's fields. The filter list becomes the
 * dialog's filter text, and the stored path gives the proposed name and the starting folder. A
 * successful choice writes the path and filter index back, and adds an extension from the selected
 * filter when the chosen name has none. Exceptions become FileSelector::kFailed.
 */
#include "sys/FileSelectorImpl.h"

#include <windows.h>

#include <commdlg.h>

#include <cstring>
#include <string>

#include "basic/fnc.h"
#include "sys/FileSelector.h"
#include "sys/fnc.h"

namespace sys {

namespace {

constexpr int kBufferSize = 1024;
constexpr DWORD kFlags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_LONGNAMES | OFN_ENABLESIZING;

// Description, NUL, patterns (',' becomes ';'), NUL for each filter, then
// two more NULs.
std::string make_filter_text(const FileSelector::FilterList& filters) {
  std::string text;
  for (const FileSelector::Filter& filter : filters) {
    text += filter.description;
    text += '\0';
    for (char c : filter.pattern) text += c == ',' ? ';' : c;
    text += '\0';
  }
  text += '\0';
  text += '\0';
  return text;
}

}  // namespace

int FileSelectorImpl::select(bool save) {
  try {
    FileSelector& selector = *_selector_ptr;
    const std::string filter_text = make_filter_text(selector.get_filter_list());
    char file[kBufferSize];
    basic::copy_str_bounded(file, extract_file_name(selector.get_path()).c_str(), kBufferSize);
    char folder[kBufferSize];
    basic::copy_str_bounded(folder, extract_directory(selector.get_path()).c_str(), kBufferSize);

    OPENFILENAMEA ofn;
    std::memset(&ofn, 0, sizeof(ofn));
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = GetForegroundWindow();
    ofn.lpstrFilter = filter_text.data();
    // The dialog counts filters from 1 and the selector from 0, so selector index 0 becomes dialog
    // index 1.
    ofn.nFilterIndex = static_cast<DWORD>(selector.get_filter_index() + 1);
    ofn.lpstrFile = file;
    ofn.nMaxFile = kBufferSize - 1;
    ofn.lpstrInitialDir = folder;
    ofn.lpstrTitle = selector.get_title().c_str();
    ofn.Flags = kFlags;

    const BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    // A zero extended error means the user closed the dialog without choosing a file.
    if (!chosen) return CommDlgExtendedError() == 0 ? FileSelector::kCancelled : FileSelector::kFailed;
    // Converts back to a 0-based index; a 0 from the dialog leaves the stored index as it was.
    if (ofn.nFilterIndex != 0) selector.set_filter_index(static_cast<int>(ofn.nFilterIndex) - 1);
    file[kBufferSize - 1] = '\0';
    selector.set_path(file);
    // This runs after set_path and set_filter_index because it reads both back from the selector.
    add_default_extension();
    return FileSelector::kChosen;
  } catch (...) {
    return FileSelector::kFailed;
  }
}

void FileSelectorImpl::add_default_extension() {
  FileSelector& selector = *_selector_ptr;
  std::string path = selector.get_path();
  // Only the backslash separates folders here.
  const size_t dot = path.rfind('.');
  const size_t backslash = path.rfind('\\');
  // A dot after the last backslash means the name already has an extension; "C:\my.dir\file" has
  // its only dot before the backslash and still gets one.
  if (dot != std::string::npos && (backslash == std::string::npos || dot > backslash)) return;

  const FileSelector::FilterList& filters = selector.get_filter_list();
  const int index = selector.get_filter_index();
  if (index < 0 || index >= static_cast<int>(filters.size())) return;
  const std::string& pattern = filters[static_cast<size_t>(index)].pattern;
  // The extension is whatever follows the last '*': "*.pbk" turns "C:\bank" into "C:\bank.pbk",
  // and with "*.a,*.b" the last pattern's ".b" is used.
  const size_t star = pattern.rfind('*');
  if (star == std::string::npos) return;
  const std::string extension = pattern.substr(star + 1);
  // "*.*" names no extension to add.
  if (extension.find_first_of("*?") != std::string::npos) return;
  selector.set_path(path + extension);
}

}  // namespace sys
