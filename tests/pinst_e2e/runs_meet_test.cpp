// Two installers that meet: started together into one folder over an older
// plug-in, by one user (a double start, a script) or, as nobody, over
// another user's plug-in in a shared folder. Whatever the interleaving, the
// plug-in's name ends holding a whole new plug-in and the old plug-in is
// whole in an entry of the trash that a trash reader lists; a run that does
// not install says why and exits non-zero.
//
// The free rounds take whatever interleaving the machine gives; one
// interleaving that loses the old plug-in where a run takes another's
// reservation for an ended run's is made every time: one installer stopped
// at its trash step (its entry reserved, its item not yet kept) while the
// other installs whole, or while an item that reserved nothing is put at
// the entry's name.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "installer_child.h"
#include "install_scene.h"
#include "installer_world.h"

namespace {

namespace fs = std::filesystem;
using installer_e2e::ChildEnd;
using installer_e2e::ChildOptions;
using installer_e2e::Target;
using installer_e2e::in_folder;
using installer_e2e::write_text;
using installer_e2e::plugin_target;
using installer_e2e::SharedBase;

constexpr int kRounds = 30;
// Each shard a test case of its own, a third of the rounds: on 2 busy cores
// a round is two installer runs at once.
constexpr int kShards = 3;

// The folder `root`, emptied.
fs::path emptied(const fs::path& root) {
  fs::remove_all(root);
  return root;
}

// One round's scene, with the old plug-in in the chosen folder; `user`: the
// runs' user ("" root), the old plug-in root's, in a folder all may write.
struct Round : installer_e2e::Scene {
  std::string user;

  Round(const fs::path& root, const std::string& run_user) : Scene(emptied(root)), user(run_user) {
    with_old_plugin();
    if (!user.empty()) shared(0777);
  }

  // An installer run of this round; `output` names its output file.
  ChildOptions options(const std::string& output) const { return Scene::options(output, user); }
};

// What a trash reader lists for the plug-in's path: each entry naming it,
// with its item's bytes (a file) or a fault; why any entry is not listed
// goes to the faults too.
std::vector<std::string> listed_for(const Round& round, std::string& faults) {
  std::vector<std::string> listed;
  for (const testsupport::TrashEntry& e : testsupport::listed_entries(round.trash(), faults)) {
    if (e.path != round.plugin().string()) continue;
    if (!fs::is_regular_file(fs::symlink_status(e.item))) {
      faults += e.info.filename().string() + " names no file\n";
      continue;
    }
    listed.push_back(e.content);
  }
  return listed;
}

// What is wrong after two runs that met (empty when nothing is).
std::string round_faults(const Round& round, const ChildEnd ends[2]) {
  std::string faults;
  const Target& plugin = plugin_target();
  bool installed = false;
  for (int i = 0; i < 2; ++i) {
    if (ends[i].exit_code == 0) {
      installed = true;
      continue;
    }
    // A run that does not install says why, beside the line of its log.
    std::string said;
    std::istringstream lines(ends[i].output);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line.rfind("opening log ", 0) != 0) said += line + "\n";
    if (ends[i].exit_code < 0 || said.empty())
      faults += "run " + std::to_string(i) + " ended with code " + std::to_string(ends[i].exit_code) + ", signal " +
                std::to_string(ends[i].signal) + ", saying nothing:\n" + ends[i].output;
  }
  if (!installed) faults += "neither run installed:\n" + ends[0].output + ends[1].output;
  const std::string at_name = installer_e2e::read_bytes(round.plugin());
  if (installed && at_name != plugin.new_bytes)
    faults += "the plug-in's name holds " + std::to_string(at_name.size()) + " bytes, not the new plug-in\n";
  const std::vector<std::string> listed = listed_for(round, faults);
  bool old_kept = false;
  for (const std::string& bytes : listed) {
    old_kept = old_kept || bytes == plugin.old_bytes;
    if (bytes != plugin.old_bytes && bytes != plugin.new_bytes)
      faults += "a listed entry holds " + std::to_string(bytes.size()) + " bytes, neither plug-in whole\n";
  }
  if (at_name != plugin.old_bytes && !old_kept)
    faults += "the old plug-in is nowhere: " + std::to_string(listed.size()) + " listed entries for its path\n";
  return faults;
}

// `rounds` rounds of two installers started together; the faults of each.
std::string meet(const fs::path& root, const std::string& user, int rounds) {
  std::string faults;
  for (int r = 0; r < rounds; ++r) {
    const Round round(root / std::to_string(r), user);
    installer_e2e::Child first(round.options("first"));
    installer_e2e::Child second(round.options("second"));
    const ChildEnd ends[2] = {first.wait(), second.wait()};
    const std::string fault = round_faults(round, ends);
    if (!fault.empty()) faults += "round " + std::to_string(r) + ":\n" + fault;
    fs::remove_all(root / std::to_string(r));
  }
  return faults;
}

int rounds_of_shard(int shard) { return kRounds / kShards + (shard < kRounds % kShards ? 1 : 0); }

std::string shard_name(const testing::TestParamInfo<int>& info) {
  return "Shard" + std::to_string(info.param + 1) + "of" + std::to_string(kShards);
}

class InstallersThatMeet : public testing::TestWithParam<int> {};

TEST_P(InstallersThatMeet, TwoStartedTogetherKeepTheOldPluginAndLeaveTheNewOneWhole) {
  const SharedBase place("meet-root" + std::to_string(GetParam()));
  EXPECT_EQ(meet(place.path(), "", rounds_of_shard(GetParam())), "");
}

// The runs as nobody, the old plug-in root's in a folder all may write,
// where the system refuses nobody a hard link of it: each keeps a copy.
// Starting the installer as another user needs root.
TEST_P(InstallersThatMeet, TwoStartedTogetherAsAnotherUserKeepTheOldPluginAndLeaveTheNewOneWhole) {
  if (getuid() != 0) GTEST_SKIP() << "the installers run as nobody here: run as root";
  const SharedBase place("meet-nobody" + std::to_string(GetParam()));
  EXPECT_EQ(meet(place.path(), "nobody", rounds_of_shard(GetParam())), "");
}

INSTANTIATE_TEST_SUITE_P(Rounds, InstallersThatMeet, testing::Range(0, kShards), shard_name);

// Two runs of one user whose umask is 077, into a folder others may write
// (where what is put below a folder an install made is watched): each run's
// folders are private for a moment after they take their names, until that
// run opens them to all, and the other run meets them so, at a name it is
// making a folder at or below a folder it made. Both install whole, in
// every round (40, in two shards).
class InstallersThatMeetUnderAPrivateUmask : public testing::TestWithParam<int> {};

TEST_P(InstallersThatMeetUnderAPrivateUmask, BothRunsOfOneUserInstallEveryFile) {
  constexpr int kPrivateRounds = 20;
  const SharedBase place("meet-umask" + std::to_string(GetParam()));
  std::string faults;
  for (int r = 0; r < kPrivateRounds; ++r) {
    const Round round(place.path() / std::to_string(r), "");
    fs::permissions(round.chosen, static_cast<fs::perms>(0777));
    ChildEnd ends[2];
    {
      ChildOptions options[2] = {round.options("first"), round.options("second")};
      for (ChildOptions& o : options) o.wrapper = {"/bin/sh", "-c", "umask 077 && exec \"$0\""};
      installer_e2e::Child first(options[0]);
      installer_e2e::Child second(options[1]);
      ends[0] = first.wait();
      ends[1] = second.wait();
    }
    std::string fault;
    for (int i = 0; i < 2; ++i)
      if (ends[i].exit_code != 0)
        fault += "run " + std::to_string(i) + " ended with code " + std::to_string(ends[i].exit_code) + ":\n" +
                 ends[i].output;
    for (const Target& t : installer_e2e::targets())
      if (installer_e2e::read_bytes(in_folder(round.chosen, t)) != t.new_bytes)
        fault += t.pattern + " is not the new one\n";
    if (!fault.empty()) faults += "round " + std::to_string(r) + ":\n" + fault;
    fs::remove_all(place.path() / std::to_string(r));
  }
  EXPECT_EQ(faults, "");
}

INSTANTIATE_TEST_SUITE_P(Rounds, InstallersThatMeetUnderAPrivateUmask, testing::Range(0, 2),
                         [](const testing::TestParamInfo<int>& info) {
                           return "Shard" + std::to_string(info.param + 1) + "of2";
                         });

// The first trash step of an install in `round` (1-based), 0 where none.
long first_trash_step(const Round& round) {
  ChildOptions options = round.options("traced");
  options.trace = round.work / "traced.trace";
  installer_e2e::Child child(options);
  const ChildEnd end = child.wait();
  EXPECT_EQ(end.exit_code, 0) << end.output;
  std::ifstream in(options.trace);
  long number = 0;
  std::string kind;
  while (in >> number >> kind)
    if (kind == "trash") return number;
  return 0;
}

// The entry the stopped run reserved: the one info whose item is missing.
std::string reserved_entry(const Round& round) {
  std::string found;
  for (const testsupport::TrashEntry& e : testsupport::trash_entries(round.trash()))
    if (!e.info.empty() && e.content == "(none)") found = e.name;
  return found;
}

TEST(InstallersThatMeetStepwise, ARunHoldingItsReservationKeepsItWhateverMeetsIt) {
  struct Case {
    const char* name;
    // What meets the stopped run; what is wrong after (empty when nothing is).
    std::function<std::string(const Round& round, const std::string& entry)> meet;
    std::function<std::string(const Round& round, const std::string& entry)> after;
  };
  const std::string planted = "an item of the trash that reserved no name\n";
  const std::vector<Case> cases = {
      {"another installer runs whole",
       [](const Round& round, const std::string&) {
         installer_e2e::Child other(round.options("other"));
         const ChildEnd end = other.wait();
         return end.exit_code == 0 ? std::string() : "the other run failed:\n" + end.output;
       },
       [](const Round&, const std::string&) { return std::string(); }},
      {"an item is put at the entry's name",
       [&](const Round& round, const std::string& entry) {
         write_text(round.trash() / "files" / entry, planted);
         return std::string();
       },
       [&](const Round& round, const std::string& entry) {
         return installer_e2e::read_bytes(round.trash() / "files" / entry) == planted
                    ? std::string()
                    : "the item put at " + entry + " was replaced\n";
       }},
  };
  const SharedBase place("meet-stepwise");
  const long step = first_trash_step(Round(place.path() / "traced", ""));
  ASSERT_GT(step, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Round round(place.path() / "round", "");
    ChildOptions options = round.options("stopped");
    options.environment["VELBRIN_STOP_AT"] = std::to_string(step);
    installer_e2e::Child stopped(options);
    ASSERT_TRUE(stopped.wait_stopped()) << stopped.wait().output;
    const std::string entry = reserved_entry(round);
    EXPECT_FALSE(entry.empty());
    const std::string met = c.meet(round, entry);
    ::kill(stopped.pid(), SIGCONT);
    const ChildEnd ends[2] = {stopped.wait(), ChildEnd{0, 0, "(the other run)\n"}};
    EXPECT_EQ(met, "");
    EXPECT_EQ(ends[0].exit_code, 0) << ends[0].output;
    EXPECT_EQ(round_faults(round, ends), "");
    EXPECT_EQ(c.after(round, entry), "");
  }
}

}  // namespace
