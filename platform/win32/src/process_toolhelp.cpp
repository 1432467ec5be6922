// Tool-help snapshots of processes, modules and threads, read from /proc.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel_object.h"
#include "stand_in.h"
#include "tlhelp32.h"

namespace win32 {
namespace {

struct Snapshot final : KernelObject {
  std::vector<PROCESSENTRY32W> processes;
  std::vector<MODULEENTRY32W> modules;
  std::vector<THREADENTRY32> threads;
  size_t next_process = 0, next_module = 0, next_thread = 0;
};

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

std::string read_link(const std::string& path) {
  std::vector<char> buffer(PATH_MAX);
  ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  std::string target(buffer.data(), static_cast<size_t>(n));
  const std::string deleted = " (deleted)";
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
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t open = text.find('('), close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return out;
  out.comm = text.substr(open + 1, close - open - 1);
  std::istringstream rest(text.substr(close + 1));
  // state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt
  // utime stime cutime cstime priority nice num_threads
  std::string field;
  rest >> out.state >> out.parent;
  for (int i = 0; i < 15 && rest >> field; ++i) {
  }
  rest >> out.threads;
  out.ok = static_cast<bool>(rest);
  return out;
}

// The program file's name of a process, as Windows lists it.
std::string program_name(long pid, const ProcStat& st) {
  std::string exe = read_link("/proc/" + std::to_string(pid) + "/exe");
  if (!exe.empty()) return base_name(exe);
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
  std::string first;
  std::getline(in, first, '\0');
  return first.empty() ? st.comm : base_name(first);
}

template <size_t N>
void copy_name(WCHAR (&out)[N], const std::string& text) {
  std::u16string wide = utf8_to_utf16(text);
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
  std::ifstream maps(base + "/maps");
  if (!maps) {
    SetLastError(errno == ENOENT ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
    return false;
  }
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
    if (path.empty() || path[0] != '/') continue;
    size_t dash = span.find('-');
    uintptr_t low = std::stoull(span.substr(0, dash), nullptr, 16), high = std::stoull(span.substr(dash + 1), nullptr, 16);
    auto it = std::find_if(ranges.begin(), ranges.end(), [&](const Range& r) { return r.path == path; });
    if (it == ranges.end()) {
      ranges.push_back(Range{path, low, high});
    } else {
      it->low = std::min(it->low, low);
      it->high = std::max(it->high, high);
    }
  }
  const std::string exe = read_link(base + "/exe");
  std::stable_partition(ranges.begin(), ranges.end(), [&](const Range& r) { return r.path == exe; });
  for (const Range& r : ranges) {
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    entry.th32ModuleID = 1;
    entry.th32ProcessID = static_cast<DWORD>(pid);
    entry.GlblcntUsage = entry.ProccntUsage = 0xFFFF;
    entry.modBaseAddr = reinterpret_cast<BYTE*>(r.low);
    entry.modBaseSize = static_cast<DWORD>(r.high - r.low);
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
  if (!out || out->dwSize < sizeof(Entry)) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  if (first) snapshot.*index = 0;
  auto& entries = snapshot.*list;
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
  auto* snapshot = new Snapshot;
  if (flags & TH32CS_SNAPPROCESS) add_processes(*snapshot);
  if (flags & TH32CS_SNAPTHREAD) add_threads(*snapshot);
  if (flags & (TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32)) {
    long pid = process_id ? static_cast<long>(process_id) : static_cast<long>(getpid());
    if (!add_modules(*snapshot, pid)) {
      snapshot->drop_ref();
      return INVALID_HANDLE_VALUE;
    }
  }
  return register_handle(snapshot);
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
