// Objects kept in files.
#pragma once

#include "unknwn.h"

// STGM_READ is 0, so a mode cannot be tested for reading with a bit-and; compare the access value
// itself against these three.
#define STGM_READ 0x00000000L
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L

extern "C" const IID IID_IPersist;
extern "C" const IID IID_IMalloc;

// The shell's task allocator.
struct IMalloc : public IUnknown {
  // Sizes are SIZE_T byte counts; Free, GetSize and DidAlloc take a pointer that Alloc or Realloc
  // returned.
  STDMETHOD_(void*, Alloc)(SIZE_T cb) PURE;
  STDMETHOD_(void*, Realloc)(void* pv, SIZE_T cb) PURE;
  STDMETHOD_(void, Free)(void* pv) PURE;
  STDMETHOD_(SIZE_T, GetSize)(void* pv) PURE;
  STDMETHOD_(int, DidAlloc)(void* pv) PURE;
  STDMETHOD_(void, HeapMinimize)() PURE;

 protected:
  // The destructor is protected so an interface pointer cannot be deleted directly; the object's
  // lifetime goes through Release.
  ~IMalloc() = default;
};
typedef IMalloc* LPMALLOC;
extern "C" const IID IID_IPersistFile;

struct IPersist : public IUnknown {
  STDMETHOD(GetClassID)(CLSID* pClassID) PURE;

 protected:
  ~IPersist() = default;
};

struct IPersistFile : public IPersist {
  STDMETHOD(IsDirty)() PURE;
  STDMETHOD(Load)(LPCOLESTR pszFileName, DWORD dwMode) PURE;
  STDMETHOD(Save)(LPCOLESTR pszFileName, BOOL fRemember) PURE;
  STDMETHOD(SaveCompleted)(LPCOLESTR pszFileName) PURE;
  STDMETHOD(GetCurFile)(LPOLESTR* ppszFileName) PURE;

 protected:
  ~IPersistFile() = default;
};

// Data transfer: a format asked of a data object and the medium it answers.
typedef WORD CLIPFORMAT;

// tdData[1] stands for a variable-length tail, and tdSize covers the whole record, tail included;
// the four offsets locate the strings in that block.
typedef struct tagDVTARGETDEVICE {
  DWORD tdSize;
  WORD tdDriverNameOffset;
  WORD tdDeviceNameOffset;
  WORD tdPortNameOffset;
  WORD tdExtDevmodeOffset;
  BYTE tdData[1];
} DVTARGETDEVICE;

// tymed here is a set of TYMED_ bits naming every medium the caller will accept, while dwAspect
// takes a DVASPECT_ value.
typedef struct tagFORMATETC {
  CLIPFORMAT cfFormat;
  DVTARGETDEVICE* ptd;
  DWORD dwAspect;
  LONG lindex;
  DWORD tymed;
} FORMATETC, *LPFORMATETC;

struct IStream;
struct IStorage;
struct IEnumFORMATETC;
struct IAdviseSink;
struct IEnumSTATDATA;

// tymed holds one TYMED_ value and selects which union member is live; reading another member
// gives a handle of the wrong kind.
typedef struct tagSTGMEDIUM {
  DWORD tymed;
  union {
    HBITMAP hBitmap;
    HANDLE hMetaFilePict;
    HANDLE hEnhMetaFile;
    HGLOBAL hGlobal;
    LPOLESTR lpszFileName;
    IStream* pstm;
    IStorage* pstg;
  };
  // When non-null, this object is released in place of freeing the medium itself; ole2.h declares
  // ReleaseStgMedium for callers to free a medium.
  IUnknown* pUnkForRelease;
} STGMEDIUM, *LPSTGMEDIUM;

// Each medium is a distinct bit, from 1 to 64, so FORMATETC.tymed can hold several at once, e.g.
// TYMED_HGLOBAL | TYMED_ISTREAM gives 5.
#define TYMED_NULL 0
#define TYMED_HGLOBAL 1
#define TYMED_FILE 2
#define TYMED_ISTREAM 4
#define TYMED_ISTORAGE 8
#define TYMED_GDI 16
#define TYMED_MFPICT 32
#define TYMED_ENHMF 64

// The aspects are distinct bits as well.
#define DVASPECT_CONTENT 1
#define DVASPECT_THUMBNAIL 2
#define DVASPECT_ICON 4
#define DVASPECT_DOCPRINT 8

#define DV_E_FORMATETC ((HRESULT)0x80040064L)
#define DV_E_TYMED ((HRESULT)0x80040069L)
#define DV_E_DVASPECT ((HRESULT)0x8004006BL)
#define DV_E_LINDEX ((HRESULT)0x80040068L)
#define OLE_E_ADVISENOTSUPPORTED ((HRESULT)0x80040003L)

extern "C" const IID IID_IDataObject;

struct IDataObject : public IUnknown {
  STDMETHOD(GetData)(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) PURE;
  STDMETHOD(GetDataHere)(FORMATETC* pformatetc, STGMEDIUM* pmedium) PURE;
  STDMETHOD(QueryGetData)(FORMATETC* pformatetc) PURE;
  STDMETHOD(GetCanonicalFormatEtc)(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) PURE;
  // fRelease says whether ownership of the medium passes to the data object.
  STDMETHOD(SetData)(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) PURE;
  STDMETHOD(EnumFormatEtc)(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) PURE;
  STDMETHOD(DAdvise)(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink, DWORD* pdwConnection) PURE;
  STDMETHOD(DUnadvise)(DWORD dwConnection) PURE;
  STDMETHOD(EnumDAdvise)(IEnumSTATDATA** ppenumAdvise) PURE;

 protected:
  ~IDataObject() = default;
};
typedef IDataObject* LPDATAOBJECT;
