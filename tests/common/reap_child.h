// Reaping a program a test started: it is waited for until it ends, and one
// still running at the hang margin is killed, so that no test leaves a
// server or a helper of its own behind. The answer is the program's wait
// status (-1 where there is none to wait for).
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "hang_limit.h"

namespace testsupport {

inline int reap_child(pid_t pid) {
  const auto deadline = hang_deadline();
  int status = -1;  // none: the pid is no child of this process
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return status;
}

}  // namespace testsupport
