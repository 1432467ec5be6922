// A built program as another user may run it (the test being root). A build
// in a folder only its owner may enter (a clone in root's own home) holds
// programs that user cannot reach, nor the libraries they load from the
// build (V8's, through the program's run path): those that user may not
// read are linked, or copied where no link can be made, into a folder below
// the temporary folder that every user may enter, and the program is run
// from there with that folder's libraries first. Where the user may run the
// program as it is, it is run where it is. The folder goes with the object,
// and only the process that made it removes it.
//
//   testsupport::ProgramForUser runnable(program, "nobody");
//   if (!runnable.why().empty()) ...;   // what could not be made
//   runnable.path();                    // the program to start
//   runnable.library_path();            // LD_LIBRARY_PATH ("" none needed)
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "program_end.h"

namespace testsupport {

class ProgramForUser {
 public:
  ProgramForUser(const std::filesystem::path& program, const std::string& user) {
    namespace fs = std::filesystem;
    const struct passwd* account = getpwnam(user.c_str());
    if (!account) {
      _why = "no user " + user;
      return;
    }
    _uid = account->pw_uid;
    _gid = account->pw_gid;
    std::vector<std::pair<std::string, fs::path>> unreachable;
    for (const auto& [name, file] : loaded_libraries(program))
      if (!user_may(file, R_OK)) unreachable.emplace_back(name, file);
    if (!_why.empty()) return;
    if (unreachable.empty() && user_may(program, X_OK)) {
      _path = program;
      return;
    }
    static std::atomic<int> made{0};
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error) / ("velbrin-for-" + user + "-" + std::to_string(getpid()) +
                                                              "-" + std::to_string(made++));
    testsupport::remove_when_the_program_ends(folder);
    if (!error) fs::create_directories(folder / "lib", error);
    if (error) {
      _why = "no folder for a copy " + user + " may run: " + error.message();
      return;
    }
    _folder = folder;
    _maker = getpid();
    for (const fs::path& made_folder : {folder, folder / "lib"}) chmod(made_folder.c_str(), 0755);
    _path = folder / program.filename();
    place(program, _path, 0755);
    for (const auto& [name, file] : unreachable) place(file, folder / "lib" / name, 0644);
    if (!unreachable.empty()) _library_path = (folder / "lib").string();
    if (_why.empty() && !user_may(_path, X_OK))
      _why = user + " may not run the copy " + _path.string() + " either: the temporary folder is closed to it";
  }
  ~ProgramForUser() {
    std::error_code ignored;
    if (!_folder.empty() && getpid() == _maker) std::filesystem::remove_all(_folder, ignored);
  }
  ProgramForUser(const ProgramForUser&) = delete;
  ProgramForUser& operator=(const ProgramForUser&) = delete;

  const std::filesystem::path& path() const { return _path; }
  const std::string& library_path() const { return _library_path; }
  const std::string& why() const { return _why; }

 private:
  // Whether the user may open `path` for `mode` (access's R_OK, X_OK),
  // asked as that user in a child process.
  bool user_may(const std::filesystem::path& path, int mode) const {
    const char* name = path.c_str();
    const pid_t pid = fork();
    if (pid == 0) {
      const bool as_user = setgroups(0, nullptr) == 0 && setgid(_gid) == 0 && setuid(_uid) == 0;
      _exit(as_user && access(name, mode) == 0 ? 0 : 1);
    }
    if (pid < 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // The shared libraries the dynamic loader finds for `program`, each as
  // the name the program needs and the file found, as ldd lists them (the
  // loader asked to list rather than run); sets _why when it cannot tell.
  std::vector<std::pair<std::string, std::filesystem::path>> loaded_libraries(const std::filesystem::path& program) {
    std::vector<std::pair<std::string, std::filesystem::path>> found;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      _why = std::string("no pipe to list the libraries of ") + program.string() + ": " + std::strerror(errno);
      return found;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    std::string word = program.string(), trace = "LD_TRACE_LOADED_OBJECTS=1";
    char* argv[] = {word.data(), nullptr};
    char* envp[] = {trace.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, word.c_str(), &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    std::string listed;
    char buffer[4096];
    ssize_t n;
    while ((n = read(ends[0], buffer, sizeof buffer)) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      listed.append(buffer, static_cast<size_t>(n));
    }
    close(ends[0]);
    int status = 0;
    if (spawned == 0)
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      _why = "the libraries of " + program.string() + " cannot be listed" +
             (spawned != 0 ? std::string(": ") + std::strerror(spawned) : std::string());
      return found;
    }
    // "\t<name> => <file> (0x<address>)"; the loader and the kernel's own
    // object have no "=>".
    size_t start = 0;
    while (start < listed.size()) {
      size_t end = listed.find('\n', start);
      if (end == std::string::npos) end = listed.size();
      const std::string line = listed.substr(start, end - start);
      start = end + 1;
      const size_t arrow = line.find(" => ");
      const size_t address = line.rfind(" (0x");
      if (arrow == std::string::npos || address == std::string::npos || address < arrow) continue;
      const size_t name_start = line.find_first_not_of(" \t");
      const std::string file = line.substr(arrow + 4, address - arrow - 4);
      if (file.empty() || file[0] != '/') continue;
      found.emplace_back(line.substr(name_start, arrow - name_start), file);
    }
    return found;
  }

  // `to` as `from`: a hard link where it gives the user what `mode` gives
  // (the same file, mode and all), else a copy with that mode.
  void place(const std::filesystem::path& from, const std::filesystem::path& to, mode_t mode) {
    struct stat st;
    std::error_code error;
    if (stat(from.c_str(), &st) == 0 && (st.st_mode & mode & 0005) == (mode & 0005)) {
      std::filesystem::create_hard_link(from, to, error);
      if (!error) return;
    }
    error.clear();
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (!error && chmod(to.c_str(), mode) != 0) error.assign(errno, std::generic_category());
    if (error && _why.empty()) _why = "no copy of " + from.string() + " at " + to.string() + ": " + error.message();
  }

  uid_t _uid = 0;
  gid_t _gid = 0;
  std::filesystem::path _path;
  std::string _library_path;
  std::string _why;
  std::filesystem::path _folder;
  pid_t _maker = 0;
};

}  // namespace testsupport
