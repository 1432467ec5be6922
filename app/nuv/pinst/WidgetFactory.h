// Where the Engine gets its widgets: the page code registers the factory that
// makes the real, drawn widgets; tests register one that makes recording
// fakes. Used on the GUI thread; registered before the Engine exists.
//
//   static MyFactory factory;
//   nuv::pinst::WidgetFactory::install(&factory);
//   nuv::pinst::Application::use_instance().run();
#pragma once

#include <string>

namespace nuv::pinst {

class WidgetWindow;
class WidgetImage;
class WidgetClickZone;
class WidgetScrollImage;
class WidgetButton;
class WidgetFlipFlop;
class WidgetTextField;
class WidgetLabel;
class WidgetProgress;

class WidgetFactory {
 public:
  virtual ~WidgetFactory() = default;

  // Each answers a new, unbound widget owned by the caller.
  virtual WidgetWindow* create_window(const std::string& title) = 0;
  virtual WidgetImage* create_image() = 0;
  virtual WidgetClickZone* create_click_zone() = 0;
  virtual WidgetScrollImage* create_scroll_image() = 0;
  virtual WidgetButton* create_button() = 0;
  virtual WidgetFlipFlop* create_flip_flop() = 0;
  virtual WidgetTextField* create_text_input() = 0;
  virtual WidgetLabel* create_text_label() = 0;
  virtual WidgetProgress* create_progress() = 0;

  // The process-wide factory (null until one is installed; not owned).
  static void install(WidgetFactory* factory);
  static WidgetFactory* get();
};

}  // namespace nuv::pinst
