// File dialogs and message boxes, answered by the tests' responder, else on
// the terminal when standard input is one, else cancelled.
#include <commdlg.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "stand_in.h"
#include "win32_testing_dialogs.h"

namespace {

struct Dialogs {
  std::mutex mutex;
  win32test::FileDialogResponder file_responder;
  win32test::MessageBoxResponder box_responder;
  std::vector<win32test::FileDialogRequest> file_requests;
  std::vector<win32test::MessageBoxRequest> box_requests;
};

Dialogs& dialogs() {
  static Dialogs* d = new Dialogs;  // lives until exit
  return *d;
}

thread_local DWORD t_dialog_error = 0;

// The buttons of a box style, in order.
std::vector<int> buttons_of(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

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
  const std::vector<int> buttons = buttons_of(style);
  for (int id : buttons) {
    if (id == IDCANCEL) return id;
  }
  if ((style & MB_TYPEMASK) == MB_YESNO) return IDNO;
  return buttons.front();
}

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

int terminal_box(const win32test::MessageBoxRequest& request) {
  const std::vector<int> buttons = buttons_of(request.style);
  const int fallback = win32test::message_box_default_answer(request.style);
  std::string prompt = "\n[" + request.title + "]\n" + request.text + "\n";
  for (size_t i = 0; i < buttons.size(); ++i) {
    prompt += "  " + std::to_string(i + 1) + ") " + button_text(buttons[i]);
    if (buttons[i] == fallback) prompt += " (Enter)";
  }
  prompt += "\n> ";
  std::string answer;
  if (!ask_terminal(prompt, answer)) return dismissed_answer(request.style);
  if (answer.empty()) return fallback;
  for (size_t i = 0; i < buttons.size(); ++i) {
    const std::string text = button_text(buttons[i]);
    if (answer == std::to_string(i + 1) || (answer.size() == 1 && (answer[0] | 0x20) == (text[0] | 0x20))) {
      return buttons[i];
    }
  }
  return dismissed_answer(request.style);
}

win32test::FileDialogAnswer terminal_file_dialog(const win32test::FileDialogRequest& request) {
  win32test::FileDialogAnswer answer;
  std::string prompt = "\n[" + request.title + "] " + (request.save ? "Save as" : "Open") + "\n";
  for (const auto& filter : request.filters) prompt += "  " + filter.first + " (" + filter.second + ")\n";
  if (!request.initial_dir.empty()) prompt += "Folder: " + request.initial_dir + "\n";
  if (!request.file.empty()) prompt += "Proposed: " + request.file + "\n";
  prompt += "File (empty cancels): ";
  std::string typed;
  if (!ask_terminal(prompt, typed) || typed.empty()) return answer;
  answer.kind = win32test::FileDialogAnswer::kChosen;
  if (typed[0] == '/') {
    answer.file = win32::to_windows_path(typed);
  } else if (typed.size() >= 2 && typed[1] == ':') {
    answer.file = typed;
  } else {
    std::string folder = request.initial_dir;
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    answer.file = folder + typed;
  }
  return answer;
}

BOOL run_file_dialog(LPOPENFILENAMEA ofn, bool save) {
  t_dialog_error = 0;
  if (ofn == nullptr) {
    t_dialog_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  if (ofn->lStructSize != sizeof(OPENFILENAMEA) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400A) {
    t_dialog_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (win32::injected_failure(save ? "GetSaveFileNameA" : "GetOpenFileNameA")) {
    t_dialog_error = GetLastError() != 0 ? GetLastError() : CDERR_DIALOGFAILURE;
    return FALSE;
  }
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
    t_dialog_error = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }

  win32test::FileDialogRequest request;
  request.save = save;
  request.title = ofn->lpstrTitle != nullptr ? ofn->lpstrTitle : (save ? "Save As" : "Open");
  for (const char* p = ofn->lpstrFilter; p != nullptr && *p != '\0';) {
    std::string description = p;
    p += description.size() + 1;
    std::string pattern = p;
    p += pattern.size() + 1;
    request.filters.emplace_back(std::move(description), std::move(pattern));
  }
  request.filter_index = ofn->nFilterIndex;
  request.file.assign(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  request.initial_dir = ofn->lpstrInitialDir != nullptr ? ofn->lpstrInitialDir : "";
  request.flags = ofn->Flags;
  request.max_file = ofn->nMaxFile;
  request.has_owner = ofn->hwndOwner != nullptr;

  win32test::FileDialogResponder responder;
  {
    auto& d = dialogs();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.file_requests.push_back(request);
    responder = d.file_responder;
  }
  const win32test::FileDialogAnswer answer = responder ? responder(request) : terminal_file_dialog(request);
  if (answer.kind == win32test::FileDialogAnswer::kCancelled) return FALSE;
  if (answer.kind == win32test::FileDialogAnswer::kFailed) {
    t_dialog_error = answer.error != 0 ? answer.error : CDERR_DIALOGFAILURE;
    return FALSE;
  }
  if (answer.file.size() + 1 > ofn->nMaxFile) {
    // As Windows does, the size needed goes into the first two bytes.
    if (ofn->nMaxFile >= 2) {
      const WORD needed = static_cast<WORD>(answer.file.size() + 1 > 0xFFFF ? 0xFFFF : answer.file.size() + 1);
      std::memcpy(ofn->lpstrFile, &needed, sizeof(needed));
    }
    t_dialog_error = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  std::memcpy(ofn->lpstrFile, answer.file.c_str(), answer.file.size() + 1);
  const size_t slash = answer.file.find_last_of("\\/");
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = answer.file.rfind('.');
  ofn->nFileOffset = static_cast<WORD>(name);
  ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= name ? dot + 1 : answer.file.size());
  if (answer.filter_index != 0) ofn->nFilterIndex = answer.filter_index;
  return TRUE;
}

}  // namespace

extern "C" {

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA lpofn) { return run_file_dialog(lpofn, false); }

BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA lpofn) { return run_file_dialog(lpofn, true); }

DWORD WINAPI CommDlgExtendedError(void) { return t_dialog_error; }

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  if (win32::injected_failure("MessageBoxA")) return 0;
  win32test::MessageBoxRequest request;
  request.title = lpCaption != nullptr ? lpCaption : "Error";
  request.text = lpText != nullptr ? lpText : "";
  request.style = uType;
  request.has_owner = hWnd != nullptr;
  win32test::MessageBoxResponder responder;
  {
    auto& d = dialogs();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.box_requests.push_back(request);
    responder = d.box_responder;
  }
  return responder ? responder(request) : terminal_box(request);
}

// The window system of the stand-in knows no foreground window yet; a later
// definition of its own replaces this one.
__attribute__((weak)) HWND WINAPI GetForegroundWindow(void) { return nullptr; }

}  // extern "C"

namespace win32test {

void set_file_dialog_responder(FileDialogResponder responder) {
  auto& d = dialogs();
  std::lock_guard<std::mutex> lock(d.mutex);
  d.file_responder = std::move(responder);
}

void set_message_box_responder(MessageBoxResponder responder) {
  auto& d = dialogs();
  std::lock_guard<std::mutex> lock(d.mutex);
  d.box_responder = std::move(responder);
}

int message_box_default_answer(uint32_t style) {
  const std::vector<int> buttons = buttons_of(style);
  const size_t index = (style & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

std::vector<FileDialogRequest> file_dialog_requests() {
  auto& d = dialogs();
  std::lock_guard<std::mutex> lock(d.mutex);
  return d.file_requests;
}

std::vector<MessageBoxRequest> message_box_requests() {
  auto& d = dialogs();
  std::lock_guard<std::mutex> lock(d.mutex);
  return d.box_requests;
}

void clear_dialog_requests() {
  auto& d = dialogs();
  std::lock_guard<std::mutex> lock(d.mutex);
  d.file_requests.clear();
  d.box_requests.clear();
}

}  // namespace win32test
