// The process's IDirect3D9, made with Direct3DCreate9 on first use and kept
// until exit. Null while Direct3D 9 is not available; a later call tries
// again, so a device can still be made once it is.
//
//   IDirect3D9* d3d = Direct3d::use_instance().get_direct3d();
#pragma once

#include "nuv/util/SingletonBase.h"

struct IDirect3D9;

namespace nuv::ulix {

class Direct3d : public util::SingletonBase<Direct3d> {
 public:
  ~Direct3d() override;
  IDirect3D9* get_direct3d();

 private:
  friend class util::SingletonBase<Direct3d>;
  Direct3d() = default;

  IDirect3D9* _d3d = nullptr;
};

}  // namespace nuv::ulix
