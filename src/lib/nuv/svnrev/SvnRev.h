// The source revision of the plug-in module, read once per process from the
// version-control keyword the sources carry. -1 (text "error") when the
// keyword does not read as "$Revision: <number> $".
//
//   int rev = nuv::svnrev::SvnRev::use_instance().get_rev();   // 68201
#pragma once

#include <string>

#include "nuv/util/SingletonBase.h"

namespace nuv::svnrev {

class SvnRev : public nuv::util::SingletonBase<SvnRev> {
 public:
  ~SvnRev() override = default;

  int get_rev() const { return _rev; }
  const std::string& get_rev_text() const { return _rev_text; }

  // The reading of one keyword text: the revision, or -1 when it does not
  // scan into a word, a number and a word.
  static int parse(const char* keyword_ptr);

 private:
  friend class nuv::util::SingletonBase<SvnRev>;
  SvnRev();

  int _rev = -1;
  std::string _rev_text = "error";
};

}  // namespace nuv::svnrev
