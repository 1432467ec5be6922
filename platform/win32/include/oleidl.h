// OLE drag and drop: the drop target a window registers.
#pragma once

#include "objidl.h"

// Coordinates are LONG and the struct is passed by value to each IDropTarget method.
typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL;

// The effects are bits that may be combined, e.g. COPY | MOVE gives 3; DROPEFFECT_SCROLL takes the
// top bit so it never clashes with the others.
#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4
#define DROPEFFECT_SCROLL 0x80000000

#define DRAGDROP_E_NOTREGISTERED ((HRESULT)0x80040100L)
#define DRAGDROP_E_ALREADYREGISTERED ((HRESULT)0x80040101L)
#define DRAGDROP_E_INVALIDHWND ((HRESULT)0x80040102L)

extern "C" const IID IID_IDropTarget;

struct IDropTarget : public IUnknown {
  // pdwEffect is in-out: the caller passes in the DROPEFFECT_ bits it allows, and the target
  // writes back the one it would perform.
  STDMETHOD(DragEnter)(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) PURE;
  STDMETHOD(DragOver)(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) PURE;
  // Pairs with DragEnter when the pointer leaves without dropping, so Drop and DragLeave end a
  // drag between them.
  STDMETHOD(DragLeave)() PURE;
  STDMETHOD(Drop)(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) PURE;

 protected:
  ~IDropTarget() = default;
};
typedef IDropTarget* LPDROPTARGET;
