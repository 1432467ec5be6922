/* Embedding a plug-in's window in a host program of ours that has no window
 * system of its own (a headless host). The plug-in carries its own copy of the
 * window system, so the host's windows are unknown to it: the host program
 * exports the query below (found with dlsym(RTLD_DEFAULT, ...)), and a child
 * window created with one of the host's window ids as parent attaches to it.
 * The host receives the child's frames and forwards input to it.
 *
 * Plain C, versioned: a host answers only versions it implements, and the
 * child asks for the newest it knows first. Version 2 adds `pointer_moved`.
 * Every call happens on the thread that created the child (the host's GUI
 * thread). */
#ifndef VELBRIN_EMBED_H
#define VELBRIN_EMBED_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VELBRIN_EMBED_QUERY_SYMBOL "velbrin_embed_host"
#define VELBRIN_EMBED_VERSION 2u

enum VelbrinEmbedInputKind {
  VELBRIN_INPUT_MOVE = 1,    /* x, y: client coordinates of the child */
  VELBRIN_INPUT_PRESS = 2,   /* button: 0 left, 1 right, 2 middle */
  VELBRIN_INPUT_RELEASE = 3,
  VELBRIN_INPUT_WHEEL = 4,   /* delta: 120 a notch, positive away from the user */
  VELBRIN_INPUT_CHAR = 5,    /* code: a UTF-16 unit typed */
  VELBRIN_INPUT_KEY = 6      /* code: a virtual key pressed and released */
};

typedef struct VelbrinEmbedInput {
  int32_t kind;
  int32_t x;
  int32_t y;
  int32_t button;
  int32_t delta;
  uint32_t code;
} VelbrinEmbedInput;

/* Filled by the embedded side; valid until it detaches. */
typedef struct VelbrinEmbedClient {
  uint32_t version;
  void* context;
  void (*input)(void* context, const VelbrinEmbedInput* input);
  /* The host destroys its window: the child is destroyed (and detaches). */
  void (*host_window_destroyed)(void* context);
} VelbrinEmbedClient;

typedef struct VelbrinEmbedHost {
  uint32_t version;
  /* Nonzero when `parent` is one of the host's windows; its screen origin. */
  int (*find_window)(uintptr_t parent, int32_t* screen_x, int32_t* screen_y);
  /* The child attaches at (x, y) of the parent with its size; nonzero when accepted. */
  int (*attach)(uintptr_t parent, const VelbrinEmbedClient* client, int32_t x, int32_t y, int32_t width,
                int32_t height);
  void (*detach)(uintptr_t parent, void* client_context);
  /* New pixels of the child: BGRX rows `stride` pixels apart covering its
   * whole client area (width x height); (x, y, w, h) is what changed. */
  void (*frame)(uintptr_t parent, void* client_context, const uint32_t* pixels, int32_t width, int32_t height,
                int32_t stride, int32_t x, int32_t y, int32_t w, int32_t h);
  void (*moved)(uintptr_t parent, void* client_context, int32_t x, int32_t y, int32_t width, int32_t height);
  /* Version 2: the child put the pointer at (x, y) of the parent's client
   * area, as a pointer warped on a display: the host's pointer is there now,
   * and the hand's next movements go on from there (a child that hides the
   * pointer and puts it back while it is dragged counts movements from where
   * it put it). */
  void (*pointer_moved)(uintptr_t parent, void* client_context, int32_t x, int32_t y);
} VelbrinEmbedHost;

/* The host program's export: its interface of that version, or null. */
typedef const VelbrinEmbedHost* (*VelbrinEmbedQuery)(uint32_t version);

#ifdef __cplusplus
}
#endif

#endif
