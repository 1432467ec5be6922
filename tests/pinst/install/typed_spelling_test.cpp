// A few hundred typed forms of the install folder, each from a seed, taken
// through the folder page's test and installed by the install sequence on
// the stand-in (the chosen folder registered as the installer registers it,
// the privileged operations, the trash): whatever the spelling, the install
// acts on the folder its name says, read by name, and on nothing else. A
// failing form prints its seed; VELBRIN_SPELLING_SEED=<seed> runs that form
// alone, VELBRIN_SPELLING_FORMS=<n> the seeds 1 to n.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Engine.h"
#include "InstallSequence.h"
#include "PrivilegedOp.h"
#include "install_test_util.h"
#include "trash_entries.h"
#include "typed_spelling.h"
#include "win32/chosen_folder.h"
#include "win32/user_paths.h"
#include "win32_testing.h"

namespace {

namespace fs = std::filesystem;
using spelling::Form;
using spelling::Kind;
using spelling::kPlugin;

constexpr uint64_t kDefaultForms = 300;

// The seeds of this run.
std::vector<uint64_t> seeds() {
  if (const char* one = std::getenv("VELBRIN_SPELLING_SEED")) return {std::strtoull(one, nullptr, 10)};
  uint64_t count = kDefaultForms;
  if (const char* forms = std::getenv("VELBRIN_SPELLING_FORMS")) count = std::strtoull(forms, nullptr, 10);
  std::vector<uint64_t> all;
  for (uint64_t seed = 1; seed <= count; ++seed) all.push_back(seed);
  return all;
}

// Where the forms are made: everything a form (or a reader that gets ".."
// wrong by a few names) can reach lies below `root`.
struct Place {
  fs::path root;
  fs::path base;
  std::vector<std::string> base_parts;
  std::string key(const std::string& below_base) const {
    return (below_base.empty() ? base : base / below_base).lexically_relative(root).string();
  }
};

Place place() {
  Place p;
  p.root = fs::path(win32test::world_folder()) / "spelling";
  p.base = p.root / "one" / "two" / "base";
  p.base_parts = spelling::named_parts(p.base.string());
  return p;
}

struct Payload {
  std::string plugin = install_test::read_file(SPELLING_PLUGIN_FILE);
  std::string readme = install_test::read_file(SPELLING_README_FILE);
};

std::string described_form(const Form& form, const spelling::Named& named) {
  return "seed " + std::to_string(form.seed) + " (VELBRIN_SPELLING_SEED=" + std::to_string(form.seed) +
         " runs it alone): typed \"" + form.typed + "\", by name " + named.path +
         (named.folder ? " (a folder)" : " (no folder)") + "\n";
}

// What went wrong with one form, a line each; empty when nothing did.
std::string faults_of(nuv::pinst::Engine& engine, const Place& p, const Payload& payload, const Form& form) {
  // Each form is a run of its own: nothing chosen yet when its folder is typed.
  win32::choose_folder("!plugin_path!", "");
  std::error_code ignored;
  fs::remove_all(p.root, ignored);
  fs::remove_all(install_test::trash_folder(), ignored);
  spelling::make_scene(p.base);
  const std::map<std::string, std::string> before = spelling::snapshot(p.root);
  const spelling::Named named = spelling::name_of(form.typed, p.base_parts);
  if (!named.inside) return "  the form names " + named.path + ", outside the scene\n";
  std::string faults;

  // The folder as the installer's text field hands it to the script.
  const std::string folder = win32::path_from_user(form.typed);
  const bool accepted = engine.api_sys_check_dir_path(folder);
  if (accepted != named.folder)
    faults += accepted ? "  the folder page takes it\n" : "  the folder page refuses it\n";
  if (!accepted || !named.folder) return faults + spelling::differences(before, spelling::snapshot(p.root));

  // The tables as the scripts fill them: the old plug-in named with "/",
  // the targets with "\".
  nuv::pinst::InstallSequence sequence(engine);
  sequence.substitute("!plugin_path!", folder);
  sequence.trash("p", folder + "/" + kPlugin);
  sequence.describe("p", "!plugin_path!\\Tarvel\\Velbrin VST2\\readme.txt", "readme", "Id_readme", "r", 100);
  sequence.describe("p", "!plugin_path!\\" + kPlugin, "plug-in", "Id_plugin", "rx", 100);

  const std::string plugin = spelling::below(named.real, kPlugin);
  const spelling::Item* old = spelling::item_at(plugin);
  if (nuv::pinst::PrivilegedOp::occupied(folder + "\\" + kPlugin) != (old != nullptr))
    faults += old ? "  the old plug-in is not seen\n" : "  a plug-in is seen where there is none\n";
  const bool installed = sequence.install({"p"});

  // The new plug-in in the named folder, the document's folders made where
  // they are missing; a link at one of them refuses the document.
  std::map<std::string, std::string> expected = before;
  expected[p.key(plugin)] = spelling::described(Kind::kFile, 0644, payload.plugin);
  std::string documents = named.real;
  bool refused = false;
  for (const std::string& name : spelling::kDocumentFolders) {
    documents = spelling::below(documents, name);
    const spelling::Item* item = spelling::item_at(documents);
    if (!item) {
      expected[p.key(documents)] = spelling::described(Kind::kFolder, 0755, "");
    } else if (item->kind != Kind::kFolder) {
      refused = true;
      break;
    }
  }
  if (!refused)
    expected[p.key(spelling::below(documents, "readme.txt"))] = spelling::described(Kind::kFile, 0644, payload.readme);
  if (installed == refused) faults += installed ? "  the install took the document's linked folder\n" : "  the install failed\n";
  faults += spelling::differences(expected, spelling::snapshot(p.root));

  // The old plug-in in the trash, under the plain path of the folder named.
  std::string trash;
  for (const testsupport::TrashEntry& e : testsupport::trash_entries(install_test::trash_folder())) {
    if (old && e.path == named.path + "/" + kPlugin && e.content == old->text) {
      old = nullptr;
    } else {
      trash += "  the trash holds " + e.name + " from " + e.path + "\n";
    }
  }
  if (old) faults += "  the old plug-in is not in the trash as " + named.path + "/" + kPlugin + "\n";
  return faults + trash;
}

TEST(TypedSpelling, EveryFormInstallsIntoTheFolderItsNameSays) {
  const Place p = place();
  const Payload payload;
  ASSERT_FALSE(payload.plugin.empty());
  ASSERT_FALSE(payload.readme.empty());
  std::vector<std::string> failures;
  size_t forms = 0;
  pinst_test::FakeGui gui;
  bool finished = false;
  {
    pinst_test::GuiSession session(gui);
    nuv::pinst::Engine engine;
    engine.set_user_paths({{}, {}, &win32::choose_folder});
    session.serve(&engine);
    finished = session.run_script([&] {
      for (const uint64_t seed : seeds()) {
        const Form form = spelling::generate(seed, p.base_parts);
        const std::string faults = faults_of(engine, p, payload, form);
        ++forms;
        if (!faults.empty()) failures.push_back(described_form(form, spelling::name_of(form.typed, p.base_parts)) + faults);
      }
      win32::choose_folder("!plugin_path!", "");
    });
  }
  ASSERT_TRUE(finished);
  std::error_code ignored;
  fs::remove_all(p.root, ignored);
  EXPECT_EQ(forms, seeds().size());
  // The first few failures in full; the count of all.
  for (size_t i = 0; i < failures.size() && i < 12; ++i) ADD_FAILURE() << failures[i];
  EXPECT_EQ(failures.size(), 0u) << "of " << forms << " forms";
}

// The forms of the default run hold every kind of spelling that a reading
// of paths has got wrong, many times over, and most of them name a folder.
TEST(TypedSpelling, TheGeneratedFormsHoldEverySpellingOften) {
  const Place p = place();
  std::map<spelling::Feature, int> counts;
  int folders = 0;
  for (uint64_t seed = 1; seed <= kDefaultForms; ++seed) {
    const Form form = spelling::generate(seed, p.base_parts);
    const spelling::Named named = spelling::name_of(form.typed, p.base_parts);
    EXPECT_TRUE(named.inside) << "seed " << seed << ": " << form.typed;
    if (named.folder) ++folders;
    for (const spelling::Feature f : spelling::features_of(form, p.base_parts)) ++counts[f];
  }
  for (int f = 0; f <= static_cast<int>(spelling::Feature::kNamesNoFolder); ++f) {
    const auto feature = static_cast<spelling::Feature>(f);
    EXPECT_GE(counts[feature], 8) << spelling::feature_name(feature);
  }
  EXPECT_GE(folders, static_cast<int>(kDefaultForms) * 6 / 10);
}

// The model reads ".." by name, as the folder page does: the name before it
// goes whatever it is; above the root is the root.
TEST(TypedSpelling, TheModelReadsDotDotByName) {
  const Place p = place();
  const std::string b = p.base.string();
  struct Case {
    std::string typed;
    bool folder;
    std::string real;  // below the base folder
  };
  const std::vector<Case> cases = {
      {b + "/X/Y/../../S", true, "S"},
      {b + "/X/Y/Z/../../../S/", true, "S"},
      {b + "/N/../S", true, "S"},
      {b + "/LS/../S", true, "S"},
      {b + "/notes.txt/../S", true, "S"},
      {b + "/LN/../E/.", true, "E"},
      {b + "/S/sub/../.", true, "S"},
      {b + "/S/../../../../../../../../../.." + b + "/E", true, "E"},
      {b + "//LS/./U", true, "elsewhere/T/U"},
      {b + "/LS/../T", false, ""},
      {b + "/LF", false, ""},
      {b + "/N/M/..", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const spelling::Named named = spelling::name_of(c.typed, p.base_parts);
    EXPECT_TRUE(named.inside);
    EXPECT_EQ(named.folder, c.folder);
    if (c.folder) {
      EXPECT_EQ(named.real, c.real);
    }
  }
}

}  // namespace
