// What the Engine knows of a script-visible widget: the Engine that owns it
// and the identifier the script knows it by. Lives on the GUI thread only.
// The Engine makes each widget through the registered WidgetFactory, binds
// it (which builds it hidden), applies the creation request's setters, and
// shows or deletes it at the script's next synchronisation.
//
//   WidgetBase* widget = factory->create_button();
//   widget->bind(engine, id);          // builds the widget, hidden
//   ...
//   widget->show();                    // at nuv.gui.synchronize
#pragma once

namespace nuv::pinst {

class Engine;

class WidgetBase {
 public:
  WidgetBase() = default;
  virtual ~WidgetBase() = default;
  WidgetBase(const WidgetBase&) = delete;
  WidgetBase& operator=(const WidgetBase&) = delete;

  // Makes the widget visible; called when a pending "show" is applied.
  virtual void show() = 0;

  // Stores the owner and the identifier, then builds the widget. Called once,
  // right after construction, before any other operation.
  void bind(Engine& engine, int id) {
    _engine_ptr = &engine;
    _id = id;
    build();
  }
  Engine* use_engine() const { return _engine_ptr; }
  int get_id() const { return _id; }
  // Tells the Engine the user clicked this widget.
  void notify_click();

 protected:
  // Creates the widget's primitives and frames, hidden.
  virtual void build() {}

 private:
  Engine* _engine_ptr = nullptr;
  int _id = 0;
};

}  // namespace nuv::pinst
