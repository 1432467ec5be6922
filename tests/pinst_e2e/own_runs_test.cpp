// Two installs started together by one user whose umask is 077, into a
// folder of the user's own where neither has made the install's folders
// yet: each may find the other's folder at a name it is making, private
// until the other run opens it to all. That folder is the user's own second
// run's, not an intruder's: both runs install whole, and the folders end
// open to all. The rounds take whatever interleaving the machine gives.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "install_scene.h"
#include "installer_child.h"
#include "installer_world.h"

namespace {

namespace fs = std::filesystem;
using installer_e2e::ChildEnd;

constexpr int kRounds = 40;
// Each shard a test case of its own: on 2 busy cores a round is two
// installer runs at once.
constexpr int kShards = 4;

unsigned mode_of(const fs::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The first line of a run's output that tells a fault, and how many do.
std::string told(const std::string& output) {
  std::string first;
  int lines = 0;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("installer: ", 0) == 0 && lines++ == 0) first = line;
  return lines == 0 ? output : first + (lines > 1 ? "\n(and " + std::to_string(lines - 1) + " more)\n" : "\n");
}

// What is wrong after the two runs of a round (empty when nothing is).
std::string round_faults(const installer_e2e::Scene& scene, const ChildEnd (&ends)[2]) {
  std::string faults;
  for (int i = 0; i < 2; ++i)
    if (ends[i].exit_code != 0)
      faults += "run " + std::to_string(i) + " ended with code " + std::to_string(ends[i].exit_code) + ", signal " +
                std::to_string(ends[i].signal) + ":\n" + told(ends[i].output);
  faults += installer_e2e::placed_faults(scene.chosen);
  for (const fs::path& made : {scene.chosen / "Tarvel", scene.chosen / "Tarvel" / "Velbrin VST2"})
    if (mode_of(made) != 0755) faults += made.string() + " is not a folder open to all\n";
  for (const fs::directory_entry& e : fs::directory_iterator(scene.chosen))
    if (e.path().filename().string().rfind(".velbrin-", 0) == 0) faults += e.path().string() + " is left\n";
  return faults;
}

std::string shard_name(const testing::TestParamInfo<int>& info) {
  return "Shard" + std::to_string(info.param + 1) + "of" + std::to_string(kShards);
}

class OwnInstallsThatMeet : public testing::TestWithParam<int> {};

TEST_P(OwnInstallsThatMeet, TwoStartedTogetherUnderUmask077BothInstallWhole) {
  const installer_e2e::SharedBase place("own-runs" + std::to_string(GetParam()));
  const int rounds = kRounds / kShards + (GetParam() < kRounds % kShards ? 1 : 0);
  std::string faults;
  for (int r = 0; r < rounds; ++r) {
    const installer_e2e::Scene scene(place / std::to_string(r));
    // The runs are started with the user's umask: their files and folders
    // are private until the install opens them.
    const mode_t was = umask(077);
    installer_e2e::Child first(scene.options("first"));
    installer_e2e::Child second(scene.options("second"));
    umask(was);
    const ChildEnd ends[2] = {first.wait(), second.wait()};
    const std::string fault = round_faults(scene, ends);
    if (!fault.empty()) faults += "round " + std::to_string(r) + ":\n" + fault;
    fs::remove_all(place / std::to_string(r));
  }
  EXPECT_EQ(faults, "");
}

INSTANTIATE_TEST_SUITE_P(Rounds, OwnInstallsThatMeet, testing::Range(0, kShards), shard_name);

}  // namespace
