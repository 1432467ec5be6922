// The install ended abruptly at any step: the stand-in ends the harness (the
// real scripts and payload through the fake GUI) at its k-th data write,
// copy chunk, rename or trash move, on one file system and with every move
// forced across file systems. Every target then holds its old or its new
// bytes, never a mix (the plug-in may be absent between the phases, the old
// one whole in the trash), and a rerun completes the install.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "install_test_util.h"
#include "payload_list.h"
#include "win32_testing.h"

namespace {

namespace fs = std::filesystem;
using install_test::PayloadFile;
using install_test::read_file;

const std::string kOldPlugin = "an older plug-in";
const std::string kFolder = "C:\\Program Files";

struct Run {
  long exit_at = 0;            // 0: never ended
  bool cross_device = false;
  fs::path trace;              // where the stand-in lists the steps ("" none)
};

// Runs the harness in `world`; its exit code (86: ended at the injected step).
int run_harness(const fs::path& world, const Run& run) {
  std::string command = "VELBRIN_WORLD='" + world.string() + "' VELBRIN_EXIT_AT=" + std::to_string(run.exit_at) +
                        (run.cross_device ? " VELBRIN_FORCE_EXDEV=1" : "") +
                        (run.trace.empty() ? "" : " VELBRIN_STEP_TRACE='" + run.trace.string() + "'") + " '" +
                        PINST_HARNESS "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh world holding the older plug-in in the folder the install proposes.
void make_world(const fs::path& world) {
  fs::remove_all(world);
  pinst_test::write_file(world / "drive_c" / "Program Files" / "Velbrin_vstwin_x64.so", kOldPlugin);
}

class InstallKills : public testing::Test {
 protected:
  void SetUp() override {
    for (const PayloadFile& f : install_test::payload(PINST_PAYLOAD_LIST)) {
      _targets.push_back({f.rc_id == "Id_17", install_test::below_drive_c(install_test::resolved(f.pattern, kFolder)),
                          read_file(f.built)});
    }
    ASSERT_FALSE(_targets.empty());
  }

  // Every target is its old or its new self; the old plug-in is at its place
  // or whole in the trash.
  void expect_old_or_new(const fs::path& world) const {
    bool old_plugin_kept = false;
    for (const Target& t : _targets) {
      const fs::path path = world / "drive_c" / t.below_c;
      if (!fs::exists(path)) continue;
      const std::string bytes = read_file(path);
      if (t.is_plugin && bytes == kOldPlugin) {
        old_plugin_kept = true;
        continue;
      }
      EXPECT_TRUE(bytes == t.bytes) << path << " is torn (" << bytes.size() << " of " << t.bytes.size() << " bytes)";
    }
    const fs::path trashed = world / "Trash" / "files" / "Velbrin_vstwin_x64.so";
    if (fs::exists(trashed)) {
      EXPECT_EQ(read_file(trashed), kOldPlugin);
      old_plugin_kept = true;
    }
    EXPECT_TRUE(old_plugin_kept || fs::exists(world / "drive_c" / "Program Files" / "Velbrin_vstwin_x64.so"));
  }

  void expect_all_new(const fs::path& world) const {
    for (const Target& t : _targets) EXPECT_TRUE(read_file(world / "drive_c" / t.below_c) == t.bytes) << t.below_c;
  }

  struct Target {
    bool is_plugin;
    std::string below_c;
    std::string bytes;  // what the install writes
  };
  std::vector<Target> _targets;
};

// The kills worth making, from the steps of a whole install. Targets change
// only at renames and trash moves: every k between two of them leaves the
// same targets, the steps between only filling temporary files. Of each such
// stretch the first k, its middle and its last are made (the temporary file
// untouched, half and wholly written); a stretch's last k is rerun after.
struct Kill {
  long k;
  bool rerun;
};

std::vector<Kill> chosen_kills(const std::vector<std::string>& kinds) {
  std::vector<Kill> kills;
  long start = 1;
  const long count = static_cast<long>(kinds.size());
  for (long step = 1; step <= count; ++step) {
    const std::string& kind = kinds[static_cast<size_t>(step - 1)];
    if (kind != "rename" && kind != "trash" && step < count) continue;
    // Stretch [start, step]: ended before any of its steps ran, the targets
    // are as the stretch's start left them.
    kills.push_back({start, start == step});
    if (step - start >= 2) kills.push_back({(start + step) / 2, false});
    if (step > start) kills.push_back({step, true});
    start = step + 1;
  }
  return kills;
}

TEST(InstallKillChoice, EveryStretchBetweenTargetChangesIsEndedAtItsEdgesAndMiddle) {
  const std::vector<std::string> kinds = {"trash", "write", "write", "write", "write", "rename", "write", "rename"};
  std::vector<long> ks, reruns;
  for (const Kill& kill : chosen_kills(kinds)) {
    ks.push_back(kill.k);
    if (kill.rerun) reruns.push_back(kill.k);
  }
  EXPECT_EQ(ks, (std::vector<long>{1, 2, 4, 6, 7, 8}));
  EXPECT_EQ(reruns, (std::vector<long>{1, 6, 8}));
}

TEST_F(InstallKills, EveryStepLeavesOldOrNewAndARerunCompletes) {
  const fs::path base = fs::path(win32test::world_folder()) / "kills";
  for (bool cross_device : {false, true}) {
    SCOPED_TRACE(cross_device ? "moves across file systems" : "one file system");
    // One whole install lists its steps.
    const fs::path traced = base / "traced";
    make_world(traced);
    const fs::path trace = base / (std::string(cross_device ? "exdev" : "same") + ".trace");
    ASSERT_EQ(run_harness(traced, {0, cross_device, trace}), 0);
    expect_all_new(traced);
    std::vector<std::string> kinds;
    {
      std::ifstream in(trace);
      long number = 0;
      std::string kind;
      while (in >> number >> kind) {
        ASSERT_EQ(number, static_cast<long>(kinds.size()) + 1);
        kinds.push_back(kind);
      }
    }
    std::map<std::string, size_t> counted;
    for (const std::string& kind : kinds) ++counted[kind];
    EXPECT_EQ(counted["trash"], 1u);
    EXPECT_EQ(counted["rename"], _targets.size());
    EXPECT_EQ(counted["copy"] > 0, cross_device);

    // Past the last step nothing ends it.
    make_world(traced);
    EXPECT_EQ(run_harness(traced, {static_cast<long>(kinds.size()) + 1, cross_device, {}}), 0);
    expect_all_new(traced);

    for (const Kill& kill : chosen_kills(kinds)) {
      SCOPED_TRACE("ended at step " + std::to_string(kill.k) + " (" + kinds[static_cast<size_t>(kill.k - 1)] + ")");
      const fs::path world = base / ("k" + std::to_string(kill.k));
      make_world(world);
      ASSERT_EQ(run_harness(world, {kill.k, cross_device, {}}), 86);
      expect_old_or_new(world);
      if (kill.rerun) {
        ASSERT_EQ(run_harness(world, {0, cross_device, {}}), 0);
        expect_all_new(world);
      }
      fs::remove_all(world);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
