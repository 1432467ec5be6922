// OLE: initialisation (see win32/com.h), drop targets and storage media.
//
// A window registers one drop target; a drop injected by a test
// (win32_testing_desktop.h) reaches the target of the window under the
// pointer, on that window's thread, as DragEnter, DragOver and Drop.
#pragma once
#include "objbase.h"
#include "oleidl.h"

extern "C" {
HRESULT WINAPI RegisterDragDrop(HWND hwnd, LPDROPTARGET pDropTarget);
HRESULT WINAPI RevokeDragDrop(HWND hwnd);
void WINAPI ReleaseStgMedium(LPSTGMEDIUM pmedium);
}
