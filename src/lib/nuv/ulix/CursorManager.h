// The process-wide cache of custom cursors: one cursor per image name and
// hot spot, owned here until exit.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "nuv/util/SingletonBase.h"
#include "nuv/wexa/Point.h"

namespace nuv::ulix {

class Cursor;

class CursorManager : public util::SingletonBase<CursorManager> {
 public:
  ~CursorManager() override;

  // The cached cursor, or a new one from the image (premultiplied); null
  // when the image cannot be loaded (nothing is cached, the next call tries
  // again).
  Cursor* get_cursor(const std::string& image_name, wexa::Point hotspot);

 private:
  friend class util::SingletonBase<CursorManager>;
  CursorManager() = default;

  struct KeyLess {
    bool operator()(const std::pair<std::string, wexa::Point>& a, const std::pair<std::string, wexa::Point>& b) const;
  };
  std::map<std::pair<std::string, wexa::Point>, Cursor*, KeyLess> _cursors;
};

}  // namespace nuv::ulix
