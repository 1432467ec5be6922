// The Engine's operations that need no widget, on the script thread.
#include <windows.h>

#include <cmath>
#include <cstdint>

#include "Engine.h"
#include "PathExpander.h"
#include "V8Wrapper.h"
#include "nuv/sys/FileRef.h"
#include "nuv/sys/FileRefFactory.h"
#include "nuv/sys/PersistentKeyList.h"
#include "nuv/sys/ResourceLoader.h"
#include "nuv/sys/win32/fnc_win32.h"
#include "nuv/task/EventProvider.h"
#include "nuv/task/Port.h"
#include "nuv/txt/fnc.h"
#include "nuv/util/FileOp.h"
#include "nuv/util/log_fmt.h"

namespace nuv::pinst {

void Engine::api_console_log(const std::string& text) {
  util::log_fmt(4, NUV_LOG_SRC, __LINE__, "V8: %1%", text.c_str());
}

void Engine::api_console_error(const std::string& text) {
  util::log_fmt(4, NUV_LOG_SRC, __LINE__, "V8: %1%", text.c_str());
  // The scripts' road for a declined licence, a cancel or a failed install.
  note_exit_code(2);
}

void Engine::api_console_warning(const std::string& text) {
  util::log_fmt(4, NUV_LOG_SRC, __LINE__, "V8: %1%", text.c_str());
}

void Engine::api_sys_sleep(double seconds) {
  double ms = std::ceil(seconds * 1000.0);
  if (!(ms > 0.0)) ms = 0.0;
  if (ms > 4294967294.0) ms = 4294967294.0;
  _last_sleep_ms.store(static_cast<unsigned>(ms));
  if (_stopping.load()) return;
  // A wait rather than a sleep, so that the Engine's end cuts it short.
  _stop_sync.wait(ms / 1000.0);
}

bool Engine::api_sys_win_is_system_64_bit() {
#if INTPTR_MAX == INT64_MAX
  // A 64-bit program runs only on 64-bit Windows (where IsWow64Process
  // answers false, as this program is no 32-bit guest).
  return true;
#else
  typedef BOOL(WINAPI * IsWow64ProcessFunction)(HANDLE, PBOOL);
  HMODULE kernel = GetModuleHandleA("kernel32");
  auto is_wow64 =
      kernel ? reinterpret_cast<IsWow64ProcessFunction>(GetProcAddress(kernel, "IsWow64Process")) : nullptr;
  BOOL wow64 = FALSE;
  if (!is_wow64 || !is_wow64(GetCurrentProcess(), &wow64)) return false;
  return wow64 != FALSE;
#endif
}

std::string Engine::api_sys_win_get_64_bit_program_files_path() {
  WCHAR buffer[MAX_PATH + 1] = {};
  const DWORD length = GetEnvironmentVariableW(u"ProgramW6432", buffer, MAX_PATH + 1);
  std::string path;
  if (length == 0 || length > MAX_PATH || txt::conv_utf16_to_utf8(path, buffer) != 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "ProgramW6432 env var not found!");
    return std::string();
  }
  return path;
}

std::string Engine::api_sys_win_get_32_bit_program_files_path() {
  sys::FileRefSPtr folder = sys::FileRefFactory::from_csidl(0x26);
  return folder ? folder->get_path() : std::string();
}

bool Engine::api_sys_check_dir_path(const std::string& path) {
  if (path.empty()) return false;
  // The folder its name says, as the install will act on it (a ".." above
  // a drive's root stays on that drive).
  sys::FileRefSPtr ref = sys::FileRefFactory::from_utf8_path(util::FileOp::plain_path(path));
  return ref && ref->is_dir();
}

int Engine::api_sys_win_read_reg_key(bool user, const std::string& manufacturer, const std::string& product,
                                     const std::string& path, const std::string& name, std::string& value) {
  // Both hives are read either way: the user's first, the machine's as the
  // fallback.
  (void)user;
  sys::PersistentKeyList list(manufacturer, product, false);
  list.change_dir(path, false);
  const int result = list.read_string(name, value);
  if (result != 0) {
    std::string expanded;
    bool found = false;
    if (PathExpander::expand_platform(expanded, value, found) == 0 && found) value = expanded;
  }
  return result;
}

int Engine::api_sys_win_write_reg_key(bool user, const std::string& manufacturer, const std::string& product,
                                      const std::string& path, const std::string& name, const std::string& value) {
  if (!user) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "api_sys_win_write_reg_key : the machine's hive is never written.");
    return sys::PersistentKeyList::Err_WRITE_VALUE;
  }
  sys::PersistentKeyList list(manufacturer, product, false);
  list.change_dir(path, true);
  return list.write_string(name, value.c_str());
}

int Engine::api_sys_win_create_shortcut(std::string path, std::string target, std::string work_dir,
                                        std::string arguments) {
  // Each text as the install resolves a target: the script's substitutions
  // (the chosen folder, as "!plugin_path!") and a special-folder token only
  // where the script wrote one, never one inside the user's folder name.
  for (std::string* text : {&path, &target, &work_dir, &arguments}) {
    std::string resolved;
    const int result = _install_sequence.resolve_path(resolved, *text);
    if (result != 0) {
      util::log_fmt(2, NUV_LOG_SRC, __LINE__, "api_sys_win_create_shortcut : failed to expand %1%", text->c_str());
      return result;
    }
    *text = resolved;
  }
  std::string folder;
  std::string name;
  util::FileOp::split_dir_and_name(folder, name, path);
  if (!util::FileOp::create_dir_and_enter(folder)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "Cannot create shortcut directory.");
    return -1;
  }
  const int result = sys::create_shortcut(path, target, work_dir, arguments);
  if (result != 0) util::log_fmt(2, NUV_LOG_SRC, __LINE__, "Cannot create shortcut.");
  return result;
}

int Engine::api_sys_directory_selector(const std::string& title, std::string& path) {
  std::string expanded;
  bool found = false;
  const int expansion = PathExpander::expand_platform(expanded, path, found);
  if (expansion != 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "Error expanding %1%", path.c_str());
    return expansion;
  }
  if (found) path = expanded;
  task::Event& request = task::take_event(NUV_TASK_EVENT_NAME);
  request.push(EventType_DIRECTORY_SELECTOR);
  request.push(title);
  request.push(path);
  task::Event reply;
  if (!request_reply(request, reply)) return -1;
  const int result = reply.pop<int>();
  path = reply.pop<std::string>();
  return result;
}

int Engine::api_execute_js(const std::string& url) {
  const auto [kind, rest] = split_url(url);
  std::vector<char> data;
  if (kind == 2) {
    std::vector<unsigned char> bytes;
    if (sys::ResourceLoader::use_instance().load(rest, bytes)) {
      data.assign(bytes.begin(), bytes.end());
    } else {
      util::log_fmt(2, NUV_LOG_SRC, __LINE__, "api_execute_js : can't find %1%", url.c_str());
    }
  } else if (kind == 1) {
    if (load_url(data, url) != 0) data.clear();
  }
  if (!data.empty()) {
    if (V8Wrapper::use_instance().execute(std::string(data.begin(), data.end())) == 0) return 0;
  } else {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "resource '%1%' not found", url.c_str());
  }
  util::log_fmt(2, NUV_LOG_SRC, __LINE__, "api_execute_js : error executing %1%", url.c_str());
  return -1;
}

}  // namespace nuv::pinst
