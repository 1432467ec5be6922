/*
 * Keeps a copy of the blend, stage-0 and sampler-0 settings so that each setter calls the device
 * only when the requested value differs from the cached one. The cache fields hold the small ids
 * from the enums below, with 0 meaning unknown. The two blend factors are the exception: they hold
 * the device value itself and start at NOT_SET. bind takes a reference to the device and clears
 * the cache, and apply_defaults then sends the fixed render states and a known starting value for
 * every cached field. The cache learns only of values sent through its own setters, so forget must
 * run whenever the device state may have changed behind it.
 */
#include "nuv/ulix/directx/Direct3dState.h"

namespace nuv::ulix {

namespace {

// Cache values of the fields, and what they send.
enum BlendOp { kOpAdd = 1, kOpMax = 2, kOpMin = 3 };
// Every id starts at 1, so a field that forget reset to 0 never matches a requested value, and the
// next setter always sends.
enum StageOp { kModulate = 1, kSelectArg1 = 2 };
enum StageArg { kTexture = 1, kDiffuse = 2 };
enum Filter { kPoint = 1, kLinear = 2 };
enum Address { kWrap = 1, kClamp = 2 };

// Any op other than max or min, including 0, maps to add.
DWORD blend_op_value(int op) {
  switch (op) {
    case kOpMax: return D3DBLENDOP_MAX;
    case kOpMin: return D3DBLENDOP_MIN;
    default: return D3DBLENDOP_ADD;
  }
}

struct BlendPair {
  DWORD src;
  DWORD dest;
};
// Pair ids 1 to 5.
const BlendPair kPairs[] = {{D3DBLEND_ONE, D3DBLEND_INVSRCALPHA},
                            {D3DBLEND_DESTCOLOR, D3DBLEND_INVSRCALPHA},
                            {D3DBLEND_INVDESTCOLOR, D3DBLEND_ONE},
                            {D3DBLEND_ONE, D3DBLEND_ZERO},
                            {D3DBLEND_ONE, D3DBLEND_ONE}};

// Any value other than kModulate yields select-arg-1, and any value other than kTexture yields
// diffuse; set_stage filters out 0 before these are sent.
DWORD stage_op_value(int op) { return op == kModulate ? D3DTOP_MODULATE : D3DTOP_SELECTARG1; }
DWORD stage_arg_value(int arg) { return arg == kTexture ? D3DTA_TEXTURE : D3DTA_DIFFUSE; }

}  // namespace

// Drops the device reference taken by bind.
Direct3dState::~Direct3dState() { unbind(); }

// A null device is ignored and leaves any earlier binding in place. Re-binding releases the old
// device first, and the AddRef keeps the new one alive until unbind. The cache is cleared but
// nothing is sent, so apply_defaults has to follow before the device state can be relied on.
void Direct3dState::bind(IDirect3DDevice9* device) {
  if (!device) return;
  if (_bound) unbind();
  device->AddRef();
  _device = device;
  _caps.init(device);
  forget();
  _bound = true;
}

// A second call finds _device null and only clears the flag.
void Direct3dState::unbind() {
  if (_device) _device->Release();
  _device = nullptr;
  _bound = false;
}

// Sets every field to a value no setter stores, so the next call of each setter reaches the
// device; the blend factors use NOT_SET because they store device values, not ids.
void Direct3dState::forget() {
  _blend_op = _blend_pair = 0;
  _color_op = _color_arg1 = _color_arg2 = 0;
  _alpha_op = _alpha_arg1 = _alpha_arg2 = 0;
  _filter = _address_u = _address_v = 0;
  _src_blend = _dest_blend = NOT_SET;
}

// Does nothing without a device. The render states below go straight to the device and are not
// cached.
void Direct3dState::apply_defaults() {
  if (!_device) return;
  IDirect3DDevice9* d = _device;
  d->SetRenderState(D3DRS_FOGENABLE, FALSE);
  d->SetRenderState(D3DRS_DITHERENABLE, FALSE);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  d->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // forget must come first: after a reset the cached values may still equal the defaults while the
  // device has lost them, and the setters would then send nothing.
  forget();
  set_blend_normal();
  use_textured_stage();
  set_filter_point();
  set_address_u_clamp();
  set_address_v_clamp();
  // Fills the whole render target with opaque white; only D3DCLEAR_TARGET is requested, so the
  // depth and stencil arguments have no effect.
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 0.0f, 0);
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  d->SetTransform(D3DTS_VIEW, &identity);
}

// On a device failure this returns false and keeps the old slot value, so the same request is
// tried again on the next call.
bool Direct3dState::set_render_state_cached(int& slot, D3DRENDERSTATETYPE state, DWORD value) {
  if (slot == static_cast<int>(value)) return true;
  if (!_device || FAILED(_device->SetRenderState(state, value))) return false;
  slot = static_cast<int>(value);
  return true;
}

// BLENDOP and the factor pair are compared separately. Going from normal to copy: the op stays
// add, pair 1 becomes 4, SRCBLEND ONE matches its slot and is skipped, and only DESTBLEND ZERO is
// sent.
void Direct3dState::set_blend(int op, int pair) {
  if (!_device) return;
  if (_blend_op != op) {
    _device->SetRenderState(D3DRS_BLENDOP, blend_op_value(op));
    _blend_op = op;
  }
  if (_blend_pair == pair) return;
  set_render_state_cached(_src_blend, D3DRS_SRCBLEND, kPairs[pair - 1].src);
  set_render_state_cached(_dest_blend, D3DRS_DESTBLEND, kPairs[pair - 1].dest);
  _blend_pair = pair;
}

void Direct3dState::set_blend_normal() { set_blend(kOpAdd, 1); }
void Direct3dState::set_blend_multiply() { set_blend(kOpAdd, 2); }
void Direct3dState::set_blend_screen() { set_blend(kOpAdd, 3); }
void Direct3dState::set_blend_copy() { set_blend(kOpAdd, 4); }
void Direct3dState::set_blend_add() { set_blend(kOpAdd, 5); }

// Without blend-op capability the call is ignored and the previous blend stays in effect.
void Direct3dState::set_blend_max() {
  if (_caps.has_blend_op()) set_blend(kOpMax, 5);
}

void Direct3dState::set_blend_min() {
  if (_caps.has_blend_op()) set_blend(kOpMin, 5);
}

void Direct3dState::set_stage(int color_op, int color_arg1, int color_arg2, int alpha_op, int alpha_arg1,
                              int alpha_arg2) {
  if (!_device) return;
  // A value of 0 means leave that state untouched; any other value is sent to stage 0 only when it
  // differs from the cached id.
  auto send = [this](int& slot, int value, D3DTEXTURESTAGESTATETYPE type, DWORD device_value) {
    if (value == 0 || slot == value) return;
    _device->SetTextureStageState(0, type, device_value);
    slot = value;
  };
  send(_color_op, color_op, D3DTSS_COLOROP, stage_op_value(color_op));
  send(_color_arg1, color_arg1, D3DTSS_COLORARG1, stage_arg_value(color_arg1));
  send(_color_arg2, color_arg2, D3DTSS_COLORARG2, stage_arg_value(color_arg2));
  send(_alpha_op, alpha_op, D3DTSS_ALPHAOP, stage_op_value(alpha_op));
  send(_alpha_arg1, alpha_arg1, D3DTSS_ALPHAARG1, stage_arg_value(alpha_arg1));
  send(_alpha_arg2, alpha_arg2, D3DTSS_ALPHAARG2, stage_arg_value(alpha_arg2));
}

void Direct3dState::use_textured_stage() { set_stage(kModulate, kTexture, kDiffuse, kModulate, kTexture, kDiffuse); }

// Arguments 2 stay as they are (0: not sent).
void Direct3dState::use_untextured_stage() { set_stage(kSelectArg1, kDiffuse, 0, kSelectArg1, kDiffuse, 0); }

// The min and mag filters are switched together and tracked as one field; mip filtering is not
// touched.
void Direct3dState::set_filter(int filter) {
  if (!_device || _filter == filter) return;
  const DWORD value = filter == kLinear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  _device->SetSamplerState(0, D3DSAMP_MINFILTER, value);
  _device->SetSamplerState(0, D3DSAMP_MAGFILTER, value);
  _filter = filter;
}

void Direct3dState::set_filter_point() { set_filter(kPoint); }
void Direct3dState::set_filter_linear() { set_filter(kLinear); }

void Direct3dState::set_address_u_wrap() {
  if (!_device || _address_u == kWrap) return;
  _device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  _address_u = kWrap;
}

void Direct3dState::set_address_u_clamp() {
  if (!_device || _address_u == kClamp) return;
  _device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  _address_u = kClamp;
}

void Direct3dState::set_address_v_wrap() {
  if (!_device || _address_v == kWrap) return;
  _device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  _address_v = kWrap;
}

void Direct3dState::set_address_v_clamp() {
  if (!_device || _address_v == kClamp) return;
  _device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  _address_v = kClamp;
}

}  // namespace nuv::ulix
