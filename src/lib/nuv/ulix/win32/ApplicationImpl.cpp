/*
 * Implements the Windows back end as one process-wide object. use_instance builds it on the first
 * call, init stores the module and makes the hidden window that owns the clipboard, and the
 * destructor destroys that window and unregisters its class. The clipboard methods move only text:
 * the first item's TYPE_TEXT bytes, as UTF-8, go to and from the UTF-16 clipboard format. The file
 * and folder dialogs convert their UTF-8 arguments to UTF-16, run the common dialog and hand back
 * the chosen path as UTF-8.
 */
#include "nuv/ulix/win32/ApplicationImpl.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "nuv/sys/win32/default_window_proc.h"
#include "nuv/txt/fnc.h"
#include "nuv/ulix/Data.h"

namespace nuv::ulix {
namespace {

// init registers this class and the destructor unregisters it, both under the stored module
// handle.
const WCHAR kClassName[] = u"Tarvel_Ulix_ApplicationImpl_Clip_Class_Name";
// Room for the path the file dialogs return, its terminating zero included.
constexpr size_t kFileBufferChars = 32768;

// UTF-8 to UTF-16; empty when the text is not valid UTF-8.
bool to_wide(std::u16string& out, const std::string& text) {
  out.clear();
  return txt::conv_utf8_to_utf16(out, text.c_str()) == 0;
}

}  // namespace

ApplicationImpl& ApplicationImpl::use_instance() {
  // A function-local static, built on the first call and destroyed at program exit, so the hidden
  // window goes away with it.
  static ApplicationImpl impl;
  return impl;
}

ApplicationImpl::~ApplicationImpl() {
  // Only a window made by init has a class to unregister.
  if (_hwnd) {
    DestroyWindow(_hwnd);
    UnregisterClassW(kClassName, _instance);
    _hwnd = nullptr;
  }
}

void ApplicationImpl::init(HINSTANCE instance) {
  _instance = instance;
  // The module is stored on every call, but the class and window are made once; after a failed
  // creation _hwnd stays null and the next call tries again.
  if (_hwnd) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &sys::default_window_proc;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(13));
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
  _hwnd = CreateWindowExW(0, kClassName, u"", 0, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance,
                          nullptr);
}

// Posts a quit message to the calling thread's queue, which ends its message loop once read.
void ApplicationImpl::quit() { PostQuitMessage(0); }

void ApplicationImpl::set_arrow_cursor() { SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512))); }

void ApplicationImpl::set_standard_cursor(int kind) {
  switch (kind) {
    case 0:
    case 2: SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512))); break;
    case 1: SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32513))); break;
    default: break;
  }
}

void ApplicationImpl::show_system_cursor() {
  // The flag keeps each hide matched by exactly one show, so repeated calls don't pile up
  // ShowCursor's display counter.
  if (!_cursor_hidden) return;
  ShowCursor(TRUE);
  _cursor_hidden = false;
}

void ApplicationImpl::hide_system_cursor() {
  if (_cursor_hidden) return;
  ShowCursor(FALSE);
  _cursor_hidden = true;
}

// Coordinates are truncated toward zero and taken in screen space.
void ApplicationImpl::set_cursor_position(wexa::Point position) {
  SetCursorPos(static_cast<int>(position.x), static_cast<int>(position.y));
}

void ApplicationImpl::set_clipboard_data(const Data& data) {
  // If another window holds the clipboard, nothing changes.
  if (!OpenClipboard(_hwnd)) return;
  // EmptyClipboard runs first, so a Data without text still clears the clipboard.
  if (EmptyClipboard() && !data.is_empty()) {
    const Data::Item& first = data.get_items().front();
    auto it = first.find(Data::TYPE_TEXT);
    std::u16string text;
    if (it != first.end() && to_wide(text, std::string(it->second.begin(), it->second.end())) && !text.empty()) {
      // The terminating zero is copied too: text of 5 units takes (5 + 1) × 2 = 12 bytes.
      const size_t bytes = (text.size() + 1) * sizeof(char16_t);
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
      void* target = block ? GlobalLock(block) : nullptr;
      if (target) {
        std::memcpy(target, text.c_str(), bytes);
        GlobalUnlock(block);
        // The clipboard owns the block once it took it.
        if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
      } else if (block) {
        // The lock failed and the clipboard never saw the block, so it is still ours to free.
        GlobalFree(block);
      }
    }
  }
  CloseClipboard();
}

void ApplicationImpl::get_clipboard_data(Data& data) {
  if (!OpenClipboard(_hwnd)) return;
  // Only text that is there: a null handle or a failed lock is no text.
  if (IsClipboardFormatAvailable(CF_UNICODETEXT)) {
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    const auto* chars = block ? static_cast<const char16_t*>(GlobalLock(block)) : nullptr;
    if (chars) {
      // Another program's text may lack its terminating zero: read no
      // further than the block.
      const size_t room = GlobalSize(block) / sizeof(char16_t);
      // Counts units up to the first zero or to the block's end, whichever comes first.
      size_t length = 0;
      while (length < room && chars[length] != 0) ++length;
      const std::u16string text(chars, length);
      // The text is copied out before unlocking, because the pointer is valid only while the block
      // is locked.
      GlobalUnlock(block);
      std::string utf8;
      // Empty or unconvertible text adds no item, so data is left as it was.
      if (!text.empty() && txt::conv_utf16_to_utf8(utf8, text.c_str()) == 0 && !utf8.empty())
        data.add_item()[Data::TYPE_TEXT] = Data::Bytes(utf8.begin(), utf8.end());
    }
  }
  CloseClipboard();
}

void ApplicationImpl::run_file_dialog(std::string& result, const std::string& file_name,
                                      const std::string& initial_folder, const std::string& title, bool save) {
  // Zero-filled, so the dialog starts from an empty name when none is given.
  std::vector<char16_t> buffer(kFileBufferChars, 0);
  std::u16string wide_name, wide_folder, wide_title;
  if (save && to_wide(wide_name, file_name)) {
    // Keeps at least one zero after the name: a 40000-unit name keeps only its first 32767 units.
    const size_t n = std::min(wide_name.size(), kFileBufferChars - 1);
    std::copy(wide_name.begin(), wide_name.begin() + static_cast<std::ptrdiff_t>(n), buffer.begin());
  }
  // A folder or title that is empty or fails to convert is passed as null, so the dialog uses its
  // own default.
  const bool has_folder = to_wide(wide_folder, initial_folder) && !wide_folder.empty();
  const bool has_title = to_wide(wide_title, title) && !wide_title.empty();
  // Pairs of display text and pattern, each ending in a zero, with one more zero ending the list.
  static const char16_t kFilter[] = u"All Files\0*.*\0";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  // The dialog is owned by whichever window is in front, not by the hidden window.
  ofn.hwndOwner = GetForegroundWindow();
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer.data();
  // One unit short of the buffer, which keeps the last unit outside the dialog's reach.
  ofn.nMaxFile = static_cast<DWORD>(kFileBufferChars - 1);
  ofn.lpstrInitialDir = has_folder ? wide_folder.c_str() : nullptr;
  ofn.lpstrTitle = has_title ? wide_title.c_str() : nullptr;
  ofn.Flags = OFN_ENABLESIZING | OFN_LONGNAMES | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  const BOOL chosen = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  // Cleared before the outcome is checked, so cancel or failure leaves the result empty.
  result.clear();
  if (!chosen) return;
  // Forces a terminating zero before conversion, whatever the dialog wrote.
  buffer.back() = 0;
  std::string path;
  if (txt::conv_utf16_to_utf8(path, buffer.data()) == 0) result = path;
}

void ApplicationImpl::open_file(std::string& result, const std::string& initial_folder, const std::string& title) {
  // The open dialog gets no name to start from.
  run_file_dialog(result, std::string(), initial_folder, title, false);
}

void ApplicationImpl::save_file(std::string& result, const std::string& file_name, const std::string& initial_folder,
                                const std::string& title) {
  run_file_dialog(result, file_name, initial_folder, title, true);
}

int CALLBACK ApplicationImpl::folder_callback(HWND hwnd, UINT message, LPARAM, LPARAM data) {
  // Only the notification sent when the dialog first shows is handled; every message returns 0.
  if (message != BFFM_INITIALIZED) return 0;
  // The wide message: a folder with non-ASCII characters is found too.
  SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
  // Clearing both context-help styles removes the help button from the title bar.
  SetWindowLongPtrW(hwnd, GWL_STYLE, GetWindowLongPtrW(hwnd, GWL_STYLE) & ~static_cast<LONG_PTR>(DS_CONTEXTHELP));
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE,
                    GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_CONTEXTHELP));
  HWND tree = FindWindowExA(hwnd, nullptr, "SysTreeView32", nullptr);
  // Without a tree view the dialog keeps its own layout.
  if (!tree) return 0;
  RECT outer{};
  GetWindowRect(hwnd, &outer);
  // Makes the dialog 40 units wider and 30 taller and keeps it where it is.
  SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left + 40, outer.bottom - outer.top + 30,
               SWP_NOMOVE | SWP_NOZORDER);
  RECT client{};
  GetClientRect(hwnd, &client);
  // Sizes of the buttons, then their new places in client coordinates.
  HWND cancel = GetDlgItem(hwnd, IDCANCEL);
  HWND ok = GetDlgItem(hwnd, IDOK);
  RECT cancel_rect{};
  if (cancel) GetWindowRect(cancel, &cancel_rect);
  // Both buttons take the Cancel button's size, which is zero when there is no Cancel button.
  const int button_width = cancel_rect.right - cancel_rect.left;
  const int button_height = cancel_rect.bottom - cancel_rect.top;
  // Example: with a 400×300 client area and 75×23 buttons, Cancel goes to (320, 272) and OK to
  // (235, 272).
  const int cancel_x = client.right - 5 - button_width;
  const int cancel_y = client.bottom - 5 - button_height;
  if (cancel) SetWindowPos(cancel, nullptr, cancel_x, cancel_y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  const int ok_x = cancel_x - 10 - button_width;
  if (ok) SetWindowPos(ok, nullptr, ok_x, cancel_y, button_width, button_height, SWP_NOZORDER);
  // The tree fills the client area with a 5-unit margin and ends 5 units above the buttons; in the
  // example it is 390×262.
  SetWindowPos(tree, nullptr, 5, 5, client.right - 10, cancel_y - 10, SWP_NOZORDER);
  return 0;
}

void ApplicationImpl::select_folder(std::string& result, const std::string& initial_folder,
                                    const std::string& title) {
  // The shell browser needs COM. It is uninitialized only when this call succeeded, because
  // S_FALSE, meaning COM was already initialized, also needs the matching call.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IMalloc* allocator = nullptr;
  if (SHGetMalloc(&allocator) != S_OK || !allocator) {
    if (com == S_OK || com == S_FALSE) CoUninitialize();
    return;
  }
  std::u16string wide_folder, wide_title;
  if (!to_wide(wide_folder, initial_folder)) wide_folder.clear();
  // Cut to MAX_PATH so that the display buffer always keeps a terminating zero.
  if (wide_folder.size() > MAX_PATH) wide_folder.resize(MAX_PATH);
  if (!to_wide(wide_title, title)) wide_title.clear();
  char16_t display[MAX_PATH + 1] = {};
  // Seeds the display-name buffer with the folder; the dialog overwrites it with the chosen item's
  // name.
  std::copy(wide_folder.begin(), wide_folder.end(), display);
  BROWSEINFOW info{};
  info.hwndOwner = GetForegroundWindow();
  info.pszDisplayName = display;
  info.lpszTitle = wide_title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = &ApplicationImpl::folder_callback;
  // folder_callback receives this pointer and selects that folder, so wide_folder must live until
  // the dialog returns.
  info.lParam = reinterpret_cast<LPARAM>(wide_folder.c_str());
  LPITEMIDLIST item = SHBrowseForFolderW(&info);
  // Cleared only once the allocator is in hand: cancel or a failed lookup then empties it.
  result.clear();
  if (item) {
    char16_t path[MAX_PATH + 1] = {};
    std::string utf8;
    if (SHGetPathFromIDListW(item, path) && txt::conv_utf16_to_utf8(utf8, path) == 0) result = utf8;
    // The shell allocated the item list, so its allocator frees it, whether or not a path was
    // found.
    allocator->Free(item);
  }
  allocator->Release();
  if (com == S_OK || com == S_FALSE) CoUninitialize();
}

}  // namespace nuv::ulix
