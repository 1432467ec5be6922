// A cache of the device's blend, texture-stage and sampler states: a setting
// reaches the device only when it differs from the value last set. Also the
// defaults the engine applies after creation and after every reset. Acts on
// texture stage 0 and sampler 0; render thread only.
//
//   Direct3dState state;
//   state.bind(device);
//   state.apply_defaults();
//   state.set_blend_add();      // SRCBLEND ONE, DESTBLEND ONE
//   state.set_blend_max();      // only BLENDOP MAX: the pair is set already
#pragma once

#include <d3d9.h>

#include "nuv/ulix/directx/Direct3dCaps.h"

namespace nuv::ulix {

class Direct3dState {
 public:
  static constexpr int NOT_SET = 0x7FFFFFFF;

  Direct3dState() = default;
  virtual ~Direct3dState();

  void bind(IDirect3DDevice9* device);
  void unbind();
  bool is_bound() const { return _bound; }

  void apply_defaults();

  void set_blend_normal();
  void set_blend_multiply();
  void set_blend_screen();
  void set_blend_copy();
  void set_blend_add();
  void set_blend_max();
  void set_blend_min();

  void use_textured_stage();
  void use_untextured_stage();
  void set_filter_point();
  void set_filter_linear();
  void set_address_u_wrap();
  void set_address_u_clamp();
  void set_address_v_wrap();
  void set_address_v_clamp();

  // Sends the state unless `slot` holds the value already; the slot takes
  // the value only when the device accepts it.
  bool set_render_state_cached(int& slot, D3DRENDERSTATETYPE state, DWORD value);

 private:
  void forget();
  void set_blend(int op, int pair);
  void set_stage(int color_op, int color_arg1, int color_arg2, int alpha_op, int alpha_arg1, int alpha_arg2);
  void set_filter(int filter);

  IDirect3DDevice9* _device = nullptr;
  int _blend_op = 0;
  int _blend_pair = 0;
  int _color_op = 0;
  int _color_arg1 = 0;
  int _color_arg2 = 0;
  int _alpha_op = 0;
  int _alpha_arg1 = 0;
  int _alpha_arg2 = 0;
  int _filter = 0;
  int _address_u = 0;
  int _address_v = 0;
  int _src_blend = NOT_SET;
  int _dest_blend = NOT_SET;
  Direct3dCaps _caps;
  bool _bound = false;
};

}  // namespace nuv::ulix
