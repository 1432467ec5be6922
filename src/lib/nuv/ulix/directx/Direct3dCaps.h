// The capabilities of one Direct3D 9 device, read once: the few questions
// the engine asks (non-power-of-two textures, blend operations) and a dump of
// the adapter's identity and every capability to the log, written once per
// adapter ordinal for the whole process. Render thread only.
//
//   Direct3dCaps caps;
//   caps.init(device);                 // "init(): succeeded." (and the dump)
//   if (caps.has_blend_op()) ...
//
// Without valid capabilities every query answers as for a minimal device.
#pragma once

#include <d3d9.h>

namespace nuv::ulix {

class Direct3dCaps {
 public:
  Direct3dCaps();
  virtual ~Direct3dCaps() = default;

  void init(IDirect3DDevice9* device);

  // 0: any size and repeat; 1: any size, no repeat (conditional); 2: powers
  // of two only (or not read).
  int get_npot_level() const;
  bool has_blend_op() const;
  bool can_draw_tl_vertices() const;
  DWORD get_max_primitive_count() const;
  DWORD get_max_vertex_count() const;
  DWORD get_pixel_shader_version() const;
  bool is_valid() const { return _valid; }
  const D3DCAPS9& use_caps() const { return _caps; }

  // Forgets the adapter last dumped, so the next init dumps again (tests).
  static void forget_dumped_adapter();

 private:
  void dump_adapter(IDirect3DDevice9* device) const;
  void dump_caps() const;

  D3DCAPS9 _caps;
  bool _valid = false;
};

}  // namespace nuv::ulix
