// The installer's test build ended abruptly while it installs over an older
// release, headless, each run on a fresh copy of that release: at its k-th
// data write, copy chunk, rename or trash move (the stand-in's injected end),
// and by SIGKILL at seeded moments. After each end the plug-in is in its
// place, whole, old or new; every other target is old or new; nothing staged
// is left beside them; the old plug-in is whole in the trash once the new one
// is in place; and a rerun with the accept input completes, leaving the old
// plug-in alone in the trash with an info file a trash reader takes.
//
// The program's log lines are appends, which are no steps: a traced install
// takes the same steps however many lines it logs. The few steps before the
// install begins (its first write into the temporary folder) make its
// folders and leave the old release alone. Of those the first, the middle
// one and the last are made; from the install's first step on, every k is
// made on one file system. Targets change only at
// renames and trash moves, so a rerun follows the last k before each change
// (the temporary file wholly written) and the install's first. With the
// temporary folder on another file system (a tmpfs, else every move forced
// to act as one across file systems), each stretch between changes is ended
// at its edges and its middle.
//
// The seeded kills stop the installer at a step the seed draws from the
// install's, let it run on for a drawn moment (at most to the next step,
// where it stops again) and kill it with SIGKILL there: the installer is
// running when killed, whatever the machine's speed. The ordinary run takes
// a fixed list of seeds; VELBRIN_KILL_SEED=<n> replays one (in the first
// shard), and VELBRIN_KILL_SEED=random draws new ones, printed for replay.
// Sanitizer builds run a smaller seeded sample of both suites
// (kSanitizedKills).
//
// Each suite's kills are dealt out to shards, each its own test case that
// traces the install for itself: a shard takes every n-th kill from its
// number on, so that each has early and late steps alike (a kill costs an
// installer run up to its step, and a rerun where one follows). Every kill
// is made by one shard, and no case makes more than a small part of them:
// on a busy machine each still ends well inside the test time limit.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <ostream>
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

// What the stand-in's injected end exits with.
constexpr int kInjectedEnd = 86;
constexpr int kSeededKills = 50;
// Under a sanitizer each installer run is many times slower: a seeded
// sample of the kills keeps both suites well inside the test time limit,
// in fewer shards, as each traces the whole install first.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t kSanitizedKills = 10;
constexpr int kShardsOnOneFileSystem = 2;
constexpr int kShardsAcrossFileSystems = 2;
constexpr int kSeededShards = 2;
constexpr int kCopyShards = 1;
#else
constexpr size_t kSanitizedKills = 0;  // none: every chosen kill
// About 200 kills on one file system, a quarter of that across file systems
// but most of those followed by a rerun, and 50 seeded kills each followed
// by one: some fifteen to twenty installer runs a shard.
constexpr int kShardsOnOneFileSystem = 12;
constexpr int kShardsAcrossFileSystems = 6;
constexpr int kSeededShards = 8;
// The old plug-in's copy into the trash: each of its steps ended, and three
// SIGKILLs inside each of its chunks, each followed by a rerun.
constexpr int kCopyShards = 3;
#endif

fs::path base() { return fs::path(win32test::world_folder()) / "kills"; }

// Where a run's temporary folder goes when it is to be on another file
// system: a tmpfs (/dev/shm) when the world is not on it too.
bool tmpfs_available() {
  static const bool available = [] {
    struct stat shm {}, world {};
    fs::create_directories(base());
    return stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && access("/dev/shm", W_OK) == 0 &&
           stat(base().c_str(), &world) == 0 && shm.st_dev != world.st_dev;
  }();
  return available;
}

fs::path temp_folder(const fs::path& world) { return world / "drive_c/Users/user/AppData/Local/Temp"; }
fs::path tmpfs_folder(const fs::path& world) {
  return fs::path("/dev/shm") / ("velbrin-kills-" + std::to_string(getpid()) + "-" + world.filename().string());
}

// The old release in `world`; across file systems its temporary folder is
// a link to a fresh folder on the tmpfs (or, without one, every move is
// forced to act as one across file systems).
void make_world(const fs::path& world, bool cross_device) {
  installer_e2e::make_world(world);
  if (!cross_device || !tmpfs_available()) return;
  std::error_code ignored;
  fs::remove_all(tmpfs_folder(world), ignored);
  fs::create_directories(tmpfs_folder(world));
  fs::create_directories(temp_folder(world).parent_path());
  fs::create_directory_symlink(tmpfs_folder(world), temp_folder(world));
}

void remove_world(const fs::path& world) {
  std::error_code ignored;
  fs::remove_all(tmpfs_folder(world), ignored);
  fs::remove_all(world, ignored);
}

// `trash_copy`: the trash refuses to link the old plug-in, as the system
// does for another user's file, and it is copied there instead.
ChildOptions options_for(const fs::path& world, bool cross_device, bool trash_copy = false) {
  ChildOptions options;
  options.world = world;
  if (cross_device && !tmpfs_available()) options.environment["VELBRIN_FORCE_EXDEV"] = "1";
  if (trash_copy) options.environment["VELBRIN_FORCE_TRASH_COPY"] = "1";
  return options;
}

// Runs `job(i)` for i in [0, count) on a worker or two (the runs are
// separate processes in separate worlds); the faults each job reports, in
// job order. The shards are what runs in parallel, as many as the test run
// runs cases at once: a second worker only where there are cores to spare.
std::vector<std::string> run_jobs(size_t count, const std::function<std::string(size_t)>& job) {
  std::vector<std::string> faults(count);
  std::atomic<size_t> next{0};
  const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 4, 1u, 2u);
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
// `killed_pid`: the process a signal killed (see old_or_new_faults).
std::string check_and_rerun(const fs::path& world, bool cross_device, long killed_pid = 0, bool trash_copy = false) {
  std::string faults = installer_e2e::join(installer_e2e::old_or_new_faults(world, killed_pid));
  installer_e2e::Child rerun(options_for(world, cross_device, trash_copy));
  const ChildEnd end = rerun.wait();
  if (end.exit_code != 0) faults += "the rerun ended with " + std::to_string(end.exit_code) + ":\n" + end.output;
  faults += installer_e2e::join(installer_e2e::all_new_faults(world));
  faults += installer_e2e::join(installer_e2e::old_or_new_faults(world));
  faults += installer_e2e::join(installer_e2e::trash_faults(world));
  return faults;
}

// The kinds of the steps a run traced, in order; the trace is removed.
std::vector<std::string> read_trace(const std::string& trace) {
  std::vector<std::string> kinds;
  std::ifstream in(trace);
  long number = 0;
  std::string kind;
  while (in >> number >> kind) kinds.push_back(kind);
  in.close();
  fs::remove(trace);
  return kinds;
}

std::string one_line(const std::vector<std::string>& kinds) {
  std::string text;
  for (const std::string& kind : kinds) text += (text.empty() ? "" : " ") + kind;
  return text;
}

// One whole install, its steps listed: their kinds in order.
std::vector<std::string> traced_steps(bool cross_device, bool trash_copy = false) {
  const fs::path world = base() / (trash_copy ? "traced-copy" : cross_device ? "traced-exdev" : "traced");
  make_world(world, cross_device);
  ChildOptions options = options_for(world, cross_device, trash_copy);
  options.trace = world.string() + ".trace";
  // The trace is appended to: an earlier traced run of this process (the
  // seeded kills trace the same install) must not lengthen this one.
  fs::remove(options.trace);
  installer_e2e::Child child(options);
  const ChildEnd end = child.wait();
  EXPECT_EQ(end.exit_code, 0) << end.output;
  EXPECT_EQ(installer_e2e::join(installer_e2e::all_new_faults(world)), "");
  EXPECT_EQ(installer_e2e::join(installer_e2e::trash_faults(world)), "");
  std::vector<std::string> kinds = read_trace(options.trace);
  remove_world(world);
  return kinds;
}

// The install's first step: its first write into the temporary folder.
long first_install_step(const std::vector<std::string>& kinds) {
  for (size_t k = 0; k < kinds.size(); ++k)
    if (kinds[k] == "fill") return static_cast<long>(k) + 1;
  return static_cast<long>(kinds.size()) + 1;
}

struct Kill {
  long k;
  bool rerun;
};

// The kills to make of a traced run's steps (see the file's comment).
std::vector<Kill> chosen_kills(const std::vector<std::string>& kinds, bool every_step) {
  std::vector<Kill> kills;
  const long count = static_cast<long>(kinds.size());
  const long first = first_install_step(kinds);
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

// Under a sanitizer: `sample` of them, drawn with a fixed seed, in order.
template <typename T>
std::vector<T> sampled(std::vector<T> all, size_t sample) {
  if (sample == 0 || all.size() <= sample) return all;
  std::vector<size_t> picked(all.size());
  for (size_t i = 0; i < picked.size(); ++i) picked[i] = i;
  std::shuffle(picked.begin(), picked.end(), std::mt19937(44));
  picked.resize(sample);
  std::sort(picked.begin(), picked.end());
  std::vector<T> some;
  for (size_t i : picked) some.push_back(all[i]);
  return some;
}

// A shard's part of `all`: every `shards`-th from its `index`, in order.
template <typename T>
std::vector<T> share_of(const std::vector<T>& all, int index, int shards) {
  std::vector<T> part;
  for (size_t i = static_cast<size_t>(index); i < all.size(); i += static_cast<size_t>(shards)) part.push_back(all[i]);
  return part;
}

TEST(InstallerKillChoice, TheInstallsStepsAreEndedAsTheFileSays) {
  const std::vector<std::string> kinds = {"write", "write", "write", "write", "fill", "write",
                                          "trash", "rename", "fill", "rename", "write"};
  auto listed = [](const std::vector<Kill>& kills) {
    std::string text;
    for (const Kill& kill : kills) text += std::to_string(kill.k) + (kill.rerun ? "r " : " ");
    return text;
  };
  EXPECT_EQ(listed(chosen_kills(kinds, true)), "1 2 4r 5r 6 7r 8r 9 10r 11r ");
  EXPECT_EQ(listed(chosen_kills(kinds, false)), "1 2 4r 5r 6 7r 8r 9 10r 11r ");
  const std::vector<std::string> longer = {"fill", "fill", "fill", "fill", "trash", "rename"};
  EXPECT_EQ(listed(chosen_kills(longer, true)), "1r 2 3 4 5r 6r ");
  EXPECT_EQ(listed(chosen_kills(longer, false)), "1r 3 5r 6r ");
  EXPECT_EQ(sampled(std::vector<int>{1, 2, 3, 4, 5, 6}, 3).size(), 3u);
  EXPECT_EQ(sampled(std::vector<int>{1, 2, 3}, 0), (std::vector<int>{1, 2, 3}));
  // The shards' parts: each kill in one of them.
  const std::vector<int> seven = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(share_of(seven, 0, 3), (std::vector<int>{1, 4, 7}));
  EXPECT_EQ(share_of(seven, 1, 3), (std::vector<int>{2, 5}));
  EXPECT_EQ(share_of(seven, 2, 3), (std::vector<int>{3, 6}));
  EXPECT_EQ(share_of(std::vector<int>{1}, 1, 3), std::vector<int>{});
}

struct KillShard {
  bool cross_device;
  int index;
  int count;  // of the file system's shards
};

// GoogleTest would print the struct's bytes, padding included.
void PrintTo(const KillShard& shard, std::ostream* out) {
  *out << (shard.cross_device ? "across file systems" : "on one file system") << ", shard " << shard.index + 1
       << " of " << shard.count;
}

// "OnOneFileSystem_Shard1of12": the shard's ctest name, the same in every run.
std::string shard_name(const std::string& what, int index, int shards) {
  return what + "_Shard" + std::to_string(index + 1) + "of" + std::to_string(shards);
}

std::vector<KillShard> kill_shards() {
  std::vector<KillShard> shards;
  for (const bool cross_device : {false, true}) {
    const int count = cross_device ? kShardsAcrossFileSystems : kShardsOnOneFileSystem;
    for (int index = 0; index < count; ++index) shards.push_back({cross_device, index, count});
  }
  return shards;
}

class InstallerKills : public testing::TestWithParam<KillShard> {};

TEST_P(InstallerKills, EndedAtEveryStepLeavesOldOrNewAndARerunCompletes) {
  const KillShard shard = GetParam();
  const bool cross_device = shard.cross_device;
  const std::vector<std::string> kinds = traced_steps(cross_device);
  ASSERT_GT(kinds.size(), installer_e2e::targets().size());
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "trash"), 1);
  EXPECT_EQ(static_cast<size_t>(std::count(kinds.begin(), kinds.end(), "rename")), installer_e2e::targets().size());
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "copy") > 0, cross_device);
  ASSERT_LE(first_install_step(kinds), static_cast<long>(kinds.size()));

  // Past the last step nothing ends it (one shard of each looks).
  if (shard.index == 0) {
    const fs::path world = base() / (cross_device ? "past-exdev" : "past");
    make_world(world, cross_device);
    ChildOptions options = options_for(world, cross_device);
    options.exit_at = static_cast<long>(kinds.size()) + 1;
    // Traced too: a run that takes another course than the traced one says
    // where it parted from it.
    options.trace = world.string() + ".trace";
    fs::remove(options.trace);
    installer_e2e::Child child(options);
    const ChildEnd end = child.wait();
    const std::vector<std::string> taken = read_trace(options.trace);
    EXPECT_EQ(end.exit_code, 0) << end.output << "\nthe traced run's steps: " << one_line(kinds)
                                << "\nthis run's steps: " << one_line(taken);
    EXPECT_EQ(installer_e2e::join(installer_e2e::all_new_faults(world)), "");
    remove_world(world);
  }

  const std::vector<Kill> kills =
      share_of(sampled(chosen_kills(kinds, !cross_device), kSanitizedKills), shard.index, shard.count);
  const std::vector<std::string> faults = run_jobs(kills.size(), [&](size_t i) -> std::string {
    const long k = kills[i].k;
    const fs::path world = base() / ((cross_device ? "x" : "k") + std::to_string(k));
    make_world(world, cross_device);
    ChildOptions options = options_for(world, cross_device);
    options.exit_at = k;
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
    remove_world(world);
    const std::string& kind = kinds[static_cast<size_t>(k - 1)];
    return fault.empty() ? fault : "ended at step " + std::to_string(k) + " (" + kind + "):\n" + fault;
  });
  EXPECT_TRUE(faults.empty()) << faults.size() << " of " << kills.size() << " ends failed; the first:\n"
                              << (faults.empty() ? "" : faults[0]);
}

INSTANTIATE_TEST_SUITE_P(Moves, InstallerKills, testing::ValuesIn(kill_shards()),
                         [](const testing::TestParamInfo<KillShard>& info) {
                           return shard_name(info.param.cross_device ? "AcrossFileSystems" : "OnOneFileSystem",
                                             info.param.index, info.param.count);
                         });

// The seeds of a run: the fixed list, one given seed, or new ones.
std::vector<unsigned> kill_seeds() {
  const char* given = std::getenv("VELBRIN_KILL_SEED");
  const size_t count = kSanitizedKills ? kSanitizedKills : kSeededKills;
  std::vector<unsigned> seeds;
  if (given && std::string(given) == "random") {
    std::random_device device;
    for (size_t i = 0; i < count; ++i) seeds.push_back(device());
  } else if (given && given[0]) {
    seeds.push_back(static_cast<unsigned>(std::strtoul(given, nullptr, 10)));
  } else {
    for (size_t i = 0; i < count; ++i) seeds.push_back(static_cast<unsigned>(i * (kSeededKills / count) + 1));
  }
  return seeds;
}

class InstallerSeededKills : public testing::TestWithParam<int> {};

TEST_P(InstallerSeededKills, SigkillAtSeededMomentsLeavesThePluginAndARerunCompletes) {
  const std::vector<unsigned> seeds = share_of(kill_seeds(), GetParam(), kSeededShards);
  if (seeds.empty()) {
    std::cout << "no seed falls to this shard" << std::endl;
    return;
  }
  const std::vector<std::string> traced[2] = {traced_steps(false), traced_steps(true)};
  for (const std::vector<std::string>& kinds : traced)
    ASSERT_LT(first_install_step(kinds), static_cast<long>(kinds.size()));

  // Each seed alone gives its kill: the file system, the step and the moment after it.
  struct SeededKill {
    unsigned seed;
    bool cross_device;
    long k;
    int delay_us;
  };
  std::vector<SeededKill> kills;
  for (unsigned seed : seeds) {
    std::mt19937 rng(seed);
    SeededKill kill{seed, std::uniform_int_distribution<int>(0, 1)(rng) == 1, 0, 0};
    const std::vector<std::string>& kinds = traced[kill.cross_device ? 1 : 0];
    kill.k = std::uniform_int_distribution<long>(first_install_step(kinds), static_cast<long>(kinds.size()) - 1)(rng);
    kill.delay_us = std::uniform_int_distribution<int>(0, 2000)(rng);
    std::cout << "seeded kill: seed " << seed << " (VELBRIN_KILL_SEED=" << seed << " replays it): "
              << (kill.cross_device ? "across file systems" : "on one file system") << ", step " << kill.k << " ("
              << kinds[static_cast<size_t>(kill.k - 1)] << ") and " << kill.delay_us << " us" << std::endl;
    kills.push_back(kill);
  }

  const std::vector<std::string> faults = run_jobs(kills.size(), [&](size_t i) -> std::string {
    const SeededKill& kill = kills[i];
    const fs::path world = base() / ("s" + std::to_string(i));
    make_world(world, kill.cross_device);
    ChildOptions options = options_for(world, kill.cross_device);
    options.environment["VELBRIN_STOP_AT"] = std::to_string(kill.k) + "," + std::to_string(kill.k + 1);
    installer_e2e::Child victim(options);
    std::string fault;
    if (!victim.wait_stopped()) {
      fault = "never reached its step:\n" + victim.wait().output;
    } else {
      ::kill(victim.pid(), SIGCONT);
      std::this_thread::sleep_for(std::chrono::microseconds(kill.delay_us));
      // Stopped again at the next step at the latest: it cannot have ended.
      if (victim.ended()) fault = "ended before it was killed:\n" + victim.wait().output;
      victim.kill_now();
      const ChildEnd end = victim.wait();
      if (end.signal != SIGKILL) fault += "not running when killed (exit code " + std::to_string(end.exit_code) + ")\n";
      fault += check_and_rerun(world, kill.cross_device, victim.pid());
    }
    remove_world(world);
    return fault.empty() ? fault : "seed " + std::to_string(kill.seed) + ":\n" + fault;
  });
  EXPECT_TRUE(faults.empty()) << faults.size() << " of " << kills.size() << " kills failed; the first:\n"
                              << (faults.empty() ? "" : faults[0]);
}

INSTANTIATE_TEST_SUITE_P(Sigkill, InstallerSeededKills, testing::Range(0, kSeededShards),
                         [](const testing::TestParamInfo<int>& info) {
                           return shard_name("Seeds", info.param, kSeededShards);
                         });

// The steps of copying the old plug-in into the trash in a traced install:
// from its trash step (the entry reserved) to the rename that puts the new
// plug-in in its place, which the copy's chunks lie between.
std::vector<long> copy_window(const std::vector<std::string>& kinds) {
  std::vector<long> window;
  const auto trash = std::find(kinds.begin(), kinds.end(), "trash");
  for (auto it = trash; it != kinds.end(); ++it) {
    window.push_back(static_cast<long>(it - kinds.begin()) + 1);
    if (*it == "rename") break;
  }
  return window;
}

// The old plug-in copied into the trash (the trash refuses its hard link, as
// for another user's file), the install ended at each step of the copy and
// killed by SIGKILL at moments inside its chunks: the name holds the old
// plug-in, the trash never lists a torn copy, and a rerun completes with
// each listed entry whole. The shards share the kills out as above.
class InstallerCopyKills : public testing::TestWithParam<int> {};

TEST_P(InstallerCopyKills, EndedWhileTheOldPluginIsCopiedIntoTheTrashListsNoTornEntry) {
  const std::vector<std::string> kinds = traced_steps(false, true);
  const std::vector<long> window = copy_window(kinds);
  // The trash step, the old plug-in's chunks and the rename.
  ASSERT_GE(window.size(), 4u);
  ASSERT_EQ(kinds[static_cast<size_t>(window.back() - 1)], "rename");
  for (size_t i = 1; i + 1 < window.size(); ++i) ASSERT_EQ(kinds[static_cast<size_t>(window[i] - 1)], "copy");

  struct CopyKill {
    long k;
    int delay_us;  // < 0: ended by the injected end at step k
  };
  std::vector<CopyKill> all;
  for (long k : window) all.push_back({k, -1});
  for (size_t i = 1; i + 1 < window.size(); ++i)
    for (int delay_us : {0, 400, 1500}) all.push_back({window[i], delay_us});
  const std::vector<CopyKill> kills =
      share_of(sampled(all, kSanitizedKills / 2), GetParam(), kCopyShards);
  const std::vector<std::string> faults = run_jobs(kills.size(), [&](size_t i) -> std::string {
    const CopyKill& kill = kills[i];
    const fs::path world = base() / ("c" + std::to_string(i));
    make_world(world, false);
    ChildOptions options = options_for(world, false, true);
    std::string fault;
    long killed_pid = 0;
    if (kill.delay_us < 0) {
      options.exit_at = kill.k;
      installer_e2e::Child child(options);
      const ChildEnd end = child.wait();
      if (end.exit_code != kInjectedEnd)
        fault = "not ended (exit code " + std::to_string(end.exit_code) + "):\n" + end.output;
    } else {
      options.environment["VELBRIN_STOP_AT"] = std::to_string(kill.k) + "," + std::to_string(kill.k + 1);
      installer_e2e::Child victim(options);
      if (!victim.wait_stopped()) return "never reached step " + std::to_string(kill.k) + ":\n" + victim.wait().output;
      ::kill(victim.pid(), SIGCONT);
      std::this_thread::sleep_for(std::chrono::microseconds(kill.delay_us));
      if (victim.ended()) fault = "ended before it was killed:\n" + victim.wait().output;
      victim.kill_now();
      if (victim.wait().signal != SIGKILL) fault += "not running when killed\n";
      killed_pid = victim.pid();
    }
    fault += installer_e2e::join(installer_e2e::listed_entry_faults(world));
    fault += check_and_rerun(world, false, killed_pid, true);
    remove_world(world);
    return fault.empty() ? fault
                         : "ended at step " + std::to_string(kill.k) + " (" + kinds[static_cast<size_t>(kill.k - 1)] +
                               (kill.delay_us < 0 ? ")" : ") and " + std::to_string(kill.delay_us) + " us") +
                               ":\n" + fault;
  });
  EXPECT_TRUE(faults.empty()) << faults.size() << " of " << kills.size() << " ends failed; the first:\n"
                              << (faults.empty() ? "" : faults[0]);
}

INSTANTIATE_TEST_SUITE_P(TrashCopy, InstallerCopyKills, testing::Range(0, kCopyShards),
                         [](const testing::TestParamInfo<int>& info) {
                           return shard_name("Copy", info.param, kCopyShards);
                         });

}  // namespace
