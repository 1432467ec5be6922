// The installer's top-level window as the Engine drives it: made with its
// title, then sized (and centred). The window most recently created is the
// one later widgets attach to. GUI thread only.
#pragma once

#include <string>
#include <utility>

#include "WidgetBase.h"

namespace nuv::wexa {
class BundleView;
}

namespace nuv::pinst {

class WidgetWindow : public WidgetBase {
 public:
  ~WidgetWindow() override;

  void show() override;
  explicit WidgetWindow(std::string title) : _title(std::move(title)) {}

  // Content size in pixels; the window is centred on the screen.
  virtual void set_size(int width, int height);
  const std::string& get_title() const { return _title; }

  // Null before `build`.
  wexa::BundleView* get_bundle_view() const { return nullptr; }

 private:
  std::string _title;
 protected:
  void build() override;
};

}  // namespace nuv::pinst
