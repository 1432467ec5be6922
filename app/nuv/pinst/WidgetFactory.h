// Where the Engine gets its widgets. The built-in factory makes the drawn
// widgets; tests install one that makes recording fakes. Used on the GUI
// thread; installed before the Engine exists.
//
//   static MyFactory factory;                      // derived, overriding all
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
  virtual WidgetWindow* create_window(const std::string& title);
  virtual WidgetImage* create_image();
  virtual WidgetClickZone* create_click_zone();
  virtual WidgetScrollImage* create_scroll_image();
  virtual WidgetButton* create_button();
  virtual WidgetFlipFlop* create_flip_flop();
  virtual WidgetTextField* create_text_input();
  virtual WidgetLabel* create_text_label();
  virtual WidgetProgress* create_progress();

  // The process-wide factory: the installed one (not owned), else the
  // built-in one. Null restores the built-in one.
  static void install(WidgetFactory* factory);
  static WidgetFactory* get();
};

}  // namespace nuv::pinst
