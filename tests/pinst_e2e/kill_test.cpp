// The built installer ended abruptly while it runs, headless, each run on a
// fresh copy of the old release: at its k-th data write, copy chunk, rename
// or trash move (the stand-in's injected end), and by SIGKILL at random
// moments. After each end every target is its old or its new self, never
// torn, and a rerun with the accept input completes.
//
// The program's own log lines are writes too: hundreds of steps come before
// the install begins (its trash move), all leaving the old release alone.
// Of those a few are made; from the install's first step on, every k is
// made on one file system. Targets change only at renames and trash moves,
// so a rerun follows the last k before each change (the temporary file
// wholly written) and the install's first. With every move forced across
// file systems, each stretch between changes is ended at its edges and its
// middle.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "installer_child.h"
#include "installer_world.h"
#include "win32_testing.h"

namespace {

namespace fs = std::filesystem;
using installer_e2e::ChildEnd;
using installer_e2e::ChildOptions;
using Clock = std::chrono::steady_clock;

// What the stand-in's injected end exits with.
constexpr int kInjectedEnd = 86;
constexpr int kRandomKills = 50;

fs::path base() { return fs::path(win32test::world_folder()) / "kills"; }

// Runs `job(i)` for i in [0, count) on a few workers (the runs are separate
// processes in separate worlds); the faults each job reports, in job order.
std::vector<std::string> run_jobs(size_t count, const std::function<std::string(size_t)>& job) {
  std::vector<std::string> faults(count);
  std::atomic<size_t> next{0};
  const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 2, 2u, 3u);
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w)
    threads.emplace_back([&] {
      for (size_t i = next++; i < count; i = next++) faults[i] = job(i);
    });
  for (std::thread& t : threads) t.join();
  std::vector<std::string> found;
  for (const std::string& f : faults)
    if (!f.empty()) found.push_back(f);
  return found;
}

// After an end: old or new everywhere, then a rerun completes. "" when all holds.
std::string check_and_rerun(const fs::path& world, bool cross_device) {
  std::string faults = installer_e2e::join(installer_e2e::old_or_new_faults(world));
  ChildOptions again;
  again.world = world;
  if (cross_device) again.environment["VELBRIN_FORCE_EXDEV"] = "1";
  installer_e2e::Child rerun(again);
  const ChildEnd end = rerun.wait();
  if (end.exit_code != 0) faults += "the rerun ended with " + std::to_string(end.exit_code) + ":\n" + end.output;
  faults += installer_e2e::join(installer_e2e::all_new_faults(world));
  return faults;
}

// One whole install, its steps listed: their kinds in order.
std::vector<std::string> traced_steps(bool cross_device) {
  const fs::path world = base() / (cross_device ? "traced-exdev" : "traced");
  installer_e2e::make_world(world);
  ChildOptions options;
  options.world = world;
  options.trace = world.string() + ".trace";
  if (cross_device) options.environment["VELBRIN_FORCE_EXDEV"] = "1";
  installer_e2e::Child child(options);
  const ChildEnd end = child.wait();
  EXPECT_EQ(end.exit_code, 0) << end.output;
  EXPECT_EQ(installer_e2e::join(installer_e2e::all_new_faults(world)), "");
  std::vector<std::string> kinds;
  std::ifstream in(options.trace);
  long number = 0;
  std::string kind;
  while (in >> number >> kind) kinds.push_back(kind);
  return kinds;
}

struct Kill {
  long k;
  bool rerun;
};

// The kills to make of a traced run's steps (see the file's comment).
std::vector<Kill> chosen_kills(const std::vector<std::string>& kinds, bool every_step) {
  std::vector<Kill> kills;
  const long count = static_cast<long>(kinds.size());
  long first = count + 1;  // the install's first step: its trash move
  for (long k = 1; k <= count; ++k)
    if (kinds[static_cast<size_t>(k - 1)] == "trash") {
      first = k;
      break;
    }
  if (first > 1) {
    kills.push_back({1, false});
    if (first > 3) kills.push_back({first / 2, false});
    kills.push_back({first - 1, true});
  }
  long start = first;
  for (long k = first; k <= count; ++k) {
    const std::string& kind = kinds[static_cast<size_t>(k - 1)];
    const bool change = kind == "rename" || kind == "trash" || k == count;
    if (every_step) {
      kills.push_back({k, k == first || change});
    } else if (change) {
      kills.push_back({start, start == first || start == k});
      if (k - start >= 2) kills.push_back({(start + k) / 2, false});
      if (k > start) kills.push_back({k, true});
    }
    if (change) start = k + 1;
  }
  return kills;
}

TEST(InstallerKillChoice, TheInstallsStepsAreEndedAsTheFileSays) {
  const std::vector<std::string> kinds = {"write", "write", "write", "write", "trash", "write",
                                          "write", "rename", "write", "rename", "write"};
  auto listed = [](const std::vector<Kill>& kills) {
    std::string text;
    for (const Kill& kill : kills) text += std::to_string(kill.k) + (kill.rerun ? "r " : " ");
    return text;
  };
  EXPECT_EQ(listed(chosen_kills(kinds, true)), "1 2 4r 5r 6 7 8r 9 10r 11r ");
  EXPECT_EQ(listed(chosen_kills(kinds, false)), "1 2 4r 5r 6 7 8r 9 10r 11r ");
  const std::vector<std::string> longer = {"trash", "write", "write", "write", "write", "rename"};
  EXPECT_EQ(listed(chosen_kills(longer, true)), "1r 2 3 4 5 6r ");
  EXPECT_EQ(listed(chosen_kills(longer, false)), "1r 2 4 6r ");
}

class InstallerKills : public testing::TestWithParam<bool> {};

TEST_P(InstallerKills, EndedAtEveryStepLeavesOldOrNewAndARerunCompletes) {
  const bool cross_device = GetParam();
  const std::vector<std::string> kinds = traced_steps(cross_device);
  ASSERT_GT(kinds.size(), installer_e2e::targets().size());
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "trash"), 1);
  EXPECT_EQ(static_cast<size_t>(std::count(kinds.begin(), kinds.end(), "rename")), installer_e2e::targets().size());
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "copy") > 0, cross_device);

  const std::vector<Kill> kills = chosen_kills(kinds, !cross_device);
  const std::vector<std::string> faults = run_jobs(kills.size(), [&](size_t i) -> std::string {
    const long k = kills[i].k;
    const fs::path world = base() / ((cross_device ? "x" : "k") + std::to_string(k));
    installer_e2e::make_world(world);
    ChildOptions options;
    options.world = world;
    options.exit_at = k;
    if (cross_device) options.environment["VELBRIN_FORCE_EXDEV"] = "1";
    installer_e2e::Child child(options);
    const ChildEnd end = child.wait();
    std::string fault;
    if (end.exit_code != kInjectedEnd)
      fault = "not ended (exit code " + std::to_string(end.exit_code) + "):\n" + end.output;
    if (kills[i].rerun) {
      fault += check_and_rerun(world, cross_device);
    } else {
      fault += installer_e2e::join(installer_e2e::old_or_new_faults(world));
    }
    std::error_code ignored;
    fs::remove_all(world, ignored);
    const std::string& kind = kinds[static_cast<size_t>(k - 1)];
    return fault.empty() ? fault : "ended at step " + std::to_string(k) + " (" + kind + "):\n" + fault;
  });
  EXPECT_TRUE(faults.empty()) << faults.size() << " of " << kills.size() << " ends failed; the first:\n"
                              << (faults.empty() ? "" : faults[0]);
}

INSTANTIATE_TEST_SUITE_P(Moves, InstallerKills, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "AcrossFileSystems" : "OnOneFileSystem";
                         });

// Waits until the log holds `text` or the child has ended; whether it does.
bool wait_for_log(const fs::path& world, installer_e2e::Child& child, const std::string& text) {
  (void)child;
  const auto deadline = Clock::now() + std::chrono::seconds(120);
  while (Clock::now() < deadline) {
    if (installer_e2e::read_text(installer_e2e::log_file(world)).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

TEST(InstallerRandomKills, SigkillAtRandomMomentsLeavesOldOrNewAndARerunCompletes) {
  // VELBRIN_KILL_SEED replays a run.
  const char* given = std::getenv("VELBRIN_KILL_SEED");
  const unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
  std::cout << "random kills: seed " << seed << " (VELBRIN_KILL_SEED=" << seed << " replays them)" << std::endl;
  RecordProperty("seed", std::to_string(seed));
  SCOPED_TRACE("seed " + std::to_string(seed));

  // How long a whole run takes, and its install.
  const fs::path timed = base() / "timed";
  installer_e2e::make_world(timed);
  ChildOptions options;
  options.world = timed;
  const Clock::time_point start = Clock::now();
  installer_e2e::Child child(options);
  ASSERT_TRUE(wait_for_log(timed, child, "Writing on disk"));
  const Clock::time_point writing = Clock::now();
  ASSERT_EQ(child.wait().exit_code, 0);
  const double whole_s = std::chrono::duration<double>(Clock::now() - start).count();
  const double install_s = std::chrono::duration<double>(Clock::now() - writing).count();

  // Each kill's moment drawn up front, so that the seed alone replays them.
  struct Kill {
    bool after_writing;
    double delay_s;
  };
  std::mt19937 rng(seed);
  std::vector<Kill> kills;
  for (int i = 0; i < kRandomKills; ++i) {
    const bool after_writing = std::uniform_int_distribution<int>(0, 4)(rng) != 0;
    const double delay = std::uniform_real_distribution<double>(0, after_writing ? install_s : whole_s)(rng);
    kills.push_back({after_writing, delay});
  }
  std::atomic<int> killed{0};
  const std::vector<std::string> faults = run_jobs(kills.size(), [&](size_t i) -> std::string {
    const fs::path world = base() / ("r" + std::to_string(i));
    installer_e2e::make_world(world);
    ChildOptions run;
    run.world = world;
    installer_e2e::Child victim(run);
    if (kills[i].after_writing) wait_for_log(world, victim, "Writing on disk");
    std::this_thread::sleep_for(std::chrono::duration<double>(kills[i].delay_s));
    ::kill(victim.pid(), SIGKILL);
    const ChildEnd end = victim.wait();
    if (end.signal == SIGKILL) ++killed;
    std::string fault = check_and_rerun(world, false);
    std::error_code ignored;
    fs::remove_all(world, ignored);
    return fault.empty() ? fault
                         : "kill " + std::to_string(i) + " (" + (kills[i].after_writing ? "after writing began, " : "") +
                               std::to_string(kills[i].delay_s) + " s):\n" + fault;
  });
  std::cout << "random kills: " << killed.load() << " of " << kRandomKills << " ended a running installer" << std::endl;
  EXPECT_TRUE(faults.empty()) << faults.size() << " kills failed; the first:\n" << (faults.empty() ? "" : faults[0]);
}

}  // namespace
