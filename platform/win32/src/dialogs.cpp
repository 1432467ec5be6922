// File dialogs, message boxes and the folder browser, answered by the tests'
// responder, else on the display of the thread's windows when they show on
// one (dialogs_display.cpp: the presenter's box, zenity's choosers), else on
// the terminal when standard input is one, else cancelled.
#include <commdlg.h>
#include <shlobj.h>
#include <unistd.h>

#include <cstdlib>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "dialogs_display.h"
#include "dialogs_paths.h"
#include "stand_in.h"
#include "win32/user_paths.h"
#include "win32/dialog_requests.h"
#include "win32/seams.h"

namespace {

// Shared state of every dialog entry point. Each field is read and written only under `mutex`.
// Responders are copied out under the lock and called after it is released, so a responder may
// itself call the seams setters or open another dialog without deadlocking on this non-recursive
// mutex.
struct Dialogs {
  std::mutex mutex;
  win32::FileDialogResponder file_responder;
  win32::MessageBoxResponder box_responder;
  win32::FolderBrowserResponder folder_responder;
  // Whether the folder browser's window gets a tree child; the browser reads it when building the
  // window, and the tests switch it through set_folder_browser_tree.
  bool folder_tree = true;
  bool recording = false;  // the requests below are kept only for a test that asks
  std::vector<win32::FileDialogRequest> file_requests;
  std::vector<win32::MessageBoxRequest> box_requests;
  std::vector<win32::FolderBrowserRequest> folder_requests;
};

// Reached through a function so the state is built on first use. It is allocated and never
// deleted, so dialogs opened by other threads during exit still find a live object.
Dialogs& dialogs() {
  static Dialogs* d = new Dialogs;  // lives until exit
  return *d;
}

// Per thread, as CommDlgExtendedError is. run_file_dialog resets it to zero at its start, so a
// success or a plain cancel reads back as 0.
thread_local DWORD t_dialog_error = 0;

// The buttons of a box style, in order.
std::vector<int> buttons_of(UINT style) {
  // Only the MB_TYPEMASK bits choose the buttons. For example MB_YESNOCANCEL | MB_ICONQUESTION
  // gives {IDYES, IDNO, IDCANCEL}, and any unlisted type, MB_OK included, gives the single OK.
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

// Labels shared by the terminal prompt and the display box. The terminal matches typed letters
// against each label's first character.
const char* button_text(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
  }
}

// What closing a box without choosing answers: Cancel where there is one,
// No in a Yes/No box, else the only button.
int dismissed_answer(UINT style) {
  // Traced: MB_RETRYCANCEL finds IDCANCEL, MB_YESNO has none and answers IDNO, and
  // MB_ABORTRETRYIGNORE has neither, so it falls to its first button, IDABORT.
  const std::vector<int> buttons = buttons_of(style);
  for (int id : buttons) {
    if (id == IDCANCEL) return id;
  }
  if ((style & MB_TYPEMASK) == MB_YESNO) return IDNO;
  return buttons.front();
}

// Returns false when standard input is not a terminal or reading hits end of input. Callers then
// take the dismissed answer or cancel. The prompt goes to stderr so stdout stays the program's
// own.
bool ask_terminal(const std::string& prompt, std::string& answer) {
  if (!isatty(STDIN_FILENO)) return false;
  std::fputs(prompt.c_str(), stderr);
  std::fflush(stderr);
  char line[4096];
  if (std::fgets(line, sizeof(line), stdin) == nullptr) return false;
  answer = line;
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  return true;
}

// A box with a choice is asked on the terminal; one that cannot be asked, or
// offers nothing to choose, is written there with the answer it takes, so
// that a program without a user at a display still tells its message.
int terminal_box(const win32::MessageBoxRequest& request) {
  const std::vector<int> buttons = buttons_of(request.style);
  const int fallback = win32::message_box_default_answer(request.style);
  // One button leaves no choice, and without a terminal nobody can answer. Both cases print the
  // message with the button they take: an OK-only box shows "(OK)", and a Yes/No box without a tty
  // shows "(No)".
  if (buttons.size() == 1 || !isatty(STDIN_FILENO)) {
    const int answer = buttons.size() == 1 ? buttons.front() : dismissed_answer(request.style);
    std::fprintf(stderr, "\n[%s]\n%s\n  (%s)\n", request.title.c_str(), request.text.c_str(), button_text(answer));
    std::fflush(stderr);
    return answer;
  }
  std::string prompt = "\n[" + request.title + "]\n" + request.text + "\n";
  for (size_t i = 0; i < buttons.size(); ++i) {
    prompt += "  " + std::to_string(i + 1) + ") " + button_text(buttons[i]);
    // Marks the button an empty line takes, the one chosen by the style's MB_DEFBUTTONn bits.
    if (buttons[i] == fallback) prompt += " (Enter)";
  }
  prompt += "\n> ";
  std::string answer;
  if (!ask_terminal(prompt, answer)) return dismissed_answer(request.style);
  if (answer.empty()) return fallback;
  for (size_t i = 0; i < buttons.size(); ++i) {
    const std::string text = button_text(buttons[i]);
    // Either the button's number or its first letter in any case selects it, and the first match
    // wins. In a Yes/No/Cancel box, "2", "n" and "N" all give IDNO. An unmatched answer falls
    // through to the dismissed answer.
    if (answer == std::to_string(i + 1) || (answer.size() == 1 && (answer[0] | 0x20) == (text[0] | 0x20))) {
      return buttons[i];
    }
  }
  return dismissed_answer(request.style);
}

// Returns the default answer, the same one a cancelled chosen path becomes, when there is no
// terminal or the line is empty.
win32::FileDialogAnswer terminal_file_dialog(const win32::FileDialogRequest& request) {
  win32::FileDialogAnswer answer;
  std::string prompt = "\n[" + request.title + "] " + (request.save ? "Save as" : "Open") + "\n";
  for (const auto& filter : request.filters) prompt += "  " + filter.first + " (" + filter.second + ")\n";
  if (!request.initial_dir.empty()) prompt += "Folder: " + win32::path_for_user(request.initial_dir) + "\n";
  if (!request.file.empty()) prompt += "Proposed: " + win32::path_for_user(request.file) + "\n";
  prompt += "File (empty cancels): ";
  std::string typed;
  if (!ask_terminal(prompt, typed) || typed.empty()) return answer;
  answer.kind = win32::FileDialogAnswer::kChosen;
  // A leading '/' is a host path, left for take_chosen_path to convert. A drive letter
  // ("D:\x.txt") is taken as typed. Anything else is joined to the initial folder, so "a.txt" with
  // "C:\docs" gives "C:\docs\a.txt", and with no initial folder it stays "a.txt".
  if (typed[0] == '/') {
    answer.kind = win32::FileDialogAnswer::kChosenOnLinux;
    answer.file = typed;
  } else if (typed.size() >= 2 && typed[1] == ':') {
    answer.file = typed;
  } else {
    std::string folder = request.initial_dir;
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    answer.file = folder + typed;
  }
  return answer;
}

// Texts of the ANSI and wide records, as UTF-8 (the ANSI code page's own
// form: valid texts pass as they are).
std::string text_of(const char* text) { return text ? win32::ansi_to_utf8(text) : ""; }
// The wide form reads up to the terminator; both overloads map null to an empty string, as for a
// missing lpstrInitialDir.
std::string text_of(const WCHAR* text) { return text ? win32::utf16_to_utf8(win32::wide_view(text)) : ""; }
size_t length_of(const char* text, size_t room) { return strnlen(text, room); }
// Counts at most `room` characters, so a file buffer with no terminator in its nMaxFile characters
// is not read past its end.
size_t length_of(const WCHAR* text, size_t room) {
  size_t n = 0;
  while (n < room && text[n]) ++n;
  return n;
}
template <typename Char>
const Char* next_string(const Char* p) {
  while (*p) ++p;
  return p + 1;
}

// The user's answer: the test's responder, else zenity's chooser (the
// one-line dialog where zenity is missing) on a display, else the terminal.
win32::FileDialogAnswer ask_file(HWND owner, const win32::FileDialogRequest& request,
                                     const win32::FileDialogResponder& responder) {
  // A test's responder answers outright. Otherwise zenity is tried, and where zenity cannot be
  // started, the one-line dialog.
  if (responder) return responder(request);
  win32::FileDialogAnswer answer;
  std::string chosen;
  bool zenity = true;
  win32::dialogs::FileDialogResult result = win32::dialogs::zenity_file_dialog(owner, request, &chosen);
  if (result == win32::dialogs::FileDialogResult::kMissing) {
    zenity = false;
    result = win32::dialogs::line_file_dialog(owner, request, &chosen);
  }
  switch (result) {
    case win32::dialogs::FileDialogResult::kChosen:
      // zenity's answer is a host path, or else no path at all, which
      // take_chosen_path refuses; the one-line dialog's is as typed.
      answer.kind = zenity || chosen[0] == '/' ? win32::FileDialogAnswer::kChosenOnLinux
                                               : win32::FileDialogAnswer::kChosen;
      answer.file = chosen;
      break;
    case win32::dialogs::FileDialogResult::kCancelled: answer.kind = win32::FileDialogAnswer::kCancelled; break;
    case win32::dialogs::FileDialogResult::kFailed: answer.kind = win32::FileDialogAnswer::kFailed; break;
    // Any other result, such as no display for either dialog, goes to the terminal.
    default: answer = terminal_file_dialog(request); break;
  }
  return answer;
}

template <typename Record>
BOOL run_file_dialog(Record* ofn, bool save) {
  using Char = std::remove_const_t<std::remove_pointer_t<decltype(ofn->lpstrFile)>>;
  // One template serves the A and W records. The character width of lpstrFile tells them apart and
  // picks the names, conversions and byte counts below.
  constexpr bool wide = sizeof(Char) != 1;
  t_dialog_error = 0;
  if (ofn == nullptr) {
    t_dialog_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  // Accepts the record's full size or OPENFILENAME_SIZE_VERSION_400A; any other size fails with
  // CDERR_STRUCTSIZE before the record's other fields are read.
  if (ofn->lStructSize != sizeof(Record) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400A) {
    t_dialog_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  const char* name = wide ? (save ? "GetSaveFileNameW" : "GetOpenFileNameW")
                          : (save ? "GetSaveFileNameA" : "GetOpenFileNameA");
  if (win32::injected_failure(name)) {
    // An injected failure keeps an error already set for the thread, else reports
    // CDERR_DIALOGFAILURE.
    t_dialog_error = GetLastError() != 0 ? GetLastError() : CDERR_DIALOGFAILURE;
    return FALSE;
  }
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
    t_dialog_error = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }

  win32::FileDialogRequest request;
  request.save = save;
  request.wide = wide;
  request.title = ofn->lpstrTitle != nullptr ? text_of(ofn->lpstrTitle) : (save ? "Save As" : "Open");
  // lpstrFilter is pairs of strings ending in an empty one. For example
  // "Text\0*.txt\0All\0*.*\0\0" gives {"Text", "*.txt"} and {"All", "*.*"}.
  for (const Char* p = ofn->lpstrFilter; p != nullptr && *p != 0;) {
    std::string description = text_of(p);
    p = next_string(p);
    std::string pattern = text_of(p);
    p = next_string(p);
    request.filters.emplace_back(std::move(description), std::move(pattern));
  }
  request.filter_index = ofn->nFilterIndex;
  {
    // The caller's proposed name is whatever lpstrFile already holds, bounded by nMaxFile.
    const size_t n = length_of(ofn->lpstrFile, ofn->nMaxFile);
    std::basic_string<Char> proposal(ofn->lpstrFile, n);
    request.file = text_of(proposal.c_str());
  }
  request.initial_dir = text_of(ofn->lpstrInitialDir);
  request.flags = ofn->Flags;
  request.max_file = ofn->nMaxFile;
  request.has_owner = ofn->hwndOwner != nullptr;

  win32::FileDialogResponder responder;
  {
    auto& d = dialogs();
    std::lock_guard<std::mutex> lock(d.mutex);
    // The request is stored as a copy, so tests see exactly what the dialog was asked even after
    // the record changes.
    if (d.recording) d.file_requests.push_back(request);
    responder = d.file_responder;
  }
  // As the system's dialog does, a name it cannot take is explained and the
  // user chooses again, or leaves.
  win32::FileDialogAnswer answer = ask_file(ofn->hwndOwner, request, responder);
  // A host path is not yet in Windows form. take_chosen_path converts it, asks to choose again, or
  // cancels, and the loop runs until the answer is no longer a host path.
  while (answer.kind == win32::FileDialogAnswer::kChosenOnLinux) {
    switch (win32::dialogs::take_chosen_path(ofn->hwndOwner, request.title, answer.file, &answer.file)) {
      case win32::dialogs::ChosenPath::kTaken: answer.kind = win32::FileDialogAnswer::kChosen; break;
      case win32::dialogs::ChosenPath::kChooseAgain: answer = ask_file(ofn->hwndOwner, request, responder); break;
      case win32::dialogs::ChosenPath::kCancelled: answer = win32::FileDialogAnswer{}; break;
    }
  }
  if (answer.kind == win32::FileDialogAnswer::kCancelled) return FALSE;
  if (answer.kind == win32::FileDialogAnswer::kFailed) {
    t_dialog_error = answer.error != 0 ? answer.error : CDERR_DIALOGFAILURE;
    return FALSE;
  }
  std::basic_string<Char> chosen;
  // The answer is UTF-8, the ANSI code page's form: a narrow record gets its
  // bytes as they are, so a name that is not UTF-8 (a chooser's was refused
  // above) reaches the file functions, which refuse it, rather than another
  // name.
  if constexpr (wide) chosen = win32::utf8_to_utf16(answer.file);
  else chosen = answer.file;
  // The buffer needs room for the terminator as well: a 260-character name does not fit nMaxFile
  // 260.
  if (chosen.size() + 1 > ofn->nMaxFile) {
    // As Windows does, the size needed goes into the first two bytes.
    if (ofn->nMaxFile * sizeof(Char) >= 2) {
      const WORD needed = static_cast<WORD>(chosen.size() + 1 > 0xFFFF ? 0xFFFF : chosen.size() + 1);
      std::memcpy(ofn->lpstrFile, &needed, sizeof(needed));
    }
    t_dialog_error = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  std::memcpy(ofn->lpstrFile, chosen.c_str(), (chosen.size() + 1) * sizeof(Char));
  // Offsets are taken from the chosen name. In "C:\a\b.txt" the name starts at 5 and the extension
  // at 7. In "C:\a.b\c" the dot lies before the name, so nFileExtension is 8, the terminator's
  // index.
  size_t name_at = 0;
  size_t dot = std::basic_string<Char>::npos;
  for (size_t i = 0; i < chosen.size(); ++i) {
    if (chosen[i] == '\\' || chosen[i] == '/') name_at = i + 1;
    if (chosen[i] == '.') dot = i;
  }
  ofn->nFileOffset = static_cast<WORD>(name_at);
  ofn->nFileExtension =
      static_cast<WORD>(dot != std::basic_string<Char>::npos && dot >= name_at ? dot + 1 : chosen.size());
  // The caller's filter index stays unless the answer names one.
  if (answer.filter_index != 0) ofn->nFilterIndex = answer.filter_index;
  return TRUE;
}

// The shell's task allocator: plain heap blocks.
struct TaskAllocator : public IMalloc {
  // Only IUnknown and IMalloc are answered, both by the same object.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IMalloc) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The allocator is a static that is never freed, so reference counts are ignored and fixed
  // values are returned.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Zero-byte requests get one byte, so Alloc returns a block the caller can Free, and Realloc to
  // zero keeps a block rather than freeing it.
  void* STDMETHODCALLTYPE Alloc(SIZE_T size) override { return std::malloc(size ? size : 1); }
  void* STDMETHODCALLTYPE Realloc(void* block, SIZE_T size) override { return std::realloc(block, size ? size : 1); }
  void STDMETHODCALLTYPE Free(void* block) override { std::free(block); }
  // Block sizes are not tracked. GetSize returns all bits set, and DidAlloc returns -1, IMalloc's
  // "cannot tell".
  SIZE_T STDMETHODCALLTYPE GetSize(void*) override { return static_cast<SIZE_T>(-1); }
  int STDMETHODCALLTYPE DidAlloc(void*) override { return -1; }
  void STDMETHODCALLTYPE HeapMinimize() override {}
};

TaskAllocator& task_allocator() {
  static TaskAllocator allocator;
  return allocator;
}

// An item of the stand-in's browser: one SHITEMID holding a marker and the
// folder's Windows path (empty for an item with no file-system path), then
// the terminating zero count.
constexpr char kItemMarker[4] = {'V', 'F', 'S', '1'};

// Layout for folder "C:\x": cb = 2 + 4 + 4 + 1 = 11 and 13 bytes are allocated. The count sits at
// 0, the marker at 2, the text and its terminator at 6 to 10, and the zero count at 11. The block
// comes from the task allocator, so callers free it through SHGetMalloc's IMalloc.
LPITEMIDLIST make_item(const std::string& folder) {
  const size_t id_size = sizeof(USHORT) + sizeof(kItemMarker) + folder.size() + 1;
  auto* bytes = static_cast<BYTE*>(task_allocator().Alloc(id_size + sizeof(USHORT)));
  if (!bytes) return nullptr;
  const USHORT cb = static_cast<USHORT>(id_size);
  std::memcpy(bytes, &cb, sizeof cb);
  std::memcpy(bytes + sizeof cb, kItemMarker, sizeof kItemMarker);
  std::memcpy(bytes + sizeof cb + sizeof kItemMarker, folder.c_str(), folder.size() + 1);
  const USHORT end = 0;
  std::memcpy(bytes + id_size, &end, sizeof end);
  return reinterpret_cast<LPITEMIDLIST>(bytes);
}

// The stand-in dialog's state, reached through its GWLP_USERDATA.
struct BrowseDialog {
  // Set by BFFM_SETSELECTION messages that the caller's callback sends during BFFM_INITIALIZED. It
  // is read after the callback returns.
  std::string selection;
};

// Both message forms arrive through the one ANSI window procedure; any other message gets default
// handling.
LRESULT CALLBACK browse_dialog_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == BFFM_SETSELECTIONA) {
    auto* dialog = reinterpret_cast<BrowseDialog*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // Only a path text is understood (wparam TRUE); an item list is not.
    if (dialog && wparam && lparam) dialog->selection = text_of(reinterpret_cast<const char*>(lparam));
    return 0;
  }
  if (message == BFFM_SETSELECTIONW) {
    auto* dialog = reinterpret_cast<BrowseDialog*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (dialog && wparam && lparam) dialog->selection = text_of(reinterpret_cast<const WCHAR*>(lparam));
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

void register_browse_classes() {
  static std::once_flag once;
  // Registered once per process, under the names callers look for: the dialog class "#32770" and
  // its Button and SysTreeView32 children. This lets the child lookups and a callback's own
  // searches find them.
  std::call_once(once, [] {
    WNDCLASSA dialog_class{};
    dialog_class.lpfnWndProc = &browse_dialog_proc;
    dialog_class.lpszClassName = "#32770";
    RegisterClassA(&dialog_class);
    for (const char* name : {"Button", "SysTreeView32"}) {
      WNDCLASSA control{};
      control.lpfnWndProc = &DefWindowProcA;
      control.lpszClassName = name;
      RegisterClassA(&control);
    }
  });
}

// Reports a child's place relative to the dialog's client area. A missing child, such as the tree
// when it is switched off, gives a default rect.
win32::DialogRect child_rect(HWND dialog, HWND child) {
  win32::DialogRect r;
  RECT rect;
  if (!child || !GetWindowRect(child, &rect)) return r;
  POINT origin{rect.left, rect.top};
  ScreenToClient(dialog, &origin);
  r.x = origin.x;
  r.y = origin.y;
  r.width = rect.right - rect.left;
  r.height = rect.bottom - rect.top;
  return r;
}

win32::FolderBrowserAnswer terminal_folder(const win32::FolderBrowserRequest& request) {
  win32::FolderBrowserAnswer answer;
  std::string prompt = "\n[" + request.title + "]\n";
  // The user reads and types folders in their own form.
  if (!request.selection.empty()) prompt += "Proposed: " + win32::path_for_user(request.selection) + "\n";
  prompt += "Folder (Enter takes the proposal, '-' cancels): ";
  std::string typed;
  // "-" cancels, an empty line takes the proposal, and with no proposal either an empty line
  // cancels.
  if (!ask_terminal(prompt, typed) || typed == "-") return answer;
  if (typed.empty()) typed = request.selection;
  if (typed.empty()) return answer;
  // A folder that starts with '/' after home expansion is a host path and goes through
  // take_chosen_path; anything else is taken as typed.
  answer.folder = win32::expand_home(typed);
  answer.kind = answer.folder[0] == '/' ? win32::FolderBrowserAnswer::kChosenOnLinux
                                        : win32::FolderBrowserAnswer::kChosen;
  return answer;
}

// The user's answer: the test's responder, else zenity's folder chooser on a
// display, else the terminal.
win32::FolderBrowserAnswer ask_folder(HWND owner, const win32::FolderBrowserRequest& request,
                                          const win32::FolderBrowserResponder& responder) {
  if (responder) return responder(request);
  win32::FolderBrowserAnswer answer;
  std::string folder;
  const win32::dialogs::FileDialogResult result =
      win32::dialogs::zenity_folder_dialog(owner, request.title, request.selection, &folder);
  // Without zenity or a display the terminal asks. Cancel and failure both leave the default
  // answer, which yields no item.
  if (result == win32::dialogs::FileDialogResult::kMissing || result == win32::dialogs::FileDialogResult::kNoDisplay) {
    return terminal_folder(request);
  }
  if (result == win32::dialogs::FileDialogResult::kChosen) {
    answer.kind = win32::FolderBrowserAnswer::kChosenOnLinux;
    answer.folder = folder;
  }
  return answer;
}

template <typename Info>
LPITEMIDLIST browse_for_folder(Info* info) {
  // sizeof does not evaluate its operand, so this is valid even when info is null; the null check
  // follows.
  constexpr bool wide = sizeof(*info->pszDisplayName) != 1;
  if (!info || win32::injected_failure(wide ? "SHBrowseForFolderW" : "SHBrowseForFolderA")) return nullptr;
  register_browse_classes();
  bool with_tree = true;
  {
    auto& d = dialogs();
    std::lock_guard<std::mutex> lock(d.mutex);
    with_tree = d.folder_tree;
  }

  // The browser's own layout: help box on, buttons under the tree; no
  // frame, so its window and client sizes agree.
  BrowseDialog state;
  const std::string title = text_of(info->lpszTitle);
  // A real, unowned window with fixed geometry, so the callback gets a working HWND to send
  // messages to and query.
  HWND dialog = CreateWindowExA(WS_EX_CONTEXTHELP, "#32770", title.c_str(), WS_POPUP | DS_CONTEXTHELP, 200, 150, 320,
                                360, nullptr, nullptr, nullptr, nullptr);
  if (!dialog) return nullptr;
  // Set before the callback runs, so the window procedure can store a selection into `state`.
  SetWindowLongPtrA(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
  HWND tree = with_tree ? CreateWindowExA(0, "SysTreeView32", "", WS_CHILD | WS_VISIBLE, 12, 48, 296, 240, dialog,
                                          reinterpret_cast<HMENU>(0x3741), nullptr, nullptr)
                        : nullptr;
  HWND ok = CreateWindowExA(0, "Button", "OK", WS_CHILD | WS_VISIBLE, 152, 316, 75, 23, dialog,
                            reinterpret_cast<HMENU>(static_cast<LONG_PTR>(IDOK)), nullptr, nullptr);
  HWND cancel = CreateWindowExA(0, "Button", "Cancel", WS_CHILD | WS_VISIBLE, 233, 316, 75, 23, dialog,
                                reinterpret_cast<HMENU>(static_cast<LONG_PTR>(IDCANCEL)), nullptr, nullptr);
  (void)tree;
  (void)ok;
  (void)cancel;
  // The callback runs synchronously. Everything it changed, including the selection, style and
  // size, is read back into the request below.
  if (info->lpfn) info->lpfn(dialog, BFFM_INITIALIZED, 0, info->lParam);

  win32::FolderBrowserRequest request;
  request.title = title;
  request.wide = wide;
  request.display_name = text_of(info->pszDisplayName);
  request.selection = state.selection;
  request.flags = info->ulFlags;
  request.has_owner = info->hwndOwner != nullptr;
  request.has_callback = info->lpfn != nullptr;
  request.style = static_cast<uint32_t>(GetWindowLongPtrA(dialog, GWL_STYLE));
  request.ex_style = static_cast<uint32_t>(GetWindowLongPtrA(dialog, GWL_EXSTYLE));
  RECT client{};
  GetClientRect(dialog, &client);
  request.client_width = client.right - client.left;
  request.client_height = client.bottom - client.top;
  request.tree = child_rect(dialog, FindWindowExA(dialog, nullptr, "SysTreeView32", nullptr));
  request.ok = child_rect(dialog, GetDlgItem(dialog, IDOK));
  request.cancel = child_rect(dialog, GetDlgItem(dialog, IDCANCEL));
  // Destroyed before the user is asked, so the pointer to the local `state` never outlives this
  // call, and later callbacks are never sent.
  DestroyWindow(dialog);

  win32::FolderBrowserResponder responder;
  {
    auto& d = dialogs();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (d.recording) d.folder_requests.push_back(request);
    responder = d.folder_responder;
  }
  win32::FolderBrowserAnswer answer = ask_folder(info->hwndOwner, request, responder);
  while (answer.kind == win32::FolderBrowserAnswer::kChosenOnLinux) {
    switch (win32::dialogs::take_chosen_path(info->hwndOwner, request.title, answer.folder, &answer.folder)) {
      case win32::dialogs::ChosenPath::kTaken: answer.kind = win32::FolderBrowserAnswer::kChosen; break;
      case win32::dialogs::ChosenPath::kChooseAgain: answer = ask_folder(info->hwndOwner, request, responder); break;
      case win32::dialogs::ChosenPath::kCancelled: answer = win32::FolderBrowserAnswer{}; break;
    }
  }
  // Only a folder in Windows form becomes an item; every other outcome returns null.
  if (answer.kind != win32::FolderBrowserAnswer::kChosen) return nullptr;
  return make_item(answer.folder);
}

// The folder an item of the browser names (UTF-8); false for an item of
// another kind or one with no file-system path.
bool folder_of_item(LPCITEMIDLIST pidl, char* out, size_t room) {
  const auto* bytes = reinterpret_cast<const BYTE*>(pidl);
  USHORT cb = 0;
  std::memcpy(&cb, bytes, sizeof cb);
  const size_t header = sizeof(USHORT) + sizeof(kItemMarker);
  // Rejects a block whose count covers no more than the header, or that lacks the marker. An item
  // made for an empty folder has cb 7, passes here, and is then refused for its zero length.
  if (cb <= header || std::memcmp(bytes + sizeof(USHORT), kItemMarker, sizeof kItemMarker) != 0) return false;
  const char* folder = reinterpret_cast<const char*>(bytes + header);
  // Bounded by the item's own count, so a text with no terminator inside the item is not read past
  // it.
  const size_t length = strnlen(folder, cb - header);
  if (length == 0 || length + 1 > room) return false;
  std::memcpy(out, folder, length);
  out[length] = '\0';
  return true;
}

}  // namespace

extern "C" {

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA lpofn) { return run_file_dialog(lpofn, false); }

BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA lpofn) { return run_file_dialog(lpofn, true); }

BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW lpofn) { return run_file_dialog(lpofn, false); }

BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW lpofn) { return run_file_dialog(lpofn, true); }

// Reports the calling thread's last result from the four file-dialog functions.
DWORD WINAPI CommDlgExtendedError(void) { return t_dialog_error; }

const IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

HRESULT WINAPI SHGetMalloc(IMalloc** allocator) {
  if (!allocator) return E_INVALIDARG;
  if (win32::injected_failure("SHGetMalloc")) {
    *allocator = nullptr;
    return E_FAIL;
  }
  *allocator = &task_allocator();
  return S_OK;
}

LPITEMIDLIST WINAPI SHBrowseForFolderA(LPBROWSEINFOA lpbi) { return browse_for_folder(lpbi); }
LPITEMIDLIST WINAPI SHBrowseForFolderW(LPBROWSEINFOW lpbi) { return browse_for_folder(lpbi); }

BOOL WINAPI SHGetPathFromIDListW(LPCITEMIDLIST pidl, LPWSTR path) {
  if (!pidl || !path) return FALSE;
  // Four bytes per character bounds the UTF-8 form of a MAX_PATH path. The result must still fit
  // MAX_PATH UTF-16 units with its terminator.
  char narrow[MAX_PATH * 4];
  path[0] = 0;
  if (win32::injected_failure("SHGetPathFromIDListW")) return FALSE;
  if (!folder_of_item(pidl, narrow, sizeof narrow)) return FALSE;
  const std::u16string wide = win32::utf8_to_utf16(narrow);
  if (wide.empty() || wide.size() >= MAX_PATH) return FALSE;
  std::copy(wide.begin(), wide.end(), path);
  path[wide.size()] = 0;
  return TRUE;
}

// The path of any length the caller has room for (with its terminator).
BOOL WINAPI SHGetPathFromIDListEx(LPCITEMIDLIST pidl, LPWSTR path, DWORD size, GPFIDL_FLAGS) {
  if (!pidl || !path || size == 0) return FALSE;
  path[0] = 0;
  if (win32::injected_failure("SHGetPathFromIDListEx")) return FALSE;
  // Each UTF-16 unit comes from at most three UTF-8 bytes, so any folder that fits `size` units
  // fits this buffer.
  std::vector<char> narrow(size_t(size) * 3 + 1);
  if (!folder_of_item(pidl, narrow.data(), narrow.size())) return FALSE;
  const std::u16string wide = win32::utf8_to_utf16(narrow.data());
  // An empty result or one without room for the terminator fails. The path stays empty because it
  // was cleared first.
  if (wide.empty() || wide.size() >= size) return FALSE;
  std::copy(wide.begin(), wide.end(), path);
  path[wide.size()] = 0;
  return TRUE;
}

BOOL WINAPI SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR path) {
  if (!pidl || !path) return FALSE;
  path[0] = '\0';
  if (win32::injected_failure("SHGetPathFromIDListA")) return FALSE;
  char folder[MAX_PATH * 4];
  if (!folder_of_item(pidl, folder, sizeof folder)) return FALSE;
  const size_t length = std::strlen(folder);
  // The narrow form is the UTF-8 text itself, and it must be shorter than MAX_PATH bytes.
  if (length >= MAX_PATH) return FALSE;
  std::memcpy(path, folder, length + 1);
  return TRUE;
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  if (win32::injected_failure("MessageBoxA")) return 0;
  win32::MessageBoxRequest request;
  // A null caption shows as "Error", and null text as empty.
  request.title = lpCaption != nullptr ? win32::ansi_to_utf8(lpCaption) : "Error";
  request.text = lpText != nullptr ? win32::ansi_to_utf8(lpText) : "";
  request.style = uType;
  request.has_owner = hWnd != nullptr;
  win32::MessageBoxResponder responder;
  {
    auto& d = dialogs();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (d.recording) d.box_requests.push_back(request);
    responder = d.box_responder;
  }
  // The test responder answers first, then a box on the display of the owner or the thread's
  // windows, then the terminal.
  if (responder) return responder(request);
  std::vector<std::pair<int, std::string>> buttons;
  for (int id : buttons_of(uType)) buttons.emplace_back(id, button_text(id));
  int answer = 0;
  if (win32::dialogs::display_box(hWnd, request.title, request.text, buttons,
                                  win32::message_box_default_answer(uType), dismissed_answer(uType), &answer)) {
    return answer;
  }
  return terminal_box(request);
}

}  // extern "C"

namespace win32 {

int message_box_default_answer(uint32_t style) {
  const std::vector<int> buttons = buttons_of(style);
  // MB_DEFBUTTON2 (0x100) gives index 1, IDNO in a Yes/No box. MB_DEFBUTTON3 names a third button
  // that Yes/No lacks, so it falls back to the first, IDYES.
  const size_t index = (style & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

}  // namespace win32

namespace win32::seams {

void set_file_dialog_responder(FileDialogResponder responder) {
  auto& d = ::dialogs();
  std::lock_guard<std::mutex> lock(d.mutex);
  d.file_responder = std::move(responder);
}

void set_folder_browser_responder(FolderBrowserResponder responder) {
  auto& d = ::dialogs();
  std::lock_guard<std::mutex> lock(d.mutex);
  d.folder_responder = std::move(responder);
}

void set_folder_browser_tree(bool present) {
  auto& d = ::dialogs();
  std::lock_guard<std::mutex> lock(d.mutex);
  d.folder_tree = present;
}

// Returns a copy, so the caller can read it while other threads keep recording.
std::vector<FolderBrowserRequest> folder_browser_requests() {
  auto& d = ::dialogs();
  std::lock_guard<std::mutex> lock(d.mutex);
  return d.folder_requests;
}

void set_message_box_responder(MessageBoxResponder responder) {
  auto& d = ::dialogs();
  std::lock_guard<std::mutex> lock(d.mutex);
  d.box_responder = std::move(responder);
}

std::vector<FileDialogRequest> file_dialog_requests() {
  auto& d = ::dialogs();
  std::lock_guard<std::mutex> lock(d.mutex);
  return d.file_requests;
}

std::vector<MessageBoxRequest> message_box_requests() {
  auto& d = ::dialogs();
  std::lock_guard<std::mutex> lock(d.mutex);
  return d.box_requests;
}

// Turning recording off also drops what was kept, so the next test that turns it on starts empty.
void record_dialog_requests(bool on) {
  auto& d = ::dialogs();
  std::lock_guard<std::mutex> lock(d.mutex);
  d.recording = on;
  if (!on) {
    d.file_requests.clear();
    d.box_requests.clear();
    d.folder_requests.clear();
  }
}

// Empties the lists but leaves recording as it was.
void clear_dialog_requests() {
  auto& d = ::dialogs();
  std::lock_guard<std::mutex> lock(d.mutex);
  d.file_requests.clear();
  d.box_requests.clear();
  d.folder_requests.clear();
}

}  // namespace win32::seams
