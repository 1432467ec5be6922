// The root COM interface.
#pragma once

#include "guiddef.h"
#include "windows.h"

#define STDMETHODCALLTYPE
// STDMETHOD(X)(args) PURE expands to virtual HRESULT X(args) = 0, a pure virtual member;
// STDMETHOD_ also takes the return type.
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define PURE = 0

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

extern "C" const IID IID_IUnknown;

struct IUnknown {
  STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) PURE;
  STDMETHOD_(ULONG, AddRef)() PURE;
  STDMETHOD_(ULONG, Release)() PURE;

 protected:
  // Being protected, the destructor blocks delete through an IUnknown pointer, so objects are
  // freed only by their own Release.
  ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;
