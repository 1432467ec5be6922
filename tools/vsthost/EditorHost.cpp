/*
 * Lets a plug-in's editor embed in a headless host window. The registry maps each window id to its
 * live EditorHost. The exported velbrin_embed_host hands the plug-in a table of callbacks. Each
 * callback looks up the host by the parent id it is given and forwards to that host's methods; an
 * unknown id does nothing, and find_window and attach answer 0 for it. Frames from the child are
 * copied into the host's picture, shifted by the child's position. The host's input methods turn
 * host client coordinates into child coordinates and send them to the one attached child.
 */
#include "EditorHost.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace vsthost {

namespace {

// Host window ids lie far from the small handle values plug-ins use.
constexpr uintptr_t kFirstId = 0x7E000001;

// The mutex guards both the map and the counter; next only ever grows, so a destroyed host's id is
// never handed out again.
struct Registry {
  std::mutex mutex;
  std::map<uintptr_t, EditorHost*> hosts;
  uintptr_t next = kFirstId;
};

Registry& registry() {
  // Never deleted, so find and the destructors can still reach it while static objects are being
  // destroyed.
  static Registry* r = new Registry;  // lives until exit
  return *r;
}

// Answers 1 only for an id that is still registered; null out-pointers are skipped.
int find_window(uintptr_t parent, int32_t* screen_x, int32_t* screen_y) {
  if (!EditorHost::find(parent)) return 0;
  // Headless host windows sit at the screen's origin.
  if (screen_x) *screen_x = 0;
  if (screen_y) *screen_y = 0;
  return 1;
}

// Answers 0 for an unknown parent or a null client, otherwise whatever the host's attach decides.
int attach(uintptr_t parent, const VelbrinEmbedClient* client, int32_t x, int32_t y, int32_t width, int32_t height) {
  EditorHost* host = EditorHost::find(parent);
  return host && client ? host->attach(*client, x, y, width, height) : 0;
}

void detach(uintptr_t parent, void* context) {
  if (EditorHost* host = EditorHost::find(parent)) host->detach(context);
}

void frame(uintptr_t parent, void* context, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
           int32_t x, int32_t y, int32_t w, int32_t h) {
  if (EditorHost* host = EditorHost::find(parent)) host->frame(context, pixels, width, height, stride, x, y, w, h);
}

void moved(uintptr_t parent, void* context, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (EditorHost* host = EditorHost::find(parent)) host->moved(context, x, y, width, height);
}

void pointer_moved(uintptr_t parent, void* context, int32_t x, int32_t y) {
  if (EditorHost* host = EditorHost::find(parent)) host->pointer_moved(context, x, y);
}

// Both versions: a child of version 1 knows the interface without the last entry.
const VelbrinEmbedHost kInterface = {VELBRIN_EMBED_VERSION, find_window, attach, detach, frame, moved,
                                     pointer_moved};
// Handed to children asking for version 1; its null last entry stands for the pointer_moved
// callback they do not know.
const VelbrinEmbedHost kInterface1 = {1, find_window, attach, detach, frame, moved, nullptr};

}  // namespace

// Sizes are clamped to at least 1, so a 0 x 300 request gives a 1 x 300 picture of 300 black
// pixels. The host is registered under a fresh id before any plug-in can be given it.
EditorHost::EditorHost(int width, int height) {
  _picture.width = std::max(width, 1);
  _picture.height = std::max(height, 1);
  _picture.pixels.assign(static_cast<size_t>(_picture.width) * _picture.height, 0);
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  _id = r.next++;
  r.hosts.emplace(_id, this);
}

EditorHost::~EditorHost() {
  if (_client.context && _client.host_window_destroyed) {
    // A copy, because the callback detaches and so resets _client while it runs.
    VelbrinEmbedClient client = _client;
    client.host_window_destroyed(client.context);  // detaches meanwhile
  }
  // Erased only after the callback, so the child's detach can still find this host.
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.hosts.erase(_id);
}

EditorHost* EditorHost::find(uintptr_t id) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.hosts.find(id);
  return it == r.hosts.end() ? nullptr : it->second;
}

// Refuses a second child while one is attached, a version outside 1 to VELBRIN_EMBED_VERSION, and
// a client with no input callback. The child's size is ignored: the picture keeps the host's size.
bool EditorHost::attach(const VelbrinEmbedClient& client, int x, int y, int, int) {
  if (_client.context || client.version < 1 || client.version > VELBRIN_EMBED_VERSION || !client.input) return false;
  _client = client;
  _child_x = x;
  _child_y = y;
  return true;
}

void EditorHost::detach(void* context) {
  // Only the attached child's own context clears it; a detach with any other context does nothing.
  if (_client.context == context) _client = VelbrinEmbedClient{};
}

void EditorHost::frame(void* context, const uint32_t* pixels, int width, int height, int stride, int x, int y, int w,
                       int h) {
  // Drops frames from any other context, null pixels, and rows narrower than their width.
  if (context != _client.context || !pixels || stride < width) return;
  // The dirty rectangle is clipped to the frame, and each pixel is then shifted by the child's
  // offset and dropped outside the picture. With the child at (10, 5) in a 100-wide picture, frame
  // pixel (0, 0) lands at index 5 * 100 + 10 = 510.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
  for (int row = y0; row < y1; ++row)
    for (int col = x0; col < x1; ++col) {
      const int hx = col + _child_x, hy = row + _child_y;
      if (hx < 0 || hy < 0 || hx >= _picture.width || hy >= _picture.height) continue;
      _picture.pixels[static_cast<size_t>(hy) * _picture.width + hx] = pixels[static_cast<size_t>(row) * stride + col];
    }
  // Counts every accepted frame, even one clipped to nothing.
  ++_frames;
}

void EditorHost::moved(void* context, int x, int y, int, int) {
  if (context != _client.context) return;
  // Later frames and input use this new offset.
  _child_x = x;
  _child_y = y;
}

void EditorHost::pointer_moved(void* context, int x, int y) {
  if (context != _client.context) return;
  // Records where the child put the pointer, so the next move_by starts from there.
  _pointer_x = x;
  _pointer_y = y;
}

void EditorHost::send(const VelbrinEmbedInput& input) {
  // With no child attached, input is dropped.
  if (_client.context) _client.input(_client.context, &input);
}

void EditorHost::move(int x, int y) {
  _pointer_x = x;
  _pointer_y = y;
  // Host (50, 40) with the child at (10, 5) is sent as (40, 35).
  send(VelbrinEmbedInput{VELBRIN_INPUT_MOVE, x - _child_x, y - _child_y, 0, 0, 0});
}

// Relative to the position that move or pointer_moved last stored.
void EditorHost::move_by(int dx, int dy) { move(_pointer_x + dx, _pointer_y + dy); }
void EditorHost::press(int button) { send(VelbrinEmbedInput{VELBRIN_INPUT_PRESS, 0, 0, button, 0, 0}); }
void EditorHost::release(int button) { send(VelbrinEmbedInput{VELBRIN_INPUT_RELEASE, 0, 0, button, 0, 0}); }
void EditorHost::wheel(int delta) { send(VelbrinEmbedInput{VELBRIN_INPUT_WHEEL, 0, 0, 0, delta, 0}); }
void EditorHost::type(uint32_t unit) { send(VelbrinEmbedInput{VELBRIN_INPUT_CHAR, 0, 0, 0, 0, unit}); }

void EditorHost::click(int x, int y, int button) {
  move(x, y);
  press(button);
  release(button);
}

size_t editor_host_count() {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.hosts.size();
}

}  // namespace vsthost

// Gives the table matching the requested version, or null for any version it does not serve.
extern "C" __attribute__((visibility("default"))) const VelbrinEmbedHost* velbrin_embed_host(uint32_t version) {
  if (version == VELBRIN_EMBED_VERSION) return &vsthost::kInterface;
  return version == 1 ? &vsthost::kInterface1 : nullptr;
}
