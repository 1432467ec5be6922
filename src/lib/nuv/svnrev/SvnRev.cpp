#include "nuv/svnrev/SvnRev.h"

#include <cstdio>

namespace nuv::svnrev {

namespace {

// Expanded by the version-control system at each commit of this file.
constexpr const char* kKeyword = "$Revision: 68201 $";

}  // namespace

int SvnRev::parse(const char* keyword_ptr) {
  if (!keyword_ptr) return -1;
  // Both words land in one scratch buffer; a word longer than it is not read.
  char scratch[16];
  long rev = -1;
  if (std::sscanf(keyword_ptr, "%15s %ld %15s", scratch, &rev, scratch) != 3) return -1;
  if (rev < -2147483647L || rev > 2147483647L) return -1;
  return int(rev);
}

SvnRev::SvnRev() {
  const int rev = parse(kKeyword);
  if (rev != -1) {
    _rev = rev;
    char text[32];
    std::snprintf(text, sizeof(text), "%ld", long(rev));
    _rev_text = text;
  }
}

}  // namespace nuv::svnrev
