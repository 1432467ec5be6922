// vsthost editor: opens a plug-in's editor headless (or with --x11 in an X11
// window of its own), idles it every few milliseconds, injects clicks and
// drags, and saves what it shows as a PNG. Without a PNG to write it stays
// open for a person until the window closes (or the program is interrupted).
#pragma once

#include <string>
#include <vector>

#include "VstHost.h"

namespace vsthost {

struct EditorSession {
  std::string png;
  bool x11 = false;
  struct Gesture {
    int x1, y1, x2, y2;
    bool drag;
  };
  std::vector<Gesture> gestures;
  bool bad = false;
};

// Takes the option at args[i] (and its value) when it is one of the editor's.
bool parse_editor_option(const std::vector<std::string>& args, size_t& i, EditorSession& session);
int run_editor(HostedEffect& fx, const EditorSession& session);

}  // namespace vsthost
