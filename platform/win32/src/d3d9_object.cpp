// The Direct3D object: the one software adapter, its identity, display mode
// and capabilities, and device creation.
#include <cstring>
#include <new>

#include "d3d9_device.h"

extern "C" {
// The interface identifiers, given C linkage; CountedObject's QueryInterface compares requests
// with IID_IDirect3D9 and IID_IDirect3DDevice9 through its template argument.
const IID IID_IDirect3D9 = {0x81bdcbca, 0x64d4, 0x426d, {0xae, 0x8d, 0xad, 0x01, 0x47, 0xf4, 0x27, 0x5c}};
const IID IID_IDirect3DDevice9 = {0xd0223b96, 0xbf7a, 0x43fd, {0x92, 0xbd, 0xa4, 0x3b, 0x0d, 0x82, 0xb9, 0xeb}};
const IID IID_IDirect3DResource9 = {0x05eec05d, 0x8f7d, 0x4362, {0xb9, 0x99, 0xd1, 0xba, 0xf3, 0x57, 0xc7, 0x04}};
const IID IID_IDirect3DBaseTexture9 = {0x580ca87e, 0x1d3c, 0x4d54, {0x99, 0x1d, 0xb7, 0xd3, 0xe3, 0xc2, 0x98, 0xce}};
const IID IID_IDirect3DTexture9 = {0x85c31227, 0x3de5, 0x4f00, {0x9b, 0x3a, 0xf1, 0x1a, 0xc3, 0x8c, 0x18, 0xb5}};
const IID IID_IDirect3DSurface9 = {0x0cfbaf3a, 0x9ff6, 0x429a, {0x99, 0xb3, 0xa2, 0x79, 0x6a, 0xf8, 0xb8, 0x9b}};
}

namespace win32::d3d9 {
namespace {

constexpr UINT kDisplayWidth = 1920;
constexpr UINT kDisplayHeight = 1080;

// Copies text into a fixed char field, truncating to size − 1 bytes and always terminating it:
// with size 8, "abcdefghij" becomes "abcdefg". size must be at least 1.
void copy_text(char* field, size_t size, const std::string& text) {
  const size_t n = std::min(size - 1, text.size());
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

}  // namespace

// Accepts both D3DADAPTER_DEFAULT and the configured ordinal. When adapter_ordinal() differs from
// D3DADAPTER_DEFAULT, two adapter numbers pass.
bool valid_adapter(UINT adapter) { return adapter == D3DADAPTER_DEFAULT || adapter == adapter_ordinal(); }

UINT Direct3D::GetAdapterCount() {
  // The adapter count is recorded in the result slot of the call record.
  if (recording()) record("GetAdapterCount", {}, 1);
  return 1;
}

HRESULT Direct3D::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* id) {
  if (!id || !valid_adapter(adapter)) return done("GetAdapterIdentifier", D3DERR_INVALIDCALL, adapter, flags, id);
  const win32::d3d9::AdapterIdentity identity = adapter_identity();
  *id = D3DADAPTER_IDENTIFIER9{};
  // The struct was zeroed just before, so any field not set here reads as zero.
  copy_text(id->Driver, sizeof id->Driver, identity.driver);
  copy_text(id->Description, sizeof id->Description, identity.description);
  copy_text(id->DeviceName, sizeof id->DeviceName, identity.device_name);
  id->DriverVersion.QuadPart = static_cast<LONGLONG>(identity.driver_version);
  id->VendorId = identity.vendor_id;
  id->DeviceId = identity.device_id;
  id->SubSysId = identity.subsys_id;
  id->Revision = identity.revision;
  id->DeviceIdentifier = GUID{0x5645424c, 0x5249, 0x4e53, {0x57, 0x20, 0x44, 0x45, 0x56, 0x49, 0x43, 0x45}};
  return done("GetAdapterIdentifier", D3D_OK, adapter, flags, id);
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
  // The display mode has a fixed size and format; only the refresh rate follows the settings.
  if (!mode || !valid_adapter(adapter)) return done("GetAdapterDisplayMode", D3DERR_INVALIDCALL, adapter, mode);
  *mode = D3DDISPLAYMODE{kDisplayWidth, kDisplayHeight, refresh_rate(), D3DFMT_X8R8G8B8};
  return done("GetAdapterDisplayMode", D3D_OK, adapter, mode);
}

HRESULT Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
  if (!caps || !valid_adapter(adapter)) return done("IDirect3D9.GetDeviceCaps", D3DERR_INVALIDCALL, adapter, type, caps);
  // Only D3DDEVTYPE_HAL is offered; every other device type answers D3DERR_NOTAVAILABLE rather
  // than D3DERR_INVALIDCALL.
  if (type != D3DDEVTYPE_HAL) return done("IDirect3D9.GetDeviceCaps", D3DERR_NOTAVAILABLE, adapter, type, caps);
  *caps = current_caps();
  return done("IDirect3D9.GetDeviceCaps", D3D_OK, adapter, type, caps);
}

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                               D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
  // Every exit goes through answer, so each outcome, early failures included, is recorded with the
  // same arguments.
  auto answer = [&](HRESULT r) { return done("CreateDevice", r, adapter, type, focus, flags, params, device); };
  // A null out pointer fails before anything else. Otherwise *device is cleared at once, so every
  // later failure leaves it null.
  if (!device) return answer(D3DERR_INVALIDCALL);
  *device = nullptr;
  HRESULT forced;
  // An injected result is answered before params and the adapter are checked, so it applies even
  // to calls that would fail validation.
  if (injected(Call::kCreateDevice, &forced)) return answer(forced);
  if (!params || !valid_adapter(adapter)) return answer(D3DERR_INVALIDCALL);
  if (type != D3DDEVTYPE_HAL) return answer(D3DERR_NOTAVAILABLE);
  // Exactly one kind of vertex processing; a pure device only with hardware.
  const DWORD processing = flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                    D3DCREATE_MIXED_VERTEXPROCESSING);
  // Exactly one of the three vertex-processing bits must be set. With none set, or with SOFTWARE
  // and HARDWARE together, processing equals none of the three and the call fails.
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      processing != D3DCREATE_MIXED_VERTEXPROCESSING)
    return answer(D3DERR_INVALIDCALL);
  if ((flags & D3DCREATE_PUREDEVICE) && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING)
    return answer(D3DERR_INVALIDCALL);
  Device* made = nullptr;
  const HRESULT r = Device::create(this, focus, flags, params, &made);
  // The device reaches the caller only on success, handed over without an extra AddRef.
  if (SUCCEEDED(r)) *device = made;
  return answer(r);
}

}  // namespace win32::d3d9

IDirect3D9* WINAPI Direct3DCreate9(UINT SDKVersion) {
  using namespace win32::d3d9;
  IDirect3D9* d3d = nullptr;
  // Returns null when SDKVersion differs from D3D_SDK_VERSION, when the settings make Direct3D
  // unavailable, or when allocation fails. Each outcome is recorded, with E_FAIL for null.
  if (SDKVersion == D3D_SDK_VERSION && direct3d_available()) d3d = new (std::nothrow) Direct3D();
  if (recording()) record("Direct3DCreate9", {SDKVersion}, d3d ? D3D_OK : E_FAIL);
  return d3d;
}
