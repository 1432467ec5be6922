/*
 * Stores a picture and a valid flag per index; every call checks the index, so one outside the
 * list changes nothing and use_pic hands back a blank picture.
 */
#include "pengui/FrameList.h"

#include <algorithm>

namespace pengui {

void FrameList::set_size(int n) {
  n = std::max(n, 0);
  if (n != int(_entries.size())) _entries.assign(size_t(n), Entry());
}

void FrameList::set_pic(int index, const Picture& pic) {
  if (!in_range(index)) return;
  _entries[index].pic = pic;
  _entries[index].valid = true;
}

void FrameList::clear_pic(int index) {
  if (in_range(index)) _entries[index].valid = false;
}

Picture& FrameList::use_pic(int index) {
  if (!in_range(index)) {
    _none = Picture();
    return _none;
  }
  return _entries[index].pic;
}

}  // namespace pengui
