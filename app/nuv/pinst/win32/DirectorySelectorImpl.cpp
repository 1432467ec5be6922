#include "DirectorySelectorImpl.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "../DirectorySelector.h"
#include "nuv/txt/fnc.h"

namespace nuv::pinst {

namespace {

constexpr int kPathCapacity = 260;  // bytes of the display name, without its terminator
// Characters of a chosen folder's path with its terminator: any folder the
// file system takes, as typing one in takes it.
constexpr DWORD kChosenCapacity = 32768;

// Moves a child window, given in its parent's client coordinates.
void place(HWND window, int x, int y, int width, int height) { MoveWindow(window, x, y, width, height, TRUE); }

int CALLBACK layout_callback(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message != BFFM_INITIALIZED) return 0;
  SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, data);

  // No context-help box: the dialog has no help to give.
  LONG_PTR style = GetWindowLongPtrA(dialog, GWL_STYLE);
  SetWindowLongPtrA(dialog, GWL_STYLE, style & ~static_cast<LONG_PTR>(0x2000));
  LONG_PTR ex_style = GetWindowLongPtrA(dialog, GWL_EXSTYLE);
  SetWindowLongPtrA(dialog, GWL_EXSTYLE, ex_style & ~static_cast<LONG_PTR>(WS_EX_CONTEXTHELP));

  HWND tree = FindWindowExA(dialog, nullptr, "SysTreeView32", nullptr);
  if (!tree) return 0;

  RECT outer;
  GetWindowRect(dialog, &outer);
  MoveWindow(dialog, outer.left, outer.top, outer.right - outer.left + 40, outer.bottom - outer.top + 30, TRUE);

  RECT client;
  GetClientRect(dialog, &client);
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  HWND ok = GetDlgItem(dialog, IDOK);
  RECT cancel_rect{};
  if (cancel) GetWindowRect(cancel, &cancel_rect);
  const int button_width = cancel_rect.right - cancel_rect.left;
  const int button_height = cancel_rect.bottom - cancel_rect.top;
  const int cancel_x = client.right - 5 - button_width;
  const int button_y = client.bottom - 5 - button_height;
  if (cancel) place(cancel, cancel_x, button_y, button_width, button_height);
  const int ok_x = cancel_x - 10 - button_width;
  if (ok) place(ok, ok_x, button_y, button_width, button_height);
  place(tree, 5, 5, client.right - 10, button_y - 10);
  return 0;
}

}  // namespace

DirectorySelectorImpl::DirectorySelectorImpl(DirectorySelector& selector) : _selector_ptr(&selector) {
  HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (result != S_OK && result != S_FALSE) result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  _com_initialised = result == S_OK || result == S_FALSE;
}

DirectorySelectorImpl::~DirectorySelectorImpl() {
  if (_com_initialised) CoUninitialize();
}

int DirectorySelectorImpl::select() {
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator)) || !allocator) return DirectorySelector::Err_NO_ALLOCATOR;

  const std::string& initial = _selector_ptr->_path;
  std::vector<char> buffer(kPathCapacity + 1, '\0');
  std::memcpy(buffer.data(), initial.data(), initial.size() < kPathCapacity ? initial.size() : kPathCapacity);
  // The callback selects the whole folder: a cut one would be another.
  const std::string proposed = initial;

  BROWSEINFOA info{};
  info.hwndOwner = GetForegroundWindow();
  info.pidlRoot = nullptr;
  info.pszDisplayName = buffer.data();
  info.lpszTitle = _selector_ptr->_title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = &layout_callback;
  info.lParam = reinterpret_cast<LPARAM>(proposed.c_str());

  int result = 1;
  LPITEMIDLIST item = SHBrowseForFolderA(&info);
  if (item) {
    std::vector<WCHAR> chosen(kChosenCapacity, 0);
    std::string path;
    if (SHGetPathFromIDListEx(item, chosen.data(), kChosenCapacity, GPFIDL_DEFAULT) &&
        txt::conv_utf16_to_utf8(path, chosen.data()) == 0) {
      _selector_ptr->_path = path;
      result = 0;
    } else {
      result = DirectorySelector::Err_NO_PATH;
    }
    allocator->Free(item);
  }
  allocator->Release();
  return result;
}

}  // namespace nuv::pinst
