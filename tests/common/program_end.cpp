#include "program_end.h"

#include <errno.h>
#include <limits.h>
#include <sys/socket.h>

#include <atomic>
#include <string>

namespace testsupport {
namespace {

// The program's end of the keeper's socket; -1 where no keeper runs (a
// program without the test main, such as a benchmark).
std::atomic<int> g_keeper{-1};

}  // namespace

void name_folders_to(int keeper) { g_keeper.store(keeper); }

void remove_when_the_program_ends(const std::filesystem::path& folder) {
  const int keeper = g_keeper.load();
  if (keeper < 0) return;
  const std::string name = folder.string();
  // One write, whole, however many processes send.
  if (name.empty() || name.size() + 1 > PIPE_BUF || name.find('\0') != std::string::npos) return;
  const std::string line = name + '\0';
  while (send(keeper, line.data(), line.size(), MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
}

}  // namespace testsupport
