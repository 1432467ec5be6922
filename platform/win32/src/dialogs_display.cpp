// Dialogs where a user sits at a display rather than a terminal: message
// boxes drawn by the X11 presenter of the thread's windows, and the open and
// save dialogs and the folder browser run by Debian's zenity (an argument
// vector, never a shell, in an environment of its own that speaks UTF-8).
#include "dialogs_display.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
  if (pipe(out) != 0) return FileDialogResult::kFailed;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "zenity", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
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
