/*
 * Reads a Direct3D 9 device's capabilities on init and answers the renderer's feature questions
 * from them: non-power-of-two texture support, blend operations, drawing of transformed vertices,
 * primitive and vertex limits, and the pixel shader version. Until an init succeeds, each query
 * returns its fallback. A successful init also writes the adapter's identity and the full
 * capability list to the INFO log. It does so only when the adapter ordinal differs from the one
 * dumped last. That ordinal is shared by all instances, and forget_dumped_adapter clears it so the
 * next init dumps again.
 */
#include "nuv/ulix/directx/Direct3dCaps.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "nuv/sys/ConvString.h"
#include "nuv/util/log_fmt.h"

namespace nuv::ulix {

namespace {

// The source tag that every log line of this file carries.
#define CAPS_SRC "directx/Direct3dCaps, " __DATE__

// The adapter ordinal whose dump was written last.
unsigned int g_dumped_adapter = 0xFFFFFFFFu;

// Logs at INFO level. __LINE__ expands here, so every INFO line carries this line's number rather
// than its caller's; only the ERROR line in init passes its own.
template <class... Args>
void info(const char* format, const Args&... args) {
  util::log_fmt(util::LogMgr::Level_INFO, CAPS_SRC, __LINE__, format, args...);
}

// One named flag of a capability mask.
struct BitName {
  // The flag's value, taken from the D3D constant itself.
  DWORD bit;
  const char* name;
};

// The stringised argument becomes the logged name, so each entry's name is its constant exactly as
// written.
#define BIT(name) {name, #name}
// Flags looked for in DevCaps; each one that is set is logged on its own line.
const BitName kDevCaps[] = {
    BIT(D3DDEVCAPS_EXECUTESYSTEMMEMORY), BIT(D3DDEVCAPS_EXECUTEVIDEOMEMORY),  BIT(D3DDEVCAPS_TLVERTEXSYSTEMMEMORY),
    BIT(D3DDEVCAPS_TLVERTEXVIDEOMEMORY), BIT(D3DDEVCAPS_TEXTURESYSTEMMEMORY), BIT(D3DDEVCAPS_TEXTUREVIDEOMEMORY),
    BIT(D3DDEVCAPS_DRAWPRIMTLVERTEX),    BIT(D3DDEVCAPS_CANRENDERAFTERFLIP),  BIT(D3DDEVCAPS_TEXTURENONLOCALVIDMEM),
    BIT(D3DDEVCAPS_DRAWPRIMITIVES2),     BIT(D3DDEVCAPS_SEPARATETEXTUREMEMORIES), BIT(D3DDEVCAPS_DRAWPRIMITIVES2EX),
    BIT(D3DDEVCAPS_HWTRANSFORMANDLIGHT), BIT(D3DDEVCAPS_CANBLTSYSTONONLOCAL), BIT(D3DDEVCAPS_HWRASTERIZATION),
    BIT(D3DDEVCAPS_PUREDEVICE),          BIT(D3DDEVCAPS_QUINTICRTPATCHES),    BIT(D3DDEVCAPS_RTPATCHES),
    BIT(D3DDEVCAPS_RTPATCHHANDLEZERO),   BIT(D3DDEVCAPS_NPATCHES),
};
// RasterCaps flags. dump_caps logs only these names for RasterCaps, with no raw value line.
const BitName kRasterCaps[] = {
    BIT(D3DPRASTERCAPS_DITHER),      BIT(D3DPRASTERCAPS_ZTEST),          BIT(D3DPRASTERCAPS_FOGVERTEX),
    BIT(D3DPRASTERCAPS_FOGTABLE),    BIT(D3DPRASTERCAPS_MIPMAPLODBIAS),  BIT(D3DPRASTERCAPS_ZBUFFERLESSHSR),
    BIT(D3DPRASTERCAPS_FOGRANGE),    BIT(D3DPRASTERCAPS_ANISOTROPY),     BIT(D3DPRASTERCAPS_WBUFFER),
    BIT(D3DPRASTERCAPS_WFOG),        BIT(D3DPRASTERCAPS_ZFOG),           BIT(D3DPRASTERCAPS_COLORPERSPECTIVE),
    BIT(D3DPRASTERCAPS_SCISSORTEST), BIT(D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS), BIT(D3DPRASTERCAPS_DEPTHBIAS),
    BIT(D3DPRASTERCAPS_MULTISAMPLE_TOGGLE),
};
// SrcBlendCaps and DestBlendCaps share this table because they use the same flag values.
const BitName kBlendCaps[] = {
    BIT(D3DPBLENDCAPS_ZERO),         BIT(D3DPBLENDCAPS_ONE),          BIT(D3DPBLENDCAPS_SRCCOLOR),
    BIT(D3DPBLENDCAPS_INVSRCCOLOR),  BIT(D3DPBLENDCAPS_SRCALPHA),     BIT(D3DPBLENDCAPS_INVSRCALPHA),
    BIT(D3DPBLENDCAPS_DESTALPHA),    BIT(D3DPBLENDCAPS_INVDESTALPHA), BIT(D3DPBLENDCAPS_DESTCOLOR),
    BIT(D3DPBLENDCAPS_INVDESTCOLOR), BIT(D3DPBLENDCAPS_SRCALPHASAT),  BIT(D3DPBLENDCAPS_BOTHSRCALPHA),
    BIT(D3DPBLENDCAPS_BOTHINVSRCALPHA), BIT(D3DPBLENDCAPS_BLENDFACTOR),
};
// TextureCaps flags, including the two that get_npot_level reads.
const BitName kTextureCaps[] = {
    BIT(D3DPTEXTURECAPS_PERSPECTIVE),  BIT(D3DPTEXTURECAPS_POW2),         BIT(D3DPTEXTURECAPS_ALPHA),
    BIT(D3DPTEXTURECAPS_SQUAREONLY),   BIT(D3DPTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE),
    BIT(D3DPTEXTURECAPS_ALPHAPALETTE), BIT(D3DPTEXTURECAPS_NONPOW2CONDITIONAL), BIT(D3DPTEXTURECAPS_PROJECTED),
    BIT(D3DPTEXTURECAPS_CUBEMAP),      BIT(D3DPTEXTURECAPS_VOLUMEMAP),    BIT(D3DPTEXTURECAPS_MIPMAP),
    BIT(D3DPTEXTURECAPS_MIPVOLUMEMAP), BIT(D3DPTEXTURECAPS_MIPCUBEMAP),   BIT(D3DPTEXTURECAPS_CUBEMAP_POW2),
    BIT(D3DPTEXTURECAPS_VOLUMEMAP_POW2), BIT(D3DPTEXTURECAPS_NOPROJECTEDBUMPENV),
};
// LineCaps flags.
const BitName kLineCaps[] = {
    BIT(D3DLINECAPS_TEXTURE), BIT(D3DLINECAPS_ZTEST), BIT(D3DLINECAPS_BLEND),
    BIT(D3DLINECAPS_ALPHACMP), BIT(D3DLINECAPS_FOG), BIT(D3DLINECAPS_ANTIALIAS),
};
#undef BIT

// Logs the name of each table entry whose bit is set in value. Set bits that have no entry are not
// named.
template <size_t N>
void bits(DWORD value, const BitName (&names)[N]) {
  // Ascending bit order: the tables are sorted by bit.
  for (const BitName& b : names)
    if (value & b.bit) info("  %1m45k%", b.name);
}

// Each helper writes one dump line, the name and then the value. mask casts to unsigned int, and
// number_float widens to double before formatting.
void mask(const char* name, DWORD value) { info("%1m35k%: 0x%2m8Xrw0%", name, static_cast<unsigned int>(value)); }
void number(const char* name, unsigned int value) { info("%1m35k%: %2%", name, value); }
void number_signed(const char* name, int value) { info("%1m35k%: %2%", name, value); }
void number_float(const char* name, float value) { info("%1m35k%: %2%", name, double(value)); }

}  // namespace

// Zeroes the caps so that an instance that was never initialised holds no stray flags. Every query
// also tests _valid.
Direct3dCaps::Direct3dCaps() { std::memset(&_caps, 0, sizeof _caps); }

// Resets the shared marker, so the next successful init on any adapter writes the dump, even for
// an adapter dumped before.
void Direct3dCaps::forget_dumped_adapter() { g_dumped_adapter = 0xFFFFFFFFu; }

void Direct3dCaps::init(IDirect3DDevice9* device) {
  // A null device is treated like a failed GetDeviceCaps call, with D3DERR_INVALIDCALL as the
  // logged result.
  const HRESULT hr = device ? device->GetDeviceCaps(&_caps) : D3DERR_INVALIDCALL;
  if (FAILED(hr)) {
    // On failure _valid is not set and nothing is dumped.
    util::log_fmt(util::LogMgr::Level_ERROR, CAPS_SRC, __LINE__, "init(): failed. Returned %1%.", int(hr));
    return;
  }
  _valid = true;
  info("init(): succeeded.");
  // Example: two devices created in turn on adapter 0 give one dump. A device on adapter 1 after
  // them dumps again, and so does a later one on adapter 0, because only the last ordinal is kept.
  if (_caps.AdapterOrdinal == g_dumped_adapter) return;
  g_dumped_adapter = _caps.AdapterOrdinal;
  dump_adapter(device);
  dump_caps();
}

// GetDirect3D hands back a counted reference, which is released at the end whether or not the
// identifier was read.
void Direct3dCaps::dump_adapter(IDirect3DDevice9* device) const {
  IDirect3D9* d3d = nullptr;
  if (FAILED(device->GetDirect3D(&d3d)) || !d3d) return;
  D3DADAPTER_IDENTIFIER9 id;
  std::memset(&id, 0, sizeof id);
  if (SUCCEEDED(d3d->GetAdapterIdentifier(_caps.AdapterOrdinal, 0, &id))) {
    // The identity texts are in the system code page.
    auto text = [](const char* field, size_t size) {
      // strnlen bounds the read to the fixed-size array, so a field that fills its array without a
      // terminator still stops at the array's end.
      std::string native(field, strnlen(field, size));
      std::string utf8;
      sys::ConvString_conv_native_to_utf8(utf8, native.c_str());
      return utf8;
    };
    const std::string driver = text(id.Driver, sizeof id.Driver);
    const std::string description = text(id.Description, sizeof id.Description);
    const std::string device_name = text(id.DeviceName, sizeof id.DeviceName);
    // The three identity texts are converted before any line is written, so the block is logged in
    // one run.
    info("--- Graphic adapter ---");
    info("Driver        : %1%", driver.c_str());
    info("Description   : %1%", description.c_str());
    info("DeviceName    : %1%", device_name.c_str());
    // The 64-bit driver version is printed as its high 32-bit half followed by its low 32-bit
    // half.
    info("DriverVersion : 0x%1m8Xrw0%%2m8Xrw0%", static_cast<unsigned int>(uint64_t(id.DriverVersion.QuadPart) >> 32),
         static_cast<unsigned int>(uint64_t(id.DriverVersion.QuadPart) & 0xFFFFFFFFu));
    info("VendorId      : 0x%1m8Xrw0%", static_cast<unsigned int>(id.VendorId));
    info("DeviceId      : 0x%1m8Xrw0%", static_cast<unsigned int>(id.DeviceId));
    info("SubSysId      : 0x%1m8Xrw0%", static_cast<unsigned int>(id.SubSysId));
    info("Revision      : 0x%1m8Xrw0%", static_cast<unsigned int>(id.Revision));
  }
  d3d->Release();
}

// Writes each field on its own line, in D3DCAPS9 declaration order. Fields that have a flag table
// are followed by the names of their set flags.
void Direct3dCaps::dump_caps() const {
  const D3DCAPS9& c = _caps;
  info("--- Capability list ---");
  number_signed("DeviceType", int(c.DeviceType));
  number("AdapterOrdinal", c.AdapterOrdinal);
  mask("Caps", c.Caps);
  mask("Caps2", c.Caps2);
  mask("Caps3", c.Caps3);
  mask("PresentationIntervals", c.PresentationIntervals);
  mask("CursorCaps", c.CursorCaps);
  mask("DevCaps", c.DevCaps);
  // The names follow the DevCaps value so that a set bit with no table entry can still be read
  // from the value.
  bits(c.DevCaps, kDevCaps);
  mask("PrimitiveMiscCaps", c.PrimitiveMiscCaps);
  bits(c.RasterCaps, kRasterCaps);
  mask("ZCmpCaps", c.ZCmpCaps);
  mask("SrcBlendCaps", c.SrcBlendCaps);
  bits(c.SrcBlendCaps, kBlendCaps);
  mask("DestBlendCaps", c.DestBlendCaps);
  bits(c.DestBlendCaps, kBlendCaps);
  mask("AlphaCmpCaps", c.AlphaCmpCaps);
  mask("ShadeCaps", c.ShadeCaps);
  mask("TextureCaps", c.TextureCaps);
  bits(c.TextureCaps, kTextureCaps);
  mask("TextureFilterCaps", c.TextureFilterCaps);
  mask("CubeTextureFilterCaps", c.CubeTextureFilterCaps);
  mask("VolumeTextureFilterCaps", c.VolumeTextureFilterCaps);
  mask("TextureAddressCaps", c.TextureAddressCaps);
  mask("VolumeTextureAddressCaps", c.VolumeTextureAddressCaps);
  mask("LineCaps", c.LineCaps);
  bits(c.LineCaps, kLineCaps);
  number("MaxTextureWidth", c.MaxTextureWidth);
  number("MaxTextureHeight", c.MaxTextureHeight);
  number("MaxVolumeExtent", c.MaxVolumeExtent);
  number("MaxTextureRepeat", c.MaxTextureRepeat);
  number("MaxTextureAspectRatio", c.MaxTextureAspectRatio);
  number("MaxAnisotropy", c.MaxAnisotropy);
  number_float("MaxVertexW", c.MaxVertexW);
  number_float("GuardBandLeft", c.GuardBandLeft);
  number_float("GuardBandTop", c.GuardBandTop);
  number_float("GuardBandRight", c.GuardBandRight);
  number_float("GuardBandBottom", c.GuardBandBottom);
  number_float("ExtentsAdjust", c.ExtentsAdjust);
  mask("StencilCaps", c.StencilCaps);
  mask("FVFCaps", c.FVFCaps);
  mask("TextureOpCaps", c.TextureOpCaps);
  number("MaxTextureBlendStages", c.MaxTextureBlendStages);
  number("MaxSimultaneousTextures", c.MaxSimultaneousTextures);
  mask("VertexProcessingCaps", c.VertexProcessingCaps);
  number("MaxActiveLights", c.MaxActiveLights);
  number("MaxUserClipPlanes", c.MaxUserClipPlanes);
  number("MaxVertexBlendMatrices", c.MaxVertexBlendMatrices);
  number("MaxVertexBlendMatrixIndex", c.MaxVertexBlendMatrixIndex);
  number_float("MaxPointSize", c.MaxPointSize);
  number("MaxPrimitiveCount", c.MaxPrimitiveCount);
  number("MaxVertexIndex", c.MaxVertexIndex);
  number("MaxStreams", c.MaxStreams);
  number("MaxStreamStride", c.MaxStreamStride);
  mask("VertexShaderVersion", c.VertexShaderVersion);
  number("MaxVertexShaderConst", c.MaxVertexShaderConst);
  mask("PixelShaderVersion", c.PixelShaderVersion);
  number_float("PixelShader1xMaxValue", c.PixelShader1xMaxValue);
  mask("DevCaps2", c.DevCaps2);
  number("MasterAdapterOrdinal", c.MasterAdapterOrdinal);
  number("AdapterOrdinalInGroup", c.AdapterOrdinalInGroup);
  number("NumberOfAdaptersInGroup", c.NumberOfAdaptersInGroup);
  mask("DeclTypes", c.DeclTypes);
  number("NumSimultaneousRTs", c.NumSimultaneousRTs);
  mask("StretchRectFilterCaps", c.StretchRectFilterCaps);
  number("VS20Caps.Caps", c.VS20Caps.Caps);
  number_signed("VS20Caps.DynamicFlowControlDepth", c.VS20Caps.DynamicFlowControlDepth);
  number_signed("VS20Caps.NumTemps", c.VS20Caps.NumTemps);
  number_signed("VS20Caps.StaticFlowControlDepth", c.VS20Caps.StaticFlowControlDepth);
  number("PS20Caps.Caps", c.PS20Caps.Caps);
  number_signed("PS20Caps.DynamicFlowControlDepth", c.PS20Caps.DynamicFlowControlDepth);
  number_signed("PS20Caps.NumTemps", c.PS20Caps.NumTemps);
  number_signed("PS20Caps.StaticFlowControlDepth", c.PS20Caps.StaticFlowControlDepth);
  number_signed("PS20Caps.NumInstructionSlots", c.PS20Caps.NumInstructionSlots);
  mask("VertexTextureFilterCaps", c.VertexTextureFilterCaps);
  number("MaxVShaderInstructionsExecuted", c.MaxVShaderInstructionsExecuted);
  number("MaxPShaderInstructionsExecuted", c.MaxPShaderInstructionsExecuted);
  number("MaxVertexShader30InstructionSlots", c.MaxVertexShader30InstructionSlots);
  number("MaxPixelShader30InstructionSlots", c.MaxPixelShader30InstructionSlots);
}

// Maps the two TextureCaps flags to a level: both set gives 1, exactly one gives 2 and neither
// gives 0. Without valid caps it answers 2, the same as exactly one flag.
int Direct3dCaps::get_npot_level() const {
  if (!_valid) return 2;
  const bool pow2 = (_caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
  const bool conditional = (_caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) != 0;
  if (pow2 && conditional) return 1;
  if (pow2 || conditional) return 2;
  return 0;
}

// Like can_draw_tl_vertices, this answers false until an init succeeds.
bool Direct3dCaps::has_blend_op() const { return _valid && (_caps.PrimitiveMiscCaps & D3DPMISCCAPS_BLENDOP) != 0; }

bool Direct3dCaps::can_draw_tl_vertices() const {
  return _valid && (_caps.DevCaps & D3DDEVCAPS_DRAWPRIMTLVERTEX) != 0;
}

// Returns 0 without valid caps, as the vertex count and shader version do.
DWORD Direct3dCaps::get_max_primitive_count() const { return _valid ? _caps.MaxPrimitiveCount : 0; }

// Allows three vertices per primitive, capped at 65535 once the primitive limit reaches that
// value. For example, 1000 primitives give 3000 vertices, and 65535 or more give 65535.
DWORD Direct3dCaps::get_max_vertex_count() const {
  if (!_valid) return 0;
  return _caps.MaxPrimitiveCount < 65535 ? _caps.MaxPrimitiveCount * 3 : 65535;
}

// The low 16 bits keep the major version in the high byte and the minor in the low byte, as
// D3DPS_VERSION packs them, so shader model 2.0 gives 0x0200. The top half, which is the same for
// every pixel shader version, is dropped.
DWORD Direct3dCaps::get_pixel_shader_version() const { return _valid ? (_caps.PixelShaderVersion & 0xFFFF) : 0; }

}  // namespace nuv::ulix
