/*
 * Creates the IDirect3D9 on first use and releases it with the singleton.
 */
#include "nuv/ulix/directx/Direct3d.h"

#include <d3d9.h>

namespace nuv::ulix {

Direct3d::~Direct3d() {
  if (_d3d) _d3d->Release();
}

IDirect3D9* Direct3d::get_direct3d() {
  if (!_d3d) _d3d = Direct3DCreate9(D3D_SDK_VERSION);
  return _d3d;
}

}  // namespace nuv::ulix
