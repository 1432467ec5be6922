/*
 * Windows process, thread, shortcut and special-folder services built on Toolhelp snapshots,
 * CreateProcessW, the shell-link COM object and SHGetSpecialFolderPathW. UTF-8 arguments are
 * converted to UTF-16 first, and a failed conversion's code is returned as it stands.
 * kill_process_by_name repeats find_process until no process of that name remains, and
 * find_process reads each process's program name as the first module of a module snapshot.
 * Failures are logged at level 2 and reported as FncErr codes, except in
 * FileRefFactory_get_csidl_path, which throws.
 */
#include "nuv/sys/win32/fnc_win32.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <stdexcept>

#include "nuv/sys/win32/LocalUseCom.h"
#include "nuv/txt/fnc.h"
#include "nuv/txt/utf16/fnc.h"
#include "nuv/util/log_fmt.h"

namespace nuv::sys {

namespace {

// Whether a program file's name is the wanted one, whole, without regard
// to case.
bool is_same_name(const std::u16string& name, const std::u16string& wanted) {
  // Equal lengths make a hit at offset 0 the whole name, so "HELPER.exe" matches "helper.exe" but
  // "helper.exe.bak" does not.
  int pos = -1;
  return name.size() == wanted.size() && txt::utf16::find_ci(name.c_str(), wanted.c_str(), pos) == 0 && pos == 0;
}

// The name of the process's program file: the first module of its snapshot.
bool program_name(DWORD process_id, std::u16string& name) {
  // A process whose modules cannot be listed yields no name, so find_process skips it.
  HANDLE modules = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, process_id);
  if (modules == INVALID_HANDLE_VALUE) return false;
  MODULEENTRY32W module;
  module.dwSize = sizeof module;
  const bool found = Module32FirstW(modules, &module) != FALSE;
  // The first module entry is the program file, so szModule is its bare file name without a
  // folder.
  if (found) name = module.szModule;
  CloseHandle(modules);
  return found;
}

// Releases whichever interfaces were obtained, on every return path of create_shortcut, while COM
// is still initialised by the LocalUseCom declared before it.
class ComPtrs {
 public:
  ~ComPtrs() {
    if (file) file->Release();
    if (link) link->Release();
  }
  IShellLinkW* link = nullptr;
  IPersistFile* file = nullptr;
};

// Returns `code` so that a failing step can log and return in one statement; the HRESULT is logged
// as a signed int.
int log_hresult(const char* text, HRESULT result, int code) {
  util::log_fmt(2, NUV_LOG_SRC, __LINE__, text, static_cast<int>(result));
  return code;
}

}  // namespace

int execute_process(const std::string& path, const std::string& working_dir, int creation_flags,
                    bool inherit_handles, bool wait_idle) {
  std::u16string wide_path, wide_dir;
  int result = txt::conv_utf8_to_utf16(wide_path, path.c_str());
  if (result != 0) return result;
  if (!working_dir.empty()) {
    result = txt::conv_utf8_to_utf16(wide_dir, working_dir.c_str());
    if (result != 0) return result;
  }
  util::log_fmt(4, NUV_LOG_SRC, __LINE__, "execute_process(): Lauching \"%1%\"", path.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // With no command line, Windows uses the application path as the command line, so the program
  // gets no further arguments.
  if (!CreateProcessW(wide_path.c_str(), nullptr, nullptr, nullptr, inherit_handles ? TRUE : FALSE,
                      static_cast<DWORD>(creation_flags), nullptr, working_dir.empty() ? nullptr : wide_dir.c_str(),
                      &startup, &info)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "execute_process(): Cannot create process. Returned Windows error code 0x%1rm8w0X%.",
                  static_cast<unsigned>(GetLastError()));
    return FncErr_EXECUTE;
  }
  // A failed or timed-out wait is only logged; the launch still counts as a success.
  if (wait_idle && WaitForInputIdle(info.hProcess, INFINITE) != 0)
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "execute_process(): wait failed.");
  // The new process and its thread keep running; only this side's handles are closed.
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  return 0;
}

bool find_process(int& process_id, const std::string& name) {
  process_id = 0;
  std::u16string wanted;
  if (txt::conv_utf8_to_utf16(wanted, name.c_str()) != 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "find_process(): illformed UTF-8 path.");
    return false;
  }
  // An empty name would otherwise match whatever a lax comparison lets
  // through: it names no process.
  if (wanted.empty()) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "find_process(): empty process name.");
    return false;
  }
  HANDLE processes = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (processes == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry;
  entry.dwSize = sizeof entry;
  bool matched = false;
  // The loop ends at the first match, so `process_id` names the first process in snapshot order.
  for (BOOL more = Process32FirstW(processes, &entry); more && !matched; more = Process32NextW(processes, &entry)) {
    // Processes that cannot be opened for querying are skipped, even when their name would match.
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, entry.th32ProcessID);
    if (!process) continue;
    std::u16string program;
    if (program_name(entry.th32ProcessID, program) && is_same_name(program, wanted)) {
      process_id = static_cast<int>(entry.th32ProcessID);
      matched = true;
    }
    CloseHandle(process);
  }
  CloseHandle(processes);
  return matched;
}

int kill_process_by_name(const char* name) {
  int process_id = 0;
  // Each pass searches again after a kill, so every process of that name is ended; a null name
  // becomes the empty name, which find_process refuses, so the result is 0 and nothing is killed.
  while (find_process(process_id, name ? name : "")) {
    util::log_fmt(4, NUV_LOG_SRC, __LINE__,
                  "kill_process_by_name(): Remaining process \"%1%\" has been detected and must be killed.", name ? name : "");
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(process_id));
    if (!process) {
      util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                    "kill_process_by_name(): Cannot open the process. Returned Windows error code 0x%1rm8w0X%.",
                    static_cast<unsigned>(GetLastError()));
      return FncErr_KILL;
    }
    const BOOL ended = TerminateProcess(process, 0);
    // The error is read before CloseHandle, which can overwrite the thread's last error.
    const DWORD error = GetLastError();
    CloseHandle(process);
    if (!ended) {
      util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                    "kill_process_by_name(): Cannot kill the process. Returned Windows error code 0x%1rm8w0X%.",
                    static_cast<unsigned>(error));
      return FncErr_KILL;
    }
  }
  return 0;
}

int for_each_process_thread(int process_id, bool include_current, ProcessThreadCallback callback, int user_value,
                            int desired_access) {
  HANDLE threads = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  // A failed snapshot also returns 0, with no callback made.
  if (threads == INVALID_HANDLE_VALUE) return 0;
  const DWORD current = GetCurrentThreadId();
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  // dwSize is set again before each Thread32Next because each call may lower it to the size it
  // filled.
  for (BOOL more = Thread32First(threads, &entry); more; entry.dwSize = sizeof entry, more = Thread32Next(threads, &entry)) {
    // A short entry has no owner field to go by.
    if (entry.dwSize <= 15 || entry.th32OwnerProcessID != static_cast<DWORD>(process_id)) continue;
    if (entry.th32ThreadID == current && !include_current) continue;
    // The handle is opened inheritable, and it is closed once the callback returns, so the
    // callback must not keep it.
    HANDLE thread = OpenThread(static_cast<DWORD>(desired_access), TRUE, entry.th32ThreadID);
    if (!thread) continue;
    if (callback) callback(user_value, thread, static_cast<int>(entry.th32ThreadID));
    CloseHandle(thread);
  }
  CloseHandle(threads);
  return 0;
}

int create_shortcut(const std::string& path, const std::string& target, const std::string& working_dir,
                    const std::string& arguments) {
  win32::LocalUseCom com(COINIT_APARTMENTTHREADED, false);
  if (!com.is_initialised()) return FncErr_SHORTCUT_COM;
  // All four strings are converted, even empty ones, so any ill-formed UTF-8 fails before COM
  // objects are made.
  std::u16string texts[4];
  const std::string* sources[4] = {&path, &target, &working_dir, &arguments};
  for (int i = 0; i < 4; ++i) {
    const int result = txt::conv_utf8_to_utf16(texts[i], sources[i]->c_str());
    if (result != 0) return result;
  }
  ComPtrs com_ptrs;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&com_ptrs.link));
  if (FAILED(hr))
    return log_hresult("create_shortcut(): CoCreateInstance() failed. Returned code %1%.", hr, FncErr_SHORTCUT_CREATE);
  hr = com_ptrs.link->SetPath(texts[1].c_str());
  // Only S_OK counts as success here and below; any other success code is treated as a failure.
  if (hr != S_OK) return log_hresult("create_shortcut(): SetPath() failed. Returned code %1%.", hr, FncErr_SHORTCUT_SET);
  if (!working_dir.empty()) {
    hr = com_ptrs.link->SetWorkingDirectory(texts[2].c_str());
    if (hr != S_OK)
      return log_hresult("create_shortcut(): SetWorkingDirectory() failed. Returned code %1%.", hr,
                         FncErr_SHORTCUT_SET);
  }
  if (!arguments.empty()) {
    hr = com_ptrs.link->SetArguments(texts[3].c_str());
    if (hr != S_OK)
      return log_hresult("create_shortcut(): SetArguments() failed. Returned code %1%.", hr, FncErr_SHORTCUT_SET);
  }
  hr = com_ptrs.link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&com_ptrs.file));
  if (hr != S_OK)
    return log_hresult("create_shortcut(): QueryInterface() failed. Returned code %1%.", hr, FncErr_SHORTCUT_SAVE);
  // Saves to `path`, converted from UTF-8, and makes that file the link object's current file.
  hr = com_ptrs.file->Save(texts[0].c_str(), TRUE);
  if (hr != S_OK) return log_hresult("create_shortcut(): Save() failed. Returned code %1%.", hr, FncErr_SHORTCUT_SAVE);
  return 0;
}

std::string FileRefFactory_get_csidl_path(int csidl) {
  WCHAR buffer[MAX_PATH];
  // The buffer has MAX_PATH characters, as the call requires; FALSE means a missing folder is not
  // created.
  if (SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE) != TRUE) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "FileRefFactory_get_csidl_path(): Cannot retrieve specific directory (CSIDL 0x%1rm8w0X%). Returned "
                  "Windows error code 0x%2rm8w0X%.",
                  static_cast<unsigned>(csidl), static_cast<unsigned>(GetLastError()));
    throw std::runtime_error("nuv::sys::FileRefFactory_get_csidl_path(): Cannot retrieve special folder path.");
  }
  std::string path;
  if (txt::conv_utf16_to_utf8(path, buffer) != 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "FileRefFactory_get_csidl_path(): Cannot convert path to UTF-8.");
    throw std::runtime_error("nuv::sys::FileRefFactory_get_csidl_path(): Cannot convert path to UTF-8.");
  }
  return path;
}

}  // namespace nuv::sys
