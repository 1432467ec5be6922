// Which Windows family and version runs the program. `version`: -1 not
// determined; the 95 family 0 (95), 1 (98), 2 (Me); the NT family 3 (NT 3),
// 4 (NT 4), 5 (2000), 6 (XP), 7 (another 5.x), 8 (any later major version).
//
//   if (nuv::sys::OsInfo::get_instance().is_win9x) { ... }
#pragma once

namespace nuv::sys {

class OsInfo {
 public:
  static const OsInfo& get_instance();
  virtual ~OsInfo() = default;

  bool is_win9x = false;
  bool is_nt = false;
  int version = -1;

 private:
  OsInfo();
};

}  // namespace nuv::sys
