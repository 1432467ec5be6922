// The install's tables, filled by the scripts through nuv.inst: the described
// files of each pack, the path substitutions and the paths of each pack to
// recycle. `install` recycles the listed items, then writes each described
// file from the program's resources through a private temporary file moved
// onto its target, grants its rights and reports weighted progress. Script
// thread only.
//
//   sequence.describe("common", "!plugin_path!\\readme.txt", "readme", "Id_11", "r", 12000);
//   sequence.substitute("!plugin_path!", folder);
//   bool ok = sequence.install({"common"});
#pragma once

#include <list>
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
  void cancel() { _running = false; }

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
  bool erase_pack(std::list<std::string>& paths);
  bool execute_erase(const std::string& path);
  bool complete_pack(std::list<FileDesc>& files);
  bool complete(const FileDesc& file);
  int move_to_temp(const std::string& rsrc, const std::string& rc_id, int weight, std::string& temporary);
  int move(const std::string& target, const std::string& source);
  int set_rights(const std::string& path, const std::string& rights);
  int64_t compute_total_weight(const std::vector<std::string>& packs) const;
  std::string substituted(const std::string& text) const;
  void report(double done);

  Engine* _engine_ptr;
  std::map<std::string, std::list<std::string>> _trash_map;
  std::map<std::string, std::list<FileDesc>> _describe_map;
  std::map<std::string, std::string> _substitution_map;
  int64_t _accumulated = 0;
  int64_t _total = 0;
  bool _running = false;
  std::string _temporary_folder;
};

}  // namespace nuv::pinst
