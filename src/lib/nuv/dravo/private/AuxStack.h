// The shape shared by the drawing context's mark and aspect stacks: entries,
// and per save the number of entries there were, so that a restore cuts the
// entries back to what the matching save saw. Render thread only.
#pragma once

#include <cstddef>
#include <vector>

namespace nuv::dravo {

template <class Entry>
class AuxStack {
 public:
  AuxStack() { reset(); }
  AuxStack(const AuxStack&) = default;
  AuxStack& operator=(const AuxStack&) = default;
  virtual ~AuxStack() = default;

  // No entry; one level holding 0.
  void reset() {
    _entries.clear();
    _levels.clear();
    _levels.push_back(0);
  }

  // The context's save.
  void push_level() { _levels.push_back(static_cast<int>(_entries.size())); }

  // The context's restore. A restore with no level left (more restores than
  // saves since the reset) leaves everything as it is.
  void pop_level() {
    if (_levels.empty()) return;
    _entries.resize(static_cast<std::size_t>(_levels.back()));
    _levels.pop_back();
  }

  const std::vector<Entry>& get_entries() const { return _entries; }
  const std::vector<int>& get_levels() const { return _levels; }

 protected:
  // The save depth of a new entry: levels less one.
  int get_level() const { return static_cast<int>(_levels.size()) - 1; }
  void append(const Entry& entry) { _entries.push_back(entry); }

 private:
  std::vector<Entry> _entries;
  std::vector<int> _levels;
};

}  // namespace nuv::dravo
