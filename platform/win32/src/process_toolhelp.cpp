// Tool-help snapshots of processes, modules and threads, read from /proc.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "kernel_object.h"
#include "stand_in.h"
#include "tlhelp32.h"

namespace win32 {
namespace {

// The lists are filled once, when the snapshot is created, and are only read afterwards. Each list
// has its own cursor, so walks over processes, modules and threads do not disturb one another.
struct Snapshot final : KernelObject {
  std::vector<PROCESSENTRY32W> processes;
  std::vector<MODULEENTRY32W> modules;
  std::vector<THREADENTRY32> threads;
  size_t next_process = 0, next_module = 0, next_thread = 0;
};

// Keeps only names that parse whole as positive decimals, which skips entries such as "self" and
// ".". The result is sorted, so snapshots list entries by ascending id. A folder that cannot be
// opened, such as the task folder of a process that just ended, gives an empty list.
std::vector<long> numeric_entries(const std::string& folder) {
  std::vector<long> out;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return out;
  while (dirent* entry = readdir(dir)) {
    char* end = nullptr;
    long value = std::strtol(entry->d_name, &end, 10);
    if (end != entry->d_name && *end == '\0' && value > 0) out.push_back(value);
  }
  closedir(dir);
  std::sort(out.begin(), out.end());
  return out;
}

// The whole of a /proc file, or what could be read of it. A process may end
// between the listing and the read, and reads of its files then fail with
// ESRCH: the caller sees a short or empty text, never an exception (the
// stream library throws on such a failed read). False, with errno kept, when
// the file cannot be opened.
bool read_proc_file(const std::string& path, std::string& text) {
  text.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    // Interrupted reads are retried. Any other error ends the loop with the text read so far and
    // still returns true.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

// Discards whether the open succeeded, so any failure shows up as empty text.
std::string read_proc_file(const std::string& path) {
  std::string text;
  read_proc_file(path, text);
  return text;
}

std::string read_link(const std::string& path) {
  std::vector<char> buffer(PATH_MAX);
  // One byte of room is kept back, and readlink does not terminate its output; the length n bounds
  // the copy instead. A failed read gives an empty string.
  ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  std::string target(buffer.data(), static_cast<size_t>(n));
  const std::string deleted = " (deleted)";
  // A link to a removed file still gives its path: "/usr/bin/app (deleted)" becomes
  // "/usr/bin/app". The length test keeps a target that is nothing but the suffix unchanged.
  if (target.size() > deleted.size() && target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
    target.resize(target.size() - deleted.size());
  return target;
}

std::string base_name(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct ProcStat {
  bool ok = false;
  std::string comm;
  char state = '?';
  long parent = 0;
  long threads = 0;
};

ProcStat read_stat(long pid) {
  ProcStat out;
  const std::string text = read_proc_file("/proc/" + std::to_string(pid) + "/stat");
  // comm lies between the first '(' and the last ')', because the name itself may hold spaces and
  // parentheses.
  size_t open = text.find('('), close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return out;
  out.comm = text.substr(open + 1, close - open - 1);
  std::istringstream rest(text.substr(close + 1));
  // state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt
  // utime stime cutime cstime priority nice num_threads
  std::string field;
  rest >> out.state >> out.parent;
  // After state and ppid, skips the 15 fields from pgrp to nice to reach num_threads.
  for (int i = 0; i < 15 && rest >> field; ++i) {
  }
  rest >> out.threads;
  // ok is false whenever any extraction failed, including text cut short because the process ended
  // mid-read.
  out.ok = static_cast<bool>(rest);
  return out;
}

// The program file's name of a process, as Windows lists it.
std::string program_name(long pid, const ProcStat& st) {
  // Uses the exe link when it can be read. Otherwise it uses the first NUL-separated argument of
  // cmdline. When that is empty too, it falls back to comm.
  std::string exe = read_link("/proc/" + std::to_string(pid) + "/exe");
  if (!exe.empty()) return base_name(exe);
  const std::string line = read_proc_file("/proc/" + std::to_string(pid) + "/cmdline");
  const std::string first = line.substr(0, line.find('\0'));
  return first.empty() ? st.comm : base_name(first);
}

template <size_t N>
void copy_name(WCHAR (&out)[N], const std::string& text) {
  std::u16string wide = utf8_to_utf16(text);
  // Names longer than the array are cut to N-1 UTF-16 units. The array is always terminated.
  size_t n = std::min(wide.size(), N - 1);
  std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(n), out);
  out[n] = 0;
}

void add_processes(Snapshot& snapshot) {
  for (long pid : numeric_entries("/proc")) {
    ProcStat st = read_stat(pid);
    // Ended processes waiting to be collected are gone for Windows.
    if (!st.ok || st.state == 'Z' || st.state == 'X') continue;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    entry.th32ProcessID = static_cast<DWORD>(pid);
    entry.cntThreads = static_cast<DWORD>(st.threads);
    entry.th32ParentProcessID = static_cast<DWORD>(st.parent);
    entry.pcPriClassBase = 8;
    copy_name(entry.szExeFile, program_name(pid, st));
    snapshot.processes.push_back(entry);
  }
}

void add_threads(Snapshot& snapshot) {
  for (long pid : numeric_entries("/proc")) {
    // Lists every process's threads, whatever process id the snapshot was asked for. A process
    // that ended between the two listings adds none.
    for (long tid : numeric_entries("/proc/" + std::to_string(pid) + "/task")) {
      THREADENTRY32 entry{};
      entry.dwSize = sizeof entry;
      entry.th32ThreadID = static_cast<DWORD>(tid);
      entry.th32OwnerProcessID = static_cast<DWORD>(pid);
      entry.tpBasePri = 8;
      snapshot.threads.push_back(entry);
    }
  }
}

// The program file first, then every other mapped file of the process.
bool add_modules(Snapshot& snapshot, long pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  std::string text;
  // ENOENT means no such process and becomes ERROR_INVALID_PARAMETER. Every other open failure is
  // reported as access denied.
  if (!read_proc_file(base + "/maps", text)) {
    SetLastError(errno == ENOENT ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
    return false;
  }
  std::istringstream maps(text);
  struct Range {
    std::string path;
    uintptr_t low, high;
  };
  std::vector<Range> ranges;
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream in(line);
    std::string span, perms, offset, device, inode, path;
    in >> span >> perms >> offset >> device >> inode;
    std::getline(in >> std::ws, path);
    // Mappings without an absolute path, such as anonymous memory and bracketed names like [heap],
    // are not modules.
    if (path.empty() || path[0] != '/') continue;
    // A line cut by the process ending mid-read parses as nothing.
    char* end = nullptr;
    const uintptr_t low = std::strtoull(span.c_str(), &end, 16);
    if (end == span.c_str() || *end != '-') continue;
    const char* high_text = end + 1;
    const uintptr_t high = std::strtoull(high_text, &end, 16);
    if (end == high_text || *end != '\0' || high < low) continue;
    // All mappings of one file merge into a single module spanning the lowest start to the highest
    // end, gaps included. For example, 1000-2000 and 3000-5000 of one file give base 1000 and size
    // 4000 (hex).
    auto it = std::find_if(ranges.begin(), ranges.end(), [&](const Range& r) { return r.path == path; });
    if (it == ranges.end()) {
      ranges.push_back(Range{path, low, high});
    } else {
      it->low = std::min(it->low, low);
      it->high = std::max(it->high, high);
    }
  }
  const std::string exe = read_link(base + "/exe");
  // Moves the program file's entry to the front and keeps the rest in first-seen order. An
  // unreadable exe link gives an empty path, which no mapped path equals, so the order is left as
  // it was.
  std::stable_partition(ranges.begin(), ranges.end(), [&](const Range& r) { return r.path == exe; });
  for (const Range& r : ranges) {
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    entry.th32ModuleID = 1;
    entry.th32ProcessID = static_cast<DWORD>(pid);
    entry.GlblcntUsage = entry.ProccntUsage = 0xFFFF;
    entry.modBaseAddr = reinterpret_cast<BYTE*>(r.low);
    entry.modBaseSize = static_cast<DWORD>(r.high - r.low);
    // The module handle is the module's lowest mapped address.
    entry.hModule = reinterpret_cast<HMODULE>(r.low);
    copy_name(entry.szModule, base_name(r.path));
    copy_name(entry.szExePath, to_windows_path(r.path));
    snapshot.modules.push_back(entry);
  }
  return true;
}

// Hands out the next entry of one list of a snapshot (the first when `first`).
template <typename Entry>
BOOL next_entry(HANDLE handle, Entry* out, std::vector<Entry> Snapshot::*list, size_t Snapshot::*index, bool first) {
  HandleRef<Snapshot> held(handle);
  if (!held) return FALSE;
  Snapshot& snapshot = *held.get();
  // Callers must set dwSize to at least the entry's size. The cursor is checked only after that.
  if (!out || out->dwSize < sizeof(Entry)) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  if (first) snapshot.*index = 0;
  auto& entries = snapshot.*list;
  // At the end the cursor stays put, so every further Next call fails until a First call resets
  // it.
  if (snapshot.*index >= entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *out = entries[(snapshot.*index)++];
  return TRUE;
}

}  // namespace
}  // namespace win32

using namespace win32;

extern "C" {

HANDLE WINAPI CreateToolhelp32Snapshot(DWORD flags, DWORD process_id) {
  if (injected_failure("CreateToolhelp32Snapshot")) return INVALID_HANDLE_VALUE;
  // Held here until the handle table takes it, so no way out leaks it.
  struct Drop {
    // The partial snapshot is let go through drop_ref, not delete, on the early return below and
    // on allocation failure.
    void operator()(Snapshot* s) const { s->drop_ref(); }
  };
  std::unique_ptr<Snapshot, Drop> snapshot;
  try {
    snapshot.reset(new Snapshot);
    if (flags & TH32CS_SNAPPROCESS) add_processes(*snapshot);
    if (flags & TH32CS_SNAPTHREAD) add_threads(*snapshot);
    if (flags & (TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32)) {
      // A process id of 0 means the calling process.
      long pid = process_id ? static_cast<long>(process_id) : static_cast<long>(getpid());
      // add_modules has already set the last error.
      if (!add_modules(*snapshot, pid)) return INVALID_HANDLE_VALUE;
    }
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  // release hands the only reference to the handle table.
  return register_handle(snapshot.release());
}

BOOL WINAPI Process32FirstW(HANDLE h, LPPROCESSENTRY32W e) {
  return next_entry(h, e, &Snapshot::processes, &Snapshot::next_process, true);
}
BOOL WINAPI Process32NextW(HANDLE h, LPPROCESSENTRY32W e) {
  return next_entry(h, e, &Snapshot::processes, &Snapshot::next_process, false);
}
BOOL WINAPI Module32FirstW(HANDLE h, LPMODULEENTRY32W e) {
  return next_entry(h, e, &Snapshot::modules, &Snapshot::next_module, true);
}
BOOL WINAPI Module32NextW(HANDLE h, LPMODULEENTRY32W e) {
  return next_entry(h, e, &Snapshot::modules, &Snapshot::next_module, false);
}
BOOL WINAPI Thread32First(HANDLE h, LPTHREADENTRY32 e) {
  return next_entry(h, e, &Snapshot::threads, &Snapshot::next_thread, true);
}
BOOL WINAPI Thread32Next(HANDLE h, LPTHREADENTRY32 e) {
  return next_entry(h, e, &Snapshot::threads, &Snapshot::next_thread, false);
}

}  // extern "C"
