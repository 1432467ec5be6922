// A plain copy of files with the system's `cp`, the yardstick the install
// benchmarks measure the installer's own writing against.
//
//   if (!benchsupport::cp({"/build/a.so", "/build/readme.txt"}, "/tmp/copy")) ...
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace benchsupport {

// `cp` of the files into `folder` (which exists); false when it failed.
inline bool cp(const std::vector<std::string>& files, const std::filesystem::path& folder) {
  std::vector<std::string> args = {"cp", "--"};
  args.insert(args.end(), files.begin(), files.end());
  args.push_back(folder.string());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace benchsupport
