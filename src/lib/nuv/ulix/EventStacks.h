// The two auxiliary stacks an event keeps per level of descent: conduct
// objects, told about every change of the transform while their level is
// active, and frame marks, which name levels so that coordinates can be
// converted into a marked ancestor's space.
#pragma once

#include <cstddef>
#include <typeinfo>
#include <utility>
#include <vector>

namespace nuv::ulix {

class ConductStack {
 public:
  class Conduct {
   public:
    virtual ~Conduct() = default;
    virtual bool test() = 0;
    virtual void action() = 0;
  };

  ConductStack() { reset(); }
  virtual ~ConductStack() = default;

  void reset();
  void push_level();
  void pop_level();
  void update();
  size_t get_nbr_levels() const { return _levels.size(); }

 private:
  std::vector<std::pair<int, Conduct*>> _entries;
  std::vector<std::pair<size_t, bool>> _levels;  // entry count at start, active
};

class MarkStack {
 public:
  struct Entry {
    const std::type_info* _identity;
    int _mark;
    int _level;
  };

  MarkStack() { reset(); }
  virtual ~MarkStack() = default;

  void reset();
  void push_level();
  void pop_level();
  void push(const std::type_info* identity, int mark);
  // The level of the topmost entry with that mark; 0 when none.
  int find(int mark) const;
  bool has(int mark) const;

 private:
  std::vector<Entry> _entries;
  std::vector<size_t> _level_starts;
};

}  // namespace nuv::ulix
