/*
 * Classifies the running Windows once, on first use of a shared instance, into a platform flag and
 * a small version code; when the version query fails every field keeps its default.
 */
#include "nuv/sys/OsInfo.h"

#include <windows.h>

namespace nuv::sys {

const OsInfo& OsInfo::get_instance() {
  static const OsInfo instance;
  return instance;
}

OsInfo::OsInfo() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;  // 148 bytes
  if (!GetVersionExA(&info)) return;
  if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    is_win9x = true;
    switch (info.dwMinorVersion) {
      case 0: version = 0; break;
      case 10: version = 1; break;
      case 90: version = 2; break;
      default: break;
    }
  } else if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    is_nt = true;
    if (info.dwMajorVersion == 3) {
      version = 3;
    } else if (info.dwMajorVersion == 4) {
      version = 4;
    } else if (info.dwMajorVersion == 5) {
      // Major 5 splits by minor: 0 gives 5, 1 gives 6, any other gives 7; a major outside 3 to 5
      // gives 8.
      version = info.dwMinorVersion == 0 ? 5 : info.dwMinorVersion == 1 ? 6 : 7;
    } else {
      version = 8;
    }
  }
}

}  // namespace nuv::sys
