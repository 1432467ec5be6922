/*
 * Keeps the request's text and handler before the back end's start, and after stop has the window
 * hand the result to that handler.
 */
#include "pengui/TextLineEditorInterface.h"

#include "pengui/MessagesUp.h"
#include "pengui/WindowInterface.h"

namespace pengui {

int32_t TextLineEditorInterface::begin(const TextInputRequest& msg) {
  _text = msg.get_text();
  _handler_ptr = msg.get_handler();
  return start(msg);
}

int32_t TextLineEditorInterface::finish() {
  const int32_t result = stop();
  if (_window_ptr) _window_ptr->deliver_text_input();
  return result;
}

}  // namespace pengui
