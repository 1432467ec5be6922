// The release notes' menu entry as a Linux user's install leaves it, when
// the run ends at any moment of writing it, and when it cannot be written:
// the desktop's menu folders hold only whole entries, never a folder of the
// link's way (the submenus are directory entries) and, once a later run has
// written the entry again, nothing but the entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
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
const std::string kEntry = "tarvel-velbrin-vst2-release-notes";

fs::path scratch() { return fs::path(win32test::world_folder()) / "menu-entry"; }

// An install with the accept input into a fresh home's proposed folder.
ChildOptions fresh_home_run(const std::string& name) {
  const fs::path root = scratch() / name;
  fs::remove_all(root);
  return installer_e2e::home_run(root / "run", root / "home", root / "tmp", "");
}

// The menu folders of a home and what each holds: "name/" for a folder.
std::string menu_listing(const fs::path& home) {
  std::string listing;
  for (const char* folder : {".local/share/applications", ".local/share/desktop-directories",
                             ".config/menus/applications-merged"}) {
    std::set<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(home / folder, error))
      names.insert(e.path().filename().string() + (e.is_directory() ? "/" : ""));
    listing += std::string(folder) + ":";
    for (const std::string& name : names) listing += " " + name;
    listing += "\n";
  }
  return listing;
}

const std::string kWholeMenu =
    ".local/share/applications: " + kEntry + ".desktop\n" +
    ".local/share/desktop-directories: tarvel-velbrin-vst2.directory tarvel.directory\n" +
    ".config/menus/applications-merged: " + kEntry + ".menu\n";

const std::string kNoMenu =
    ".local/share/applications:\n.local/share/desktop-directories:\n.config/menus/applications-merged:\n";

// The steps that make the menu entry: from the install's last change of a
// target (its last rename or trash move) on, each that makes a folder or
// writes an entry, the one after it, and the run's last.
std::vector<long> menu_steps() {
  ChildOptions options = fresh_home_run("traced");
  options.trace = scratch() / "traced.trace";
  installer_e2e::Child child(options);
  const ChildEnd end = child.wait();
  EXPECT_EQ(end.exit_code, 0) << end.output;
  EXPECT_EQ(menu_listing(options.home), kWholeMenu);
  std::vector<std::string> kinds;
  std::ifstream in(options.trace);
  long number = 0;
  std::string kind;
  while (in >> number >> kind) kinds.push_back(kind);
  long last_change = 0;
  for (size_t k = 0; k < kinds.size(); ++k)
    if (kinds[k] == "rename" || kinds[k] == "trash") last_change = static_cast<long>(k) + 1;
  std::set<long> steps;
  for (long k = last_change + 1; k <= static_cast<long>(kinds.size()); ++k) {
    const std::string& step_kind = kinds[static_cast<size_t>(k - 1)];
    if (step_kind == "folder" || step_kind == "entry" || k == static_cast<long>(kinds.size())) {
      steps.insert(k);
      if (k < static_cast<long>(kinds.size())) steps.insert(k + 1);
    }
  }
  return {steps.begin(), steps.end()};
}

// What is wrong in the menu folders of a run ended at a step: a folder, or a
// file that is neither an entry nor one being written for an entry.
std::string ended_faults(const fs::path& home) {
  std::string faults;
  const std::set<std::string> entries = {kEntry + ".desktop", "tarvel-velbrin-vst2.directory", "tarvel.directory",
                                         kEntry + ".menu"};
  for (const char* folder : {".local/share/applications", ".local/share/desktop-directories",
                             ".config/menus/applications-merged"}) {
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(home / folder, error)) {
      const std::string name = e.path().filename().string();
      const size_t writing = name.find(".velbrin-");
      if (e.is_directory() || !entries.count(writing == std::string::npos ? name : name.substr(0, writing)))
        faults += e.path().string() + " is left\n";
    }
  }
  return faults;
}

TEST(InstallerMenuEntry, ARunEndedAtAnyStepOfTheMenuEntryLeavesNoFolderAndARerunOnlyTheEntries) {
  const std::vector<long> steps = menu_steps();
  ASSERT_FALSE(steps.empty());
  // Two runs at a time: each pair ended, then each run again.
  for (size_t i = 0; i < steps.size(); i += 2) {
    std::vector<ChildOptions> runs;
    for (size_t j = i; j < std::min(i + 2, steps.size()); ++j) {
      runs.push_back(fresh_home_run("ended-" + std::to_string(steps[j])));
      runs.back().exit_at = steps[j];
    }
    std::vector<std::unique_ptr<installer_e2e::Child>> children;
    for (const ChildOptions& options : runs) children.push_back(std::make_unique<installer_e2e::Child>(options));
    for (size_t j = 0; j < children.size(); ++j) {
      SCOPED_TRACE("ended at step " + std::to_string(steps[i + j]));
      const ChildEnd end = children[j]->wait();
      EXPECT_TRUE(end.exit_code == kInjectedEnd || (end.exit_code == 0 && i + j + 1 == steps.size())) << end.output;
      EXPECT_EQ(ended_faults(runs[j].home), "");
    }
    children.clear();
    for (ChildOptions& options : runs) {
      options.exit_at = 0;
      children.push_back(std::make_unique<installer_e2e::Child>(options));
    }
    for (size_t j = 0; j < children.size(); ++j) {
      SCOPED_TRACE("run again after the end at step " + std::to_string(steps[i + j]));
      const ChildEnd end = children[j]->wait();
      EXPECT_EQ(end.exit_code, 0) << end.output;
      EXPECT_EQ(menu_listing(runs[j].home), kWholeMenu);
    }
    for (const ChildOptions& options : runs) fs::remove_all(options.home.parent_path());
  }
}

// A menu entry that cannot be written fails the install and leaves the
// menu folders as they were: nothing written before the failing file stays.
TEST(InstallerMenuEntry, AMenuEntryThatCannotBeWrittenLeavesNothingInTheMenu) {
  struct Case {
    const char* name;
    const char* blocked;  // a file where this folder of the menu would be
  };
  const std::vector<Case> cases = {
      {"no directory entry can be written", ".local/share/desktop-directories"},
      {"the merged menu cannot be written after the directory entries", ".config/menus/applications-merged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildOptions options = fresh_home_run("blocked");
    installer_e2e::write_text(options.home / c.blocked, "a file of the user's\n");
    installer_e2e::Child child(options);
    const ChildEnd end = child.wait();
    EXPECT_EQ(end.exit_code, 2) << end.output;
    EXPECT_NE(end.output.find("can't create shortcut to Release Notes"), std::string::npos) << end.output;
    EXPECT_EQ(installer_e2e::read_text(options.home / c.blocked), "a file of the user's\n");
    EXPECT_EQ(menu_listing(options.home), kNoMenu);
  }
}

}  // namespace
