// Access-control lists of files, as far as granting rights to everyone goes.
// The stand-in reads a file's mode as its list and writes read and execute
// grants for everyone as the "other" bits; write is never given to others.
#pragma once

#include "windows.h"

// SIDs, security descriptors and local allocations are opaque pointers, and ACL stays incomplete,
// so callers only hold PACL values.
typedef void* PSID;
typedef void* PSECURITY_DESCRIPTOR;
typedef struct _ACL ACL, *PACL;
typedef void* HLOCAL;
typedef DWORD SECURITY_INFORMATION;
typedef DWORD ACCESS_MASK;

// Size for a buffer that CreateWellKnownSid can fill with any SID.
#define SECURITY_MAX_SID_SIZE 68
#define DACL_SECURITY_INFORMATION 0x00000004

typedef enum _SE_OBJECT_TYPE { SE_UNKNOWN_OBJECT_TYPE = 0, SE_FILE_OBJECT = 1 } SE_OBJECT_TYPE;
// Only the null and world (everyone) SIDs are declared.
typedef enum { WinNullSid = 0, WinWorldSid = 1 } WELL_KNOWN_SID_TYPE;
typedef enum _ACCESS_MODE { NOT_USED_ACCESS = 0, GRANT_ACCESS, SET_ACCESS, DENY_ACCESS, REVOKE_ACCESS } ACCESS_MODE;
typedef enum _MULTIPLE_TRUSTEE_OPERATION { NO_MULTIPLE_TRUSTEE = 0 } MULTIPLE_TRUSTEE_OPERATION;
typedef enum _TRUSTEE_FORM { TRUSTEE_IS_SID = 0, TRUSTEE_IS_NAME = 1 } TRUSTEE_FORM;
typedef enum _TRUSTEE_TYPE { TRUSTEE_IS_UNKNOWN = 0, TRUSTEE_IS_USER = 1, TRUSTEE_IS_GROUP = 2,
                             TRUSTEE_IS_WELL_KNOWN_GROUP = 5 } TRUSTEE_TYPE;

#define NO_INHERITANCE 0x0
#define OBJECT_INHERIT_ACE 0x1
#define CONTAINER_INHERIT_ACE 0x2

// TrusteeForm chooses how ptstrName is read: with TRUSTEE_IS_SID it carries a PSID cast to LPSTR.
typedef struct _TRUSTEE_A {
  struct _TRUSTEE_A* pMultipleTrustee;
  MULTIPLE_TRUSTEE_OPERATION MultipleTrusteeOperation;
  TRUSTEE_FORM TrusteeForm;
  TRUSTEE_TYPE TrusteeType;
  LPSTR ptstrName;
} TRUSTEE_A;

// One grant, deny or revoke entry, given as a list to SetEntriesInAclA.
typedef struct _EXPLICIT_ACCESS_A {
  DWORD grfAccessPermissions;
  ACCESS_MODE grfAccessMode;
  DWORD grfInheritance;
  TRUSTEE_A Trustee;
} EXPLICIT_ACCESS_A, *PEXPLICIT_ACCESS_A;

#ifdef __cplusplus
extern "C" {
#endif

// Returns 0 on success; following Win32, *ppDacl points inside *ppSecurityDescriptor, which is
// freed with LocalFree.
DWORD WINAPI GetNamedSecurityInfoW(LPCWSTR pObjectName, SE_OBJECT_TYPE ObjectType, SECURITY_INFORMATION SecurityInfo,
                                   PSID* ppsidOwner, PSID* ppsidGroup, PACL* ppDacl, PACL* ppSacl,
                                   PSECURITY_DESCRIPTOR* ppSecurityDescriptor);
BOOL WINAPI CreateWellKnownSid(WELL_KNOWN_SID_TYPE WellKnownSidType, PSID DomainSid, PSID pSid, DWORD* cbSid);
// Merges the entries into OldAcl's into a new list returned in NewAcl; the caller frees that list
// with LocalFree.
DWORD WINAPI SetEntriesInAclA(ULONG cCountOfExplicitEntries, PEXPLICIT_ACCESS_A pListOfExplicitEntries, PACL OldAcl,
                              PACL* NewAcl);
// The list in pDacl is applied only when SecurityInfo includes DACL_SECURITY_INFORMATION.
DWORD WINAPI SetNamedSecurityInfoW(LPWSTR pObjectName, SE_OBJECT_TYPE ObjectType, SECURITY_INFORMATION SecurityInfo,
                                   PSID psidOwner, PSID psidGroup, PACL pDacl, PACL pSacl);
HLOCAL WINAPI LocalFree(HLOCAL hMem);

#ifdef __cplusplus
}
#endif
