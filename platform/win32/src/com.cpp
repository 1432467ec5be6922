/*
 * Keeps per-thread COM and OLE initialisation counts. A thread's first CoInitializeEx fixes its
 * apartment, and later calls for the same apartment are counted and answer S_FALSE. A call for the
 * other apartment gets RPC_E_CHANGED_MODE and is not counted. OleInitialize adds one
 * single-threaded COM initialisation under each OLE count. Each uninitialise undoes one count, and
 * the apartment is cleared when the COM count reaches zero.
 */
#include "stand_in.h"

namespace {

enum class Apartment { none, single, multi };

struct ComState {
  Apartment apartment = Apartment::none;
  int com_count = 0;
  int ole_count = 0;
};

thread_local ComState t_com;

// This answers S_OK unless a failure is injected for the function, and then it answers the
// thread's last error, cast to an HRESULT.
HRESULT injected_result(const char* function) {
  if (!win32::injected_failure(function)) return S_OK;
  return static_cast<HRESULT>(GetLastError());
}

}  // namespace

namespace win32 {
bool com_initialised_on_this_thread() { return t_com.com_count > 0; }
bool ole_initialised_on_this_thread() { return t_com.ole_count > 0; }
}  // namespace win32

extern "C" {

HRESULT WINAPI CoInitializeEx(LPVOID reserved, DWORD flags) {
  if (reserved) return E_INVALIDARG;
  if (HRESULT hr = injected_result("CoInitializeEx"); FAILED(hr)) return hr;
  Apartment wanted = (flags & COINIT_APARTMENTTHREADED) ? Apartment::single : Apartment::multi;
  if (t_com.com_count == 0) {
    t_com.apartment = wanted;
    t_com.com_count = 1;
    return S_OK;
  }
  if (t_com.apartment != wanted) return RPC_E_CHANGED_MODE;
  ++t_com.com_count;
  return S_FALSE;
}

HRESULT WINAPI CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void WINAPI CoUninitialize(void) {
  if (t_com.com_count == 0) return;
  if (--t_com.com_count == 0) t_com.apartment = Apartment::none;
}

HRESULT WINAPI OleInitialize(LPVOID reserved) {
  if (reserved) return E_INVALIDARG;
  if (HRESULT hr = injected_result("OleInitialize"); FAILED(hr)) return hr;
  // An OLE count is taken only after this COM initialisation succeeds, and OleUninitialize undoes
  // both.
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(hr)) return hr;
  return t_com.ole_count++ == 0 ? S_OK : S_FALSE;
}

void WINAPI OleUninitialize(void) {
  if (t_com.ole_count == 0) return;
  --t_com.ole_count;
  CoUninitialize();
}

}  // extern "C"
