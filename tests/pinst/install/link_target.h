// The target of a shell link file, read back through the shell's link
// object as a program of the system would read it.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace install_test {

inline std::string narrow(const WCHAR* text) {
  std::string out;
  const int len = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (len <= 1) return out;
  out.resize(static_cast<size_t>(len - 1));
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), len, nullptr, nullptr);
  return out;
}

inline std::u16string wide(const std::string& text) {
  std::u16string out(text.size() + 1, u'\0');
  const int len = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, reinterpret_cast<WCHAR*>(out.data()),
                                      static_cast<int>(out.size()));
  out.resize(len > 0 ? static_cast<size_t>(len - 1) : 0);
  return out;
}

// The target of a link file, read through the shell's link object ("" when
// it cannot be loaded).
inline std::string link_target(const std::string& windows_path) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* link = nullptr;
  IPersistFile* file = nullptr;
  std::string target;
  const std::u16string path = wide(windows_path);
  if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                       reinterpret_cast<void**>(&link)) == S_OK &&
      link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)) == S_OK &&
      file->Load(reinterpret_cast<LPCOLESTR>(path.c_str()), STGM_READ) == S_OK) {
    // Room for a target of any length a folder may have.
    std::vector<WCHAR> text(32768, 0);
    if (link->GetPath(text.data(), static_cast<int>(text.size()), nullptr, 0) == S_OK) target = narrow(text.data());
  }
  if (file) file->Release();
  if (link) link->Release();
  CoUninitialize();
  return target;
}

}  // namespace install_test
