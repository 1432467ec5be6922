// A headless window of the host in which a plug-in's editor embeds: the
// plug-in's window system attaches its child window through the embedding
// interface this program exports (velbrin_embed.h), sends its frames here and
// receives the input the host forwards. One child at a time.
//
//   vsthost::EditorHost host(width, height);
//   fx->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(host.id()));
//   host.click(10, 10);                  // then effEditIdle delivers it
//   vsthost::Picture shown = host.picture();
#pragma once

#include <cstdint>
#include <vector>

#include "PngFile.h"
#ifndef _WIN32
#include "velbrin_embed.h"
#endif

namespace vsthost {

#ifdef _WIN32
// On Windows the host window is a real top-level window of the program's
// own: the plug-in makes its editor a child of it, input goes through the
// system's input queue (the pointer moved, buttons pressed) and the picture
// is what the screen shows of the window's client area. The window's thread
// must pump its messages (HostedEffect::idle_editor does).
class EditorHost {
 public:
  EditorHost(int width, int height);
  ~EditorHost();
  EditorHost(const EditorHost&) = delete;
  EditorHost& operator=(const EditorHost&) = delete;

  uintptr_t id() const { return _id; }  // the HWND
  bool has_child() const;
  bool alive() const;  // not closed by a person
  Picture picture() const;
  int frames_received() const { return 0; }

  void move(int x, int y);
  // The hand moves the pointer by (dx, dy) from where it is.
  void move_by(int dx, int dy);
  void press(int button);
  void release(int button);
  void click(int x, int y, int button = 0);
  void wheel(int delta);
  void type(uint32_t utf16_unit);

  // Delivers the calling thread's queued messages.
  static void pump();

 private:
  uintptr_t _id = 0;
  int _width;
  int _height;
};
#else

class EditorHost {
 public:
  EditorHost(int width, int height);
  ~EditorHost();  // a child still attached is destroyed with the window
  EditorHost(const EditorHost&) = delete;
  EditorHost& operator=(const EditorHost&) = delete;

  // The window id a plug-in gets as its parent.
  uintptr_t id() const { return _id; }
  bool has_child() const { return _client.context != nullptr; }
  // What the window shows: the child's last frame over black.
  Picture picture() const { return _picture; }
  int frames_received() const { return _frames; }

  // Input forwarded to the child (client coordinates of the host window).
  void move(int x, int y);
  // The hand moves the pointer by (dx, dy) from where it is, which is where
  // the child last put it when it did (a drag that keeps the pointer near
  // its start).
  void move_by(int dx, int dy);
  int pointer_x() const { return _pointer_x; }
  int pointer_y() const { return _pointer_y; }
  void press(int button);
  void release(int button);
  void click(int x, int y, int button = 0);
  void wheel(int delta);
  void type(uint32_t utf16_unit);

  // The embedding interface's side (called by the exported functions).
  static EditorHost* find(uintptr_t id);
  bool attach(const VelbrinEmbedClient& client, int x, int y, int width, int height);
  void detach(void* context);
  void frame(void* context, const uint32_t* pixels, int width, int height, int stride, int x, int y, int w, int h);
  void moved(void* context, int x, int y, int width, int height);
  void pointer_moved(void* context, int x, int y);

 private:
  void send(const VelbrinEmbedInput& input);

  uintptr_t _id;
  Picture _picture;
  VelbrinEmbedClient _client{};
  int _child_x = 0;
  int _child_y = 0;
  int _frames = 0;
  int _pointer_x = 0;
  int _pointer_y = 0;
};

#endif

// Number of host windows alive (leak checks).
size_t editor_host_count();

}  // namespace vsthost
