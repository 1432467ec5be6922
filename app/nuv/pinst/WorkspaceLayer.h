// Where a widget puts its drawing: the layer of the workspace plane of the
// Engine's current window, above the window's background and every widget
// built before. GUI thread.
//
//   if (dravo::PrimitiveContainer* layer = find_workspace_layer(use_engine()))
//     layer->push_back(*_prim_aptr);
#pragma once

namespace nuv::dravo {
class PrimitiveContainer;
}

namespace nuv::pinst {

class Engine;

// Null without an Engine, without a current window, or before that window
// is built: a widget made then is drawn nowhere.
dravo::PrimitiveContainer* find_workspace_layer(const Engine* engine);

}  // namespace nuv::pinst
