// The place an install runs in as a Linux user, as the tests that start the
// installer among other users' folders build it: below a folder every user
// may enter, the runs' home, their private temporary folder, the folder
// typed into the folder page, and the tests' own folder with the input that
// types it and the runs' output. A run started as another user is given
// the home and the temporary folder.
//
//   const installer_e2e::Scene scene("made-entry");   // below a SharedBase of its own
//   scene.shared(0777).with_old_plugin();
//   installer_e2e::Child child(scene.options("run", "nobody"));
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "installer_child.h"
#include "installer_world.h"

namespace installer_e2e {

class Scene {
 public:
  // A scene in a shared base of its own ("velbrin-<name>-<pid>", removed
  // when the scene goes), typing `chosen`, a folder below the base by its
  // name (made).
  explicit Scene(const std::string& name, const std::filesystem::path& chosen = "vst");
  explicit Scene(const char* name) : Scene(std::string(name)) {}
  // A scene in `base` (made; what is there stays), typing `chosen`: a
  // folder below `base` by its name, or any folder by its absolute path
  // (made where missing).
  explicit Scene(const std::filesystem::path& base, const std::filesystem::path& chosen = "vst");
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

 private:
  Scene(const std::string* name, const std::filesystem::path& base, const std::filesystem::path& chosen);

  std::optional<SharedBase> _place;  // first: the paths below are in it

 public:
  const std::filesystem::path base, home, tmp, chosen, work;

  // The chosen folder given `mode` (0777: every user may write it).
  const Scene& shared(mode_t mode) const;
  // The old plug-in in the chosen folder, or every old target there.
  const Scene& with_old_plugin() const;
  const Scene& with_old_release() const;

  std::filesystem::path input() const { return work / "typed.txt"; }
  std::filesystem::path plugin() const;
  bool holds_new_plugin() const;
  // The home's trash.
  std::filesystem::path trash() const { return home / ".local/share/Trash"; }

  // A run typing the chosen folder, its output named `run` in the tests'
  // folder, its pictures in the home; as `user` where one is given (the
  // test being root).
  ChildOptions options(const std::string& run, const std::string& user = "") const;
};

}  // namespace installer_e2e
