// The three choosers a program opens, each as its callers open it, for the
// tests that answer them (a responder, a stub zenity): the save dialog
// through GetSaveFileNameA, the open dialog through GetOpenFileNameW with
// the system's own title, and the folder browser through SHBrowseForFolderA.
//
//   for (const testsupport::Chooser chooser : testsupport::kChoosers) {
//     const testsupport::Chosen chosen = testsupport::choose_through(chooser, owner);
//     EXPECT_TRUE(chosen.taken);
//     EXPECT_EQ(chosen.path, "Z:\\home\\me\\\u00e9t\u00e9 x");
//   }
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <string>

namespace testsupport {

enum class Chooser { kSave, kOpen, kFolder };
inline constexpr Chooser kChoosers[] = {Chooser::kSave, Chooser::kOpen, Chooser::kFolder};

struct Chosen {
  bool taken = false;  // the call answered with a choice
  // The caller's buffer afterwards, as UTF-8: the choice, or what the caller
  // proposed where nothing was taken (nothing for the folder browser).
  std::string path;
  std::string title;  // the chooser's title, which its boxes carry
  DWORD error = 0;    // CommDlgExtendedError after a file dialog
};

inline std::string chooser_name(Chooser chooser) {
  switch (chooser) {
    case Chooser::kSave: return "the save dialog";
    case Chooser::kOpen: return "the open dialog";
    case Chooser::kFolder: return "the folder browser";
  }
  return "?";
}

// Opens the chooser owned by `owner`; a file dialog's buffer starts with
// `proposal`.
inline Chosen choose_through(Chooser chooser, HWND owner, const std::string& proposal = "") {
  Chosen chosen;
  if (chooser == Chooser::kSave) {
    char buffer[1024] = "";
    proposal.copy(buffer, sizeof buffer - 1);
    chosen.title = "Save preset bank";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = sizeof buffer;
    ofn.lpstrTitle = chosen.title.c_str();
    chosen.taken = GetSaveFileNameA(&ofn) != FALSE;
    chosen.error = CommDlgExtendedError();
    chosen.path = buffer;
  } else if (chooser == Chooser::kOpen) {
    char16_t buffer[1024] = u"";
    MultiByteToWideChar(CP_UTF8, 0, proposal.c_str(), -1, buffer, 1023);
    chosen.title = "Open";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = 1024;
    chosen.taken = GetOpenFileNameW(&ofn) != FALSE;
    chosen.error = CommDlgExtendedError();
    char narrow[4096] = "";
    WideCharToMultiByte(CP_UTF8, 0, buffer, -1, narrow, sizeof narrow, nullptr, nullptr);
    chosen.path = narrow;
  } else {
    chosen.title = "Locate your folder";
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.lpszTitle = chosen.title.c_str();
    LPITEMIDLIST item = SHBrowseForFolderA(&info);
    chosen.taken = item != nullptr;
    if (item) {
      char path[MAX_PATH] = "";
      if (SHGetPathFromIDListA(item, path)) chosen.path = path;
      IMalloc* allocator = nullptr;
      if (SHGetMalloc(&allocator) == S_OK) allocator->Free(item);
    }
  }
  return chosen;
}

}  // namespace testsupport
