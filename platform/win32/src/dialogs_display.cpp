// Dialogs where a user sits at a display rather than a terminal: message
// boxes drawn by the X11 presenter of the thread's windows, and the open and
// save dialogs and the folder browser run by Debian's zenity (an argument
// vector, never a shell, in an environment of its own that speaks UTF-8,
// ending with the thread that started it).
#include "dialogs_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "chooser_environment.h"
#include "stand_in.h"
#include "user_frame.h"
#include "user_internal.h"

extern char** environ;

namespace win32::user {

std::shared_ptr<Presenter> dialog_presenter(HWND owner) {
  if (owner) {
    if (auto presenter = presenter_of(owner); presenter && presenter->on_display()) return presenter;
  }
  for (HWND window : windows_of_thread(GetCurrentThreadId())) {
    if (auto presenter = presenter_of(window); presenter && presenter->on_display()) return presenter;
  }
  return nullptr;
}

}  // namespace win32::user

namespace win32::dialogs {

bool display_box(HWND owner, const std::string& title, const std::string& text,
                 const std::vector<std::pair<int, std::string>>& buttons, int default_answer, int escape_answer,
                 int* answer) {
  auto presenter = user::dialog_presenter(owner);
  if (!presenter) return false;
  std::vector<user::Presenter::BoxButton> labels;
  for (const auto& b : buttons) labels.push_back(user::Presenter::BoxButton{b.first, utf8_to_utf16(b.second)});
  return presenter->message_box(utf8_to_utf16(title), utf8_to_utf16(text), labels, default_answer, escape_answer,
                                answer);
}

namespace {

// zenity's filter: "description | pattern pattern".
std::string zenity_filter(const std::pair<std::string, std::string>& filter) {
  std::string patterns;
  for (char c : filter.second) patterns += (c == ';' || c == ',') ? ' ' : c;
  std::string description;
  for (char c : filter.first) description += c == '|' ? '/' : c;
  return description + " | " + patterns;
}

// Where a program named `name` may lie, in the order the caller's PATH
// gives (as posix_spawnp looks, with its default where PATH is unset).
std::vector<std::string> program_candidates(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "/bin:/usr/bin";
  std::vector<std::string> out;
  for (size_t start = 0;;) {
    const size_t end = folders.find(':', start);
    const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    out.push_back((folder.empty() ? "." : folder) + "/" + name);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// Starts the chooser program with its standard output on `out` (a
// descriptor closed at exec), tied to the calling thread: it gets SIGTERM
// when that thread ends, which waits for its answer until it has gone, so
// a host killed (or exiting) with the chooser open takes the chooser's
// window with it. Its signals start as a new program's, whatever the host
// blocked or ignored, so that SIGTERM ends it. The pid, or -1.
pid_t start_tied(const std::vector<std::string>& candidates, char* const argv[], char* const envp[], int out) {
  std::vector<const char*> paths;
  for (const std::string& c : candidates) paths.push_back(c.c_str());
  // No handler of the host's runs in the child before its own are reset.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only calls that are safe in a forked child of a threaded process.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) sigaction(s, &plain, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Its starter may have gone before the tie was made.
    if (getppid() != parent) _exit(127);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (out == STDOUT_FILENO) fcntl(out, F_SETFD, 0);
    else dup2(out, STDOUT_FILENO);
    for (const char* path : paths) execve(path, argv, envp);
    _exit(127);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return pid;
}

// Runs zenity with `args` and reads its answer: kChosen with what it printed
// for OK, as it printed it; whether that is a path the Windows form can take
// is take_chosen_path's to tell (zenity prints "(null)" for a name that is
// not UTF-8).
FileDialogResult run_zenity(std::vector<std::string>& args, std::string* answer) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = chooser_environment(environ);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return FileDialogResult::kFailed;
  const pid_t pid = start_tied(program_candidates("zenity"), argv.data(), envp.data(), out[1]);
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    return FileDialogResult::kMissing;
  }
  std::string chosen;
  char buf[512];
  for (;;) {
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n > 0) {
      chosen.append(buf, size_t(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) return FileDialogResult::kFailed;
  if (WEXITSTATUS(status) == 127) return FileDialogResult::kMissing;
  if (WEXITSTATUS(status) != 0) return FileDialogResult::kCancelled;
  // The line's end is zenity's; anything before it may be the name's.
  if (!chosen.empty() && chosen.back() == '\n') chosen.pop_back();
  *answer = chosen;
  return FileDialogResult::kChosen;
}

}  // namespace

FileDialogResult zenity_file_dialog(HWND owner, const win32::FileDialogRequest& request, std::string* file) {
  if (!user::dialog_presenter(owner)) return FileDialogResult::kNoDisplay;
  std::vector<std::string> args{"zenity", "--file-selection", "--title=" + request.title};
  if (request.save) args.push_back("--save");
  std::string start = request.initial_dir.empty() ? std::string() : to_host_path(request.initial_dir);
  if (!start.empty() && start.back() != '/') start += '/';
  start += request.file;
  if (!start.empty()) args.push_back("--filename=" + start);
  // The selected filter first: zenity shows the first one.
  const size_t first = request.filter_index >= 1 && request.filter_index <= request.filters.size()
                           ? request.filter_index - 1
                           : 0;
  for (size_t n = 0; n < request.filters.size(); ++n) {
    const size_t i = (first + n) % request.filters.size();
    args.push_back("--file-filter=" + zenity_filter(request.filters[i]));
  }
  return run_zenity(args, file);
}

FileDialogResult zenity_folder_dialog(HWND owner, const std::string& title, const std::string& proposed,
                                      std::string* folder) {
  if (!user::dialog_presenter(owner)) return FileDialogResult::kNoDisplay;
  std::vector<std::string> args{"zenity", "--file-selection", "--directory", "--title=" + title};
  std::string start = proposed.empty() ? std::string() : to_host_path(proposed);
  if (!start.empty() && start.back() != '/') start += '/';
  if (!start.empty()) args.push_back("--filename=" + start);
  return run_zenity(args, folder);
}

FileDialogResult line_file_dialog(HWND owner, const win32::FileDialogRequest& request, std::string* file) {
  auto presenter = user::dialog_presenter(owner);
  if (!presenter) return FileDialogResult::kNoDisplay;
  std::string start = request.initial_dir.empty() ? std::string() : to_host_path(request.initial_dir);
  if (!start.empty() && start.back() != '/') start += '/';
  start += request.file;
  std::u16string line = utf8_to_utf16(start);
  const std::string title = request.title + (request.save ? " (save as)" : " (open)");
  if (!presenter->ask_line(utf8_to_utf16(title), &line)) return FileDialogResult::kCancelled;
  const std::string typed = utf16_to_utf8(line);
  if (typed.empty()) return FileDialogResult::kCancelled;
  *file = typed;
  return FileDialogResult::kChosen;
}

}  // namespace win32::dialogs
