// The install's tables, filled by the scripts through nuv.inst: the described
// files of each pack, the path substitutions and the paths of each pack to
// recycle. Script thread only.
//
// The writing of the packs (`install`) is not part of this build yet: it
// reports failure and writes nothing.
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
  explicit InstallSequence(Engine& engine) : _engine_ptr(&engine) {}
  virtual ~InstallSequence() = default;
  InstallSequence(const InstallSequence&) = delete;
  InstallSequence& operator=(const InstallSequence&) = delete;

  void describe(const std::string& pack, const std::string& path, const std::string& rsrc,
                const std::string& rc_id, const std::string& rights, int weight);
  void substitute(const std::string& pattern, const std::string& replacement);
  void trash(const std::string& pack, const std::string& path);
  // True when every step succeeded.
  bool install(const std::vector<std::string>& packs);
  void cancel() { _running = false; }

  const std::map<std::string, std::list<FileDesc>>& get_describe_table() const { return _describe_map; }
  const std::map<std::string, std::string>& get_substitution_table() const { return _substitution_map; }
  const std::map<std::string, std::list<std::string>>& get_trash_table() const { return _trash_map; }

 private:
  Engine* _engine_ptr;
  std::map<std::string, std::list<std::string>> _trash_map;
  std::map<std::string, std::list<FileDesc>> _describe_map;
  std::map<std::string, std::string> _substitution_map;
  bool _running = false;
};

}  // namespace nuv::pinst
