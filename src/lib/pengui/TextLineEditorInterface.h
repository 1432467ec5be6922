// The window's one-line text editor: a control asks for it with
// TextInputRequest over a rectangle of the window; when the user confirms,
// cancels or clicks elsewhere, the requester receives one TextInputFinished
// with the text and whether it was accepted. A back end (TextLineEditorWin32)
// shows the field. GUI thread.
//
//   editor.begin(request);   // text and handler from the request, then start
//   ...                      // Enter, Escape or a lost focus: finish()
//   editor.finish();         // stop, then the window delivers the result
#pragma once

#include <cstdint>
#include <string>

namespace pengui {

class MessageHandlerInterface;
class TextInputRequest;
class WindowInterface;

class TextLineEditorInterface {
 public:
  explicit TextLineEditorInterface(WindowInterface* window_ptr) : _window_ptr(window_ptr) {}
  virtual ~TextLineEditorInterface() = default;
  TextLineEditorInterface(const TextLineEditorInterface&) = delete;
  TextLineEditorInterface& operator=(const TextLineEditorInterface&) = delete;

  // Shows the field; 0 on success, -1 when it cannot be made.
  virtual int32_t start(const TextInputRequest& msg) = 0;
  // Closes the field; -1 when there was none.
  virtual int32_t stop() = 0;

  int32_t begin(const TextInputRequest& msg);
  int32_t finish();

  void set_text(const std::string& text) { _text = text; }
  const std::string& get_text() const { return _text; }
  void set_handler(MessageHandlerInterface* handler_ptr) { _handler_ptr = handler_ptr; }
  MessageHandlerInterface* get_handler() const { return _handler_ptr; }
  void set_accepted(bool flag) { _accepted = flag; }
  bool is_accepted() const { return _accepted; }
  void set_active(bool flag) { _active = flag; }
  bool is_active() const { return _active; }
  WindowInterface* get_window() const { return _window_ptr; }

 private:
  WindowInterface* _window_ptr;
  MessageHandlerInterface* _handler_ptr = nullptr;
  std::string _text;
  bool _accepted = false;
  bool _active = false;
};

}  // namespace pengui
