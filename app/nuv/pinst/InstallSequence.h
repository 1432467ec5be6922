// The install's tables, filled by the scripts through nuv.inst: the described
// files of each pack, the path substitutions and the paths of each pack to
// recycle. `install` recycles the listed items, then writes each described
// file from the program's resources through a private temporary file moved
// onto its target, grants its rights and reports weighted progress. A listed
// item that is also a target of the install is not recycled ahead: the file
// written for it replaces it and sends it to the recycle bin in one step, so
// the target (the plug-in above all) is never missing. Script thread, except
// `cancel` and `close`, which any thread may call while an install runs.
//
//   sequence.describe("common", "!plugin_path!\\readme.txt", "readme", "Id_11", "r", 12000);
//   sequence.substitute("!plugin_path!", folder);
//   bool ok = sequence.install({"common"});
#pragma once

#include <atomic>
#include <list>
#include <set>
#include <map>
#include <string>
#include <vector>

namespace nuv::pinst {

class Engine;

struct FileDesc {
  std::string path;
  std::string rsrc;
  std::string rc_id;
  std::string rights;
  int weight = 0;
};

class InstallSequence {
 public:
  static constexpr int kChunkSize = 0x40000;

  explicit InstallSequence(Engine& engine) : _engine_ptr(&engine) {}
  virtual ~InstallSequence() = default;
  InstallSequence(const InstallSequence&) = delete;
  InstallSequence& operator=(const InstallSequence&) = delete;

  void describe(const std::string& pack, const std::string& path, const std::string& rsrc,
                const std::string& rc_id, const std::string& rights, int weight);
  void substitute(const std::string& pattern, const std::string& replacement);
  void trash(const std::string& pack, const std::string& path);
  // True when every step succeeded. A pack's tables are consumed.
  bool install(const std::vector<std::string>& packs);
  // Asks a running install to stop at its next check: true when one runs and
  // will see it (it then ends false, "Installation cancelled by user"); false
  // when none runs, and nothing changes.
  bool cancel();
  // For an owner that goes away: cancels a running install as `cancel` does
  // and refuses every later one (it returns false at once).
  void close();

  // 0, or -1 when the special-folder token could not be expanded. The token
  // is expanded in the pattern; substitutions are applied in one pass, left
  // to right, trying the patterns in byte order at each position, and text
  // they insert is never scanned again.
  int resolve_path(std::string& out, const std::string& pattern) const;

  const std::map<std::string, std::list<FileDesc>>& get_describe_table() const { return _describe_map; }
  const std::map<std::string, std::string>& get_substitution_table() const { return _substitution_map; }
  const std::map<std::string, std::list<std::string>>& get_trash_table() const { return _trash_map; }

 private:
  int get_temporary();
  bool running() const;
  bool erase_pack(std::list<std::string>& paths);
  bool execute_erase(const std::string& path);
  bool complete_pack(std::list<FileDesc>& files);
  bool complete(const FileDesc& file);
  int move_to_temp(const std::string& rsrc, const std::string& rc_id, int weight, std::string& temporary);
  int move(const std::string& target, const std::string& source);
  std::set<std::string> targets_of(const std::vector<std::string>& packs) const;
  int set_rights(const std::string& path, const std::string& rights);
  int64_t compute_total_weight(const std::vector<std::string>& packs) const;
  std::string substituted(const std::string& text) const;
  void report(double done);
  void tell_failure(const FileDesc& file, const std::string& reason) const;

  Engine* _engine_ptr;
  std::map<std::string, std::list<std::string>> _trash_map;
  std::map<std::string, std::list<FileDesc>> _describe_map;
  std::map<std::string, std::string> _substitution_map;
  int64_t _accumulated = 0;
  int64_t _total = 0;
  // Bits of `_state`. Running is set and cleared only by `install`; cancelled
  // only while it runs; closed never cleared.
  static constexpr int kRunning = 1, kCancelled = 2, kClosed = 4;
  std::atomic<int> _state{0};
  // Targets of this install whose old file is recycled when it is replaced
  // (in a comparable form, see the source).
  std::set<std::string> _replaced;
  std::string _temporary_folder;
  // The system's error of the temporary file's failed step (0: none).
  unsigned long _temporary_error = 0;
  // Whether this file's private temporary file was made (and is its own).
  bool _temporary_made = false;
  // The system's error of the failed move into place (0: none).
  unsigned long _move_error = 0;
};

}  // namespace nuv::pinst
