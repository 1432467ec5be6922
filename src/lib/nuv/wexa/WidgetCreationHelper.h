// A marker base of widgets made by the widget layer itself (a menu root is
// made by the bundle view that opens it), never by their users.
#pragma once

namespace nuv::wexa {

template <class T>
class WidgetCreationHelper {
 public:
  WidgetCreationHelper() = default;
  virtual ~WidgetCreationHelper() = default;
};

}  // namespace nuv::wexa
