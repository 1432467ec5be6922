// A numbered list of pictures (knob faces, flip-flop states, button frames),
// each valid or not. Resizing to another size makes every entry invalid; the
// same size keeps them. Indices outside the list are ignored.
//
//   faces.set_size(64);
//   faces.set_pic(i, face_pic);
//   if (faces.is_valid(i)) draw_layer(faces.use_pic(i), r, buffer, opacity);
#pragma once

#include <vector>

#include "pengui/Picture.h"

namespace pengui {

class FrameList {
 public:
  void set_size(int n);
  int get_size() const { return int(_entries.size()); }
  void set_pic(int index, const Picture& pic);
  void clear_pic(int index);
  bool is_valid(int index) const { return in_range(index) && _entries[index].valid; }
  Picture& use_pic(int index);

 private:
  struct Entry {
    Picture pic;
    bool valid = false;
  };
  bool in_range(int index) const { return index >= 0 && index < int(_entries.size()); }

  std::vector<Entry> _entries;
  Picture _none;
};

}  // namespace pengui
