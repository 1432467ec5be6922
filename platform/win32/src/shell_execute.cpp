// ShellExecuteA "open" of web addresses: http and https only, handed to
// xdg-open as an argument vector, never through a shell.
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "shellapi.h"
#include "stand_in.h"
#include "win32/menu_entries.h"
#include "win32/seams.h"

extern char** environ;

namespace {

std::mutex g_mutex;
win32::UrlOpener g_opener;

bool starts_with_nocase(const std::string& text, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// An address a browser may be given: http(s) with a host, printable ASCII,
// nothing a command line or a desktop launcher could read as a second word.
bool acceptable_url(const std::string& url) {
  size_t rest;
  if (starts_with_nocase(url, "http://")) rest = 7;
  else if (starts_with_nocase(url, "https://")) rest = 8;
  else return false;
  if (url.size() <= rest || url[rest] == '/') return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\'' || c == '`' || c == '\\' || c == '<' || c == '>') return false;
  return true;
}

bool spawn_xdg_open(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  // xdg-open hands the address over and ends; its exit is not awaited here so
  // a slow browser never blocks the caller. A reaper thread collects it.
  std::thread([pid] {
    int status;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace

extern "C" {

HINSTANCE WINAPI ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR, INT) {
  auto answer = [](intptr_t code) { return reinterpret_cast<HINSTANCE>(code); };
  if (!file) return answer(SE_ERR_FNF);
  if (operation && std::string(operation) != "open") return answer(SE_ERR_NOASSOC);
  if (parameters && *parameters) return answer(SE_ERR_NOASSOC);
  const std::string url(file);
  if (!acceptable_url(url)) return answer(SE_ERR_NOASSOC);
  std::vector<std::string> argv{"xdg-open", url};
  win32::UrlOpener opener;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    opener = g_opener;
  }
  bool started = opener ? opener(argv) : spawn_xdg_open(argv);
  return answer(started ? 42 : SE_ERR_FNF);
}

}  // extern "C"

namespace win32::seams {

void set_url_opener(UrlOpener opener) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_opener = std::move(opener);
}

}  // namespace win32::seams
