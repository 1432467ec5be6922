/*
 * Builds the folders that a run of the installer as a Linux user needs, and hands out the options
 * for such runs. The three public constructors all lead to the private one. It makes the home, a
 * temporary folder only its owner may enter, the chosen folder and the tests' folder, then writes
 * the input that types the chosen folder. `shared` and the `with_` calls return the scene, so a
 * test chains them before it starts a child from `options`.
 */
#include "install_scene.h"

#include <stdexcept>

namespace installer_e2e {

namespace fs = std::filesystem;

Scene::Scene(const std::string& name, const fs::path& chosen_folder) : Scene(&name, {}, chosen_folder) {}

Scene::Scene(const fs::path& base_folder, const fs::path& chosen_folder) : Scene(nullptr, base_folder, chosen_folder) {}

// `base` is read from `_place` when a name is given, so `_place` must be built before the paths;
// with no name, `base_folder` is used as given.
Scene::Scene(const std::string* name, const fs::path& base_folder, const fs::path& chosen_folder)
    : _place(name ? std::optional<SharedBase>(std::in_place, *name) : std::optional<SharedBase>()),
      base(_place ? _place->path() : base_folder),
      home(base / "home"),
      tmp(base / "tmp"),
      chosen(chosen_folder.is_absolute() ? chosen_folder : base / chosen_folder),
      work(base / "test") {
  for (const fs::path& p : {home, tmp, chosen, work}) fs::create_directories(p);
  // Only the owner may enter tmp, whatever mode the umask left it.
  fs::permissions(tmp, static_cast<fs::perms>(0700));
  write_text(input(), typing_input(chosen));
}

const Scene& Scene::shared(mode_t mode) const {
  fs::permissions(chosen, static_cast<fs::perms>(mode));
  return *this;
}

const Scene& Scene::with_old_plugin() const {
  write_text(plugin(), plugin_target().old_bytes);
  return *this;
}

const Scene& Scene::with_old_release() const {
  for (const Target& t : targets()) write_text(in_folder(chosen, t), t.old_bytes);
  return *this;
}

fs::path Scene::plugin() const { return in_folder(chosen, plugin_target()); }

bool Scene::holds_new_plugin() const {
  // Uses symlink_status, so a link at the plug-in's path fails even when it leads to the new
  // bytes.
  return fs::is_regular_file(fs::symlink_status(plugin())) && read_bytes(plugin()) == plugin_target().new_bytes;
}

ChildOptions Scene::options(const std::string& run, const std::string& user) const {
  ChildOptions o = home_run(work / run, home, tmp, input());
  // Runs of a scene may share its home: each its own pictures, where the
  // run's user may write.
  o.pages = home / (run + "-pages");
  if (!user.empty()) {
    const std::string faults = run_as(o, user);
    // If the home or the temporary folder cannot be given to the user, the run fails before it
    // starts.
    if (!faults.empty()) throw std::runtime_error(faults);
  }
  return o;
}

}  // namespace installer_e2e
