// Processes: spawning with an argument vector, opening, ending, exit codes.
//
// Every process handle holds a pidfd, so that signals never reach a process
// that took over a recycled identifier. One watcher thread waits on all
// pidfds: it marks process objects as ended and collects ended children,
// also those whose handles are already closed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "file_internal.h"

extern char** environ;

namespace win32 {
namespace {

int pidfd_open(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
int pidfd_send_signal(int pidfd, int sig) { return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0)); }

// A process object. Access rights belong to a handle, so OpenProcess of a
// child started here makes a view of the child's object: it shares the
// child's end and exit code under rights of its own.
class Process final : public Waitable {
 public:
  Process(pid_t pid, int pidfd, bool child, DWORD access) : pid(pid), pidfd(pidfd), child(child), access(access) {}
  Process(Process* origin, DWORD access)
      : pid(origin->pid), pidfd(origin->pidfd), child(false), access(access), _origin(origin) {
    origin->add_ref();
    std::lock_guard<std::mutex> lock(origin->_mutex);
    _ended = origin->_ended;
    _exit_code = origin->_exit_code;
    origin->_views.push_back(this);
  }
  ~Process() override;

  bool try_acquire_locked() override { return _ended; }
  bool is_signaled_locked() const override { return _ended; }

  // From the watcher: the process has ended with this wait status.
  void mark_ended(int status) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_ended) return;
    DWORD code = 0;
    if (!child) {
      code = 0;
    } else if (_terminate_code_set) {
      code = _terminate_code;
    } else if (WIFEXITED(status)) {
      code = static_cast<DWORD>(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
      code = 128u + static_cast<DWORD>(WTERMSIG(status));
    }
    finish_locked(code);
    for (Process* view : _views) {
      std::lock_guard<std::mutex> view_lock(view->_mutex);
      view->finish_locked(code);
    }
  }

  bool ended() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _ended;
  }
  DWORD exit_code() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _ended ? _exit_code : static_cast<DWORD>(STILL_ACTIVE);
  }
  void set_terminate_code(DWORD code) {
    Process& target = _origin ? *_origin : *this;
    std::lock_guard<std::mutex> lock(target._mutex);
    target._terminate_code = code;
    target._terminate_code_set = true;
  }

  const pid_t pid;
  const int pidfd;  // owned by the watcher's table
  const bool child;
  const DWORD access;

 private:
  void finish_locked(DWORD code) {
    _ended = true;
    _exit_code = code;
    wake_waiters_locked();
  }

  Process* const _origin = nullptr;
  std::vector<Process*> _views;  // under _mutex
  bool _ended = false;
  DWORD _exit_code = 0;
  DWORD _terminate_code = 0;
  bool _terminate_code_set = false;
};

// A thread of a process, as OpenThread and CreateProcessW answer it.
struct ThreadStub final : KernelObject {
  explicit ThreadStub(DWORD id) : id(id) {}
  const DWORD id;
};

class Watcher {
 public:
  struct Entry {
    pid_t pid;
    bool child;
    bool done;  // ended and, for a child, collected
    Process* process;
  };

  static Watcher& get() {
    static Watcher* w = new Watcher;  // lives until exit with its thread
    return *w;
  }

  void add(Process* process) {
    std::lock_guard<std::mutex> lock(_mutex);
    _entries[process->pidfd] = Entry{process->pid, process->child, false, process};
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = process->pidfd;
    epoll_ctl(_epoll, EPOLL_CTL_ADD, process->pidfd, &event);
  }

  // The process object goes; a child that runs on is still collected later.
  void remove(Process* process) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _entries.find(process->pidfd);
    if (it == _entries.end()) return;
    it->second.process = nullptr;
    if (!it->second.child || it->second.done) forget_locked(it);
  }

  // The handle of a running child's object (its address), or null.
  HANDLE find_child(pid_t pid) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto& [fd, entry] : _entries)
      if (entry.child && entry.pid == pid && entry.process) return static_cast<KernelObject*>(entry.process);
    return nullptr;
  }

 private:
  Watcher() : _epoll(epoll_create1(EPOLL_CLOEXEC)) { std::thread([this] { run(); }).detach(); }

  void forget_locked(std::map<int, Entry>::iterator it) {
    epoll_ctl(_epoll, EPOLL_CTL_DEL, it->first, nullptr);
    ::close(it->first);
    _entries.erase(it);
  }

  void run() {
    epoll_event events[16];
    for (;;) {
      int n = epoll_wait(_epoll, events, 16, -1);
      if (n < 0 && errno != EINTR) return;
      std::lock_guard<std::mutex> lock(_mutex);
      for (int i = 0; i < n; ++i) {
        auto it = _entries.find(events[i].data.fd);
        if (it == _entries.end() || it->second.done) continue;
        int status = 0;
        if (it->second.child) {
          pid_t got = waitpid(it->second.pid, &status, WNOHANG);
          if (got == 0) continue;  // not collectable yet
        }
        it->second.done = true;
        epoll_ctl(_epoll, EPOLL_CTL_DEL, it->first, nullptr);
        if (it->second.process) {
          it->second.process->mark_ended(status);
        } else {
          forget_locked(it);
        }
      }
    }
  }

  std::mutex _mutex;
  std::map<int, Entry> _entries;  // by pidfd
  const int _epoll;
};

Process::~Process() {
  if (!_origin) {
    Watcher::get().remove(this);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(_origin->_mutex);
    std::erase(_origin->_views, this);
  }
  _origin->drop_ref();
}

bool is_blank(char16_t c) { return c == u' ' || c == u'\t'; }

// Splits a command line by the rules of the Windows C runtime: the program
// name up to a blank or between quotes as it stands; then arguments where
// 2n backslashes before a quote give n and the quote toggles quoting, 2n+1
// give n and a literal quote, and "" inside quotes is a literal quote.
std::vector<std::string> split_command_line(std::u16string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  std::u16string arg;
  if (i < line.size() && line[i] == u'"') {
    ++i;
    while (i < line.size() && line[i] != u'"') arg += line[i++];
    if (i < line.size()) ++i;
  } else {
    while (i < line.size() && !is_blank(line[i])) arg += line[i++];
  }
  args.push_back(utf16_to_utf8(arg));
  for (;;) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i >= line.size()) break;
    arg.clear();
    bool quoted = false;
    while (i < line.size() && (quoted || !is_blank(line[i]))) {
      size_t slashes = 0;
      while (i < line.size() && line[i] == u'\\') {
        ++slashes;
        ++i;
      }
      if (i < line.size() && line[i] == u'"') {
        arg.append(slashes / 2, u'\\');
        if (slashes % 2) {
          arg += u'"';
          ++i;
        } else if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
          arg += u'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg.append(slashes, u'\\');
        if (i < line.size() && (quoted || !is_blank(line[i]))) arg += line[i++];
      }
    }
    args.push_back(utf16_to_utf8(arg));
  }
  return args;
}

// The host path of a program named without a folder: the current folder,
// then the folders of PATH.
std::string find_program(const std::string& name) {
  if (name.find_first_of("/\\") != std::string::npos || (name.size() > 1 && name[1] == ':'))
    return host_path_of_utf8(name);
  if (access(name.c_str(), X_OK) == 0) return name;
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start) + "/" + name;
    struct stat st;
    if (end > start && stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return name;
}

std::vector<std::string> environment_of(const void* block, bool unicode) {
  std::vector<std::string> out;
  if (unicode) {
    auto* p = static_cast<const char16_t*>(block);
    while (*p) {
      std::u16string_view entry(p);
      out.push_back(utf16_to_utf8(entry));
      p += entry.size() + 1;
    }
  } else {
    auto* p = static_cast<const char*>(block);
    while (*p) {
      std::string_view entry(p);
      out.emplace_back(entry);
      p += entry.size() + 1;
    }
  }
  return out;
}

DWORD spawn_error(int err) {
  switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    default: return error_from_errno(err);
  }
}

BOOL create_process(LPCWSTR application, LPWSTR command_line, DWORD flags, LPVOID environment, LPCWSTR directory,
                    LPPROCESS_INFORMATION info) {
  if ((!application && !command_line) || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (flags & CREATE_SUSPENDED) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  std::vector<std::string> args;
  if (command_line) args = split_command_line(wide_view(command_line));
  std::string program = application ? host_path_of(application) : find_program(args.empty() ? "" : args[0]);
  if (args.empty()) args.push_back(application ? utf16_to_utf8(wide_view(application)) : program);
  struct stat st;
  if (stat(program.c_str(), &st) != 0) {
    SetLastError(spawn_error(errno));
    return FALSE;
  }
  if (S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (directory && directory[0]) {
    std::string folder = host_path_of(directory);
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      posix_spawn_file_actions_destroy(&actions);
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  short spawn_flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (flags & CREATE_NEW_PROCESS_GROUP) {
    spawn_flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  posix_spawnattr_setflags(&attributes, spawn_flags);

  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings;
  std::vector<char*> envp;
  if (environment) {
    env_strings = environment_of(environment, (flags & CREATE_UNICODE_ENVIRONMENT) != 0);
    for (auto& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  pid_t pid = 0;
  int err = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environment ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (err != 0) {
    SetLastError(spawn_error(err));
    return FALSE;
  }
  int pidfd = pidfd_open(pid);  // the child cannot be collected before we do
  auto* process = new Process(pid, pidfd, true, PROCESS_ALL_ACCESS);
  if (pidfd >= 0) Watcher::get().add(process);
  info->hProcess = register_handle(process);
  info->hThread = register_handle(new ThreadStub(static_cast<DWORD>(pid)));
  info->dwProcessId = static_cast<DWORD>(pid);
  info->dwThreadId = static_cast<DWORD>(pid);
  return TRUE;
}

}  // namespace
}  // namespace win32

using namespace win32;

extern "C" {

BOOL WINAPI CreateProcessW(LPCWSTR application, LPWSTR command_line, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                           BOOL, DWORD flags, LPVOID environment, LPCWSTR directory, LPSTARTUPINFOW,
                           LPPROCESS_INFORMATION info) {
  if (injected_failure("CreateProcessW")) return FALSE;
  return create_process(application, command_line, flags, environment, directory, info);
}

HANDLE WINAPI OpenProcess(DWORD access, BOOL, DWORD id) {
  if (injected_failure("OpenProcess")) return nullptr;
  if (id == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const pid_t pid = static_cast<pid_t>(id);
  if (HANDLE handle = Watcher::get().find_child(pid)) {
    // Our own child: a view of its object, so that its exit code is known.
    // The handle table confirms that the object is still open.
    HandleRef<Process> child(handle);
    if (child && child->pid == pid) return register_handle(new Process(child.get(), access));
  }
  if ((access & PROCESS_TERMINATE) && kill(pid, 0) != 0 && errno == EPERM) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  int pidfd = pidfd_open(pid);
  if (pidfd < 0) {
    SetLastError(errno == ESRCH ? ERROR_INVALID_PARAMETER : error_from_errno(errno));
    return nullptr;
  }
  auto* process = new Process(pid, pidfd, false, access);
  Watcher::get().add(process);
  return register_handle(process);
}

BOOL WINAPI TerminateProcess(HANDLE handle, UINT code) {
  if (injected_failure("TerminateProcess")) return FALSE;
  if (handle == GetCurrentProcess()) _exit(static_cast<int>(code));
  HandleRef<Process> process(handle);
  if (!process) return FALSE;
  if (!(process->access & PROCESS_TERMINATE) || process->ended() || process->pidfd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  process->set_terminate_code(code);
  if (pidfd_send_signal(process->pidfd, SIGKILL) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);  // it has ended already, or is not ours to end
    return FALSE;
  }
  // Give it time to go, so that a new snapshot no longer lists it.
  pollfd wait{process->pidfd, POLLIN, 0};
  poll(&wait, 1, 5000);
  return TRUE;
}

BOOL WINAPI GetExitCodeProcess(HANDLE handle, LPDWORD code) {
  if (injected_failure("GetExitCodeProcess")) return FALSE;
  if (!code) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (handle == GetCurrentProcess()) {
    *code = STILL_ACTIVE;
    return TRUE;
  }
  HandleRef<Process> process(handle);
  if (!process) return FALSE;
  if (!(process->access & (PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  *code = process->exit_code();
  return TRUE;
}

DWORD WINAPI GetProcessId(HANDLE handle) {
  if (handle == GetCurrentProcess()) return GetCurrentProcessId();
  HandleRef<Process> process(handle);
  if (!process) return 0;
  return static_cast<DWORD>(process->pid);
}

DWORD WINAPI WaitForInputIdle(HANDLE handle, DWORD) {
  if (handle == GetCurrentProcess()) return 0;
  HandleRef<Process> process(handle);
  return process ? 0 : WAIT_FAILED;
}

HANDLE WINAPI OpenThread(DWORD, BOOL, DWORD id) {
  if (injected_failure("OpenThread")) return nullptr;
  struct stat st;
  if (id == 0 || stat(("/proc/" + std::to_string(id)).c_str(), &st) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return register_handle(new ThreadStub(id));
}

}  // extern "C"
