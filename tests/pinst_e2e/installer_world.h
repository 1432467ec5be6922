// The emulated world an installer run starts from: the proposed VST folder
// already holds an older version of every target (the plug-in and the
// sixteen other files), as an earlier release left it. And what a run may
// leave there: every target its old or its new self, never torn.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "trash_entries.h"

namespace installer_e2e {

// The folder the installer proposes in a fresh world.
inline const std::string kProposed = "C:\\Program Files";

struct Target {
  std::string rc_id;
  bool is_plugin = false;
  std::string pattern;     // "!plugin_path!\..."
  std::string new_bytes;   // the built file the install writes
  std::string old_bytes;   // what the earlier release left
};

const std::vector<Target>& targets();
// The plug-in among them (throws where the payload holds none).
const Target& plugin_target();
std::string built_file(const std::string& rc_id);

// A target's host path in `world` when installed into `folder` (Windows form).
std::filesystem::path target_path(const std::filesystem::path& world, const Target& target,
                                  const std::string& folder = kProposed);
// The host path of a Windows path on the world's drive C:.
std::filesystem::path host_path(const std::filesystem::path& world, const std::string& windows_path);

// Empties `world` and puts the old release into the proposed folder.
void make_world(const std::filesystem::path& world);

// Each returns what is wrong, one line per fault; empty when nothing is.
// Every target old or new, the plug-in never absent, nothing else beside
// them (no staged copy); the old plug-in whole in the trash once the new one
// is in place. A process killed by a signal may have been stopped in the
// moment between naming a finished copy beside its target and renaming it
// over the target: where `killed_pid` is given, staged copies are let be (a
// run's staged names are private to it; the next run removes them).
std::vector<std::string> old_or_new_faults(const std::filesystem::path& world, long killed_pid = 0);
// The trash holds the old plug-in whole (and at most one more plug-in, the
// new one a rerun replaced in turn), each with an info file a desktop trash
// reader takes: the plug-in's original path and the deletion date.
std::vector<std::string> trash_faults(const std::filesystem::path& world);
// What a trash reader would find torn after an end: every file in the trash
// is the old plug-in whole (or the new one, which a rerun replaced in turn),
// and nothing but entries is there. An info may name a file not yet made:
// the next run completes that entry.
std::vector<std::string> listed_entry_faults(const std::filesystem::path& world);
// Every target new in `folder`, readable by all, executable by all when it
// is the plug-in and by none otherwise, writable by no other.
std::vector<std::string> all_new_faults(const std::filesystem::path& world, const std::string& folder = kProposed);
// Every old target where it was, and nothing else below the proposed folder.
std::vector<std::string> untouched_faults(const std::filesystem::path& world);

// Writes `text` as the whole file, making its folders.
void write_text(const std::filesystem::path& path, const std::string& text);
// A target's place below a folder given as a Linux path.
std::filesystem::path in_folder(const std::filesystem::path& folder, const Target& target);
// The input that accepts the first pages, types each folder in turn into
// the folder page's field (Next after each: a refused one is typed over by
// the next) and installs.
std::string typing_input(const std::vector<std::string>& folders);
inline std::string typing_input(const std::string& folder) { return typing_input(std::vector<std::string>{folder}); }
std::string read_bytes(const std::filesystem::path& path);
std::string join(const std::vector<std::string>& lines);

// Every item below `root` but those below `skipped`, links not followed:
// its kind, mode, owner and content (a link's text), by path.
std::map<std::string, std::string> snapshot(const std::filesystem::path& root,
                                            const std::vector<std::filesystem::path>& skipped);
// What differs between two snapshots, one line per item ("" when nothing does).
std::string changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after);
// Every target new below `folder` (a Linux path), each folder on its way a
// real folder (no link); one line per fault.
std::string placed_faults(const std::filesystem::path& folder);
// Makes `folder` as root's own, where a link planted by another user would
// send the install: a readme, and a file only root may read.
void make_roots_own(const std::filesystem::path& folder);
using testsupport::percent_decoded;

// A folder of the test's own below the temporary folder, which every user
// may enter: another user a run is started as reaches its home, input and
// shared folder there. Made empty ("velbrin-<name>-<pid>"), removed however
// the test ends.
class SharedBase {
 public:
  explicit SharedBase(const std::string& name);
  ~SharedBase();
  SharedBase(const SharedBase&) = delete;
  SharedBase& operator=(const SharedBase&) = delete;

  const std::filesystem::path& path() const { return _path; }
  std::filesystem::path operator/(const std::filesystem::path& below) const { return _path / below; }

 private:
  std::filesystem::path _path;
};

}  // namespace installer_e2e
