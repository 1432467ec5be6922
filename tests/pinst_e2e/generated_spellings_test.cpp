// A handful of generated spellings of the install folder typed into the
// installer program's folder page, each an installer run as a user runs it
// (no emulated world, the desktop trash of the user's home): one form for
// each kind of spelling that a path reading has got wrong. The program
// installs into the folder the form names, read by name, and changes nothing
// else; a form that names no folder is refused at the folder page. A
// failing form prints its seed (tests/pinst/install/typed_spelling_test.cpp
// runs the same generator's forms by the hundred).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "installer_child.h"
#include "installer_world.h"
#include "program_end.h"
#include "trash_entries.h"
#include "typed_spelling.h"

namespace {

namespace fs = std::filesystem;
using installer_e2e::ChildEnd;
using installer_e2e::Target;
using spelling::Feature;
using spelling::Form;
using spelling::Kind;

// A run's own folders: the user's home (its trash, log and menu), the
// temporary folder, the run's input, and the scene the forms are typed in.
struct Stage {
  fs::path base, home, tmp, work, root, scene;
  std::vector<std::string> scene_parts;

  Stage() {
    base = fs::temp_directory_path() / ("velbrin-spellings-" + std::to_string(getpid()));
    testsupport::remove_when_the_program_ends(base);
    home = base / "home";
    tmp = base / "tmp";
    work = base / "test";
    root = base / "s";
    scene = root / "one" / "two" / "base";
    scene_parts = spelling::named_parts(scene.string());
  }
  ~Stage() {
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }

  void reset() const {
    std::error_code ignored;
    fs::remove_all(base, ignored);
    for (const fs::path& p : {home, tmp, work}) fs::create_directories(p);
    fs::permissions(tmp, static_cast<fs::perms>(0700));
    spelling::make_scene(scene);
  }

  // Types each folder in turn (a refused one is typed over by the next) and installs.
  ChildEnd install(const std::vector<std::string>& typed) const {
    installer_e2e::write_text(work / "typed.txt", installer_e2e::typing_input(typed));
    installer_e2e::Child child(installer_e2e::home_run(work / "run", home, tmp, work / "typed.txt"));
    EXPECT_TRUE(child.started());
    return child.wait();
  }

  std::string key(const fs::path& path) const { return path.lexically_relative(root).string(); }
};

// The first seeds whose forms name a folder the install may fill (no link
// at its document folders), one for each kind of spelling, and the first
// whose form names no folder.
struct Chosen {
  Form form;
  Feature feature;
};

std::vector<Chosen> chosen_forms(const std::vector<std::string>& scene_parts) {
  const std::vector<Feature> wanted = {Feature::kTwoUp,       Feature::kUpAfterMissing, Feature::kUpAfterFolderLink,
                                       Feature::kUpAfterFile, Feature::kAboveRoot,      Feature::kUpThenTrailingDot,
                                       Feature::kNamesNoFolder};
  std::vector<Chosen> chosen;
  std::set<uint64_t> taken;
  for (const Feature feature : wanted) {
    for (uint64_t seed = 1; seed < 100000; ++seed) {
      if (taken.count(seed)) continue;
      const Form form = spelling::generate(seed, scene_parts);
      if (!spelling::features_of(form, scene_parts).count(feature)) continue;
      const spelling::Named named = spelling::name_of(form.typed, scene_parts);
      if (feature != Feature::kNamesNoFolder &&
          (!named.folder || spelling::item_at(spelling::below(named.real, spelling::kDocumentFolders[0]))))
        continue;
      chosen.push_back({form, feature});
      taken.insert(seed);
      break;
    }
  }
  return chosen;
}

// The scene as the run should leave it: the new plug-in in the folder the
// form names, the documents in the folders made below it.
std::map<std::string, std::string> expected_after(const Stage& stage, const spelling::Named& named,
                                                  std::map<std::string, std::string> items) {
  const fs::path folder = named.real.empty() ? stage.scene : stage.scene / named.real;
  fs::path made = folder;
  for (const std::string& name : spelling::kDocumentFolders) {
    made /= name;
    items[stage.key(made)] = spelling::described(Kind::kFolder, 0755, "");
  }
  for (const Target& t : installer_e2e::targets())
    items[stage.key(installer_e2e::in_folder(folder, t))] =
        spelling::described(Kind::kFile, t.is_plugin ? 0755 : 0644, t.new_bytes);
  return items;
}

TEST(GeneratedSpellings, TheInstallerInstallsIntoTheFolderTheTypedNameSays) {
  const Stage stage;
  const std::vector<Chosen> chosen = chosen_forms(stage.scene_parts);
  ASSERT_EQ(chosen.size(), 7u);
  // The form that names no folder is typed first in the first run.
  const Form refused = chosen.back().form;
  for (size_t i = 0; i + 1 < chosen.size(); ++i) {
    const Form& form = chosen[i].form;
    const spelling::Named named = spelling::name_of(form.typed, stage.scene_parts);
    SCOPED_TRACE("seed " + std::to_string(form.seed) + " (" + spelling::feature_name(chosen[i].feature) +
                 "): typed \"" + form.typed + "\", by name " + named.path);
    stage.reset();
    const std::map<std::string, std::string> before = spelling::snapshot(stage.root);
    std::vector<std::string> typed = {form.typed};
    if (i == 0) typed.insert(typed.begin(), refused.typed);
    const ChildEnd end = stage.install(typed);
    EXPECT_EQ(end.exit_code, 0) << end.output;
    const size_t refusals = [&] {
      size_t n = 0;
      for (size_t at = end.output.find("[Invalid path]"); at != std::string::npos;
           at = end.output.find("[Invalid path]", at + 1))
        ++n;
      return n;
    }();
    EXPECT_EQ(refusals, i == 0 ? 1u : 0u) << "typed first: \"" << refused.typed << "\"\n" << end.output;

    EXPECT_EQ(spelling::differences(expected_after(stage, named, before), spelling::snapshot(stage.root)), "");
    // The old plug-in, where there was one, is in the home's trash under the
    // plain path of the folder named.
    const spelling::Item* old = spelling::item_at(spelling::below(named.real, spelling::kPlugin));
    std::string trash;
    for (const testsupport::TrashEntry& e : testsupport::trash_entries(stage.home / ".local/share/Trash"))
      trash += e.name + " from " + e.path + (old && e.content == old->text ? " (the old plug-in)" : "") + "\n";
    EXPECT_EQ(trash, old ? spelling::kPlugin + " from " + named.path + "/" + spelling::kPlugin + " (the old plug-in)\n"
                         : "");
  }
}

}  // namespace
