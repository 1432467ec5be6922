/*
 * Both stacks keep a flat vector of entries plus a record of where each level's entries begin, so
 * popping a level truncates the entries back to that start. reset always leaves one base level,
 * which pop_level never removes. ConductStack levels also carry an active flag, which update
 * checks on the top level before running each entry's action whose test passes.
 */
#include "nuv/ulix/EventStacks.h"

namespace nuv::ulix {

void ConductStack::reset() {
  _entries.clear();
  _levels.clear();
  // The base level starts at zero entries and inactive; because pop_level keeps it, _levels.back()
  // is always valid.
  _levels.emplace_back(0, false);
}

// A new level records the current entry count and inherits the active flag of the level below.
void ConductStack::push_level() { _levels.emplace_back(_entries.size(), _levels.back().second); }

void ConductStack::pop_level() {
  if (_levels.size() <= 1) return;
  _entries.resize(_levels.back().first);
  _levels.pop_back();
}

void ConductStack::update() {
  if (!_levels.back().second) return;
  for (auto& entry : _entries)
    if (entry.second && entry.second->test()) entry.second->action();
}

void MarkStack::reset() {
  _entries.clear();
  _level_starts.assign(1, 0);
}

void MarkStack::push_level() { _level_starts.push_back(_entries.size()); }

void MarkStack::pop_level() {
  if (_level_starts.size() <= 1) return;
  _entries.resize(_level_starts.back());
  _level_starts.pop_back();
}

void MarkStack::push(const std::type_info* identity, int mark) {
  // The level is the zero-based index of the current level: 0 on the base level, 1 after one
  // push_level.
  _entries.push_back(Entry{identity, mark, static_cast<int>(_level_starts.size()) - 1});
}

int MarkStack::find(int mark) const {
  // Searching from the top makes the most recent entry with the mark win; a match on the base
  // level also returns 0, like no match.
  for (auto it = _entries.rbegin(); it != _entries.rend(); ++it)
    if (it->_mark == mark) return it->_level;
  return 0;
}

bool MarkStack::has(int mark) const {
  for (const auto& entry : _entries)
    if (entry._mark == mark) return true;
  return false;
}

}  // namespace nuv::ulix
