// Where a widget puts its drawing and its input frame: the layer and the
// frame of the workspace plane of the Engine's current window, above the
// window's background and every widget built before. GUI thread.
//
//   if (dravo::PrimitiveContainer* layer = find_workspace_layer(use_engine()))
//     layer->push_back(*_prim_aptr);
//   if (ulix::Frame* plane = find_workspace_frame(use_engine())) plane->push_back(*_frame_aptr);
#pragma once

namespace nuv::dravo {
class PrimitiveContainer;
}
namespace nuv::ulix {
class Frame;
}

namespace nuv::pinst {

class Engine;

// Null without an Engine, without a current window, or before that window
// is built: a widget made then is drawn nowhere.
dravo::PrimitiveContainer* find_workspace_layer(const Engine* engine);
ulix::Frame* find_workspace_frame(const Engine* engine);

}  // namespace nuv::pinst
