/*
 * Converts null-terminated text between two Windows code pages by way of UTF-16, each step first
 * asking for the needed length and then converting into a buffer of that size. Any failing call
 * logs the Windows error and returns -2959, leaving out as it was; the two wrappers pair the ANSI
 * code page with UTF-8.
 */
#include "nuv/sys/ConvString.h"

#include <windows.h>

#include <memory>

#include "nuv/util/log_fmt.h"

namespace nuv::sys {

namespace {
constexpr int kCodePageFailure = -2959;

int fail(int line, const char* format) {
  // The error is read first, before the logging can run other system calls.
  DWORD error = GetLastError();
  util::log_fmt(2, NUV_LOG_SRC, line, format, error);
  return kCodePageFailure;
}
}  // namespace

int ConvString_conv_multipurpose(std::string& out, const char* source, unsigned dest_code_page,
                                 unsigned source_code_page, int* used_default) {
  // Null and empty input give an empty output and success without any system call.
  if (!source || !*source) {
    out.clear();
    return 0;
  }
  // A source length of -1 makes the counts include the terminating null, so each buffer holds it
  // and assign stops there.
  int wide_length = MultiByteToWideChar(source_code_page, 0, source, -1, nullptr, 0);
  if (wide_length <= 0)
    return fail(__LINE__,
                "ConvString_conv_multipurpose(): 1st string length retrieval failed. "
                "Returned Windows error code 0x%1rm8w0X%.");
  std::unique_ptr<WCHAR[]> wide(new WCHAR[static_cast<size_t>(wide_length)]);
  if (MultiByteToWideChar(source_code_page, 0, source, -1, wide.get(), wide_length) <= 0)
    return fail(__LINE__,
                "ConvString_conv_multipurpose(): 1st string conversion failed. "
                "Returned Windows error code 0x%1rm8w0X%.");
  int length = WideCharToMultiByte(dest_code_page, 0, wide.get(), -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0)
    return fail(__LINE__,
                "ConvString_conv_multipurpose(): 2nd string lenth retrieval failed. "
                "Returned Windows error code 0x%1rm8w0X%.");
  std::unique_ptr<char[]> converted(new char[static_cast<size_t>(length)]);
  BOOL defaulted = FALSE;
  if (WideCharToMultiByte(dest_code_page, 0, wide.get(), -1, converted.get(), length, nullptr,
                          used_default ? &defaulted : nullptr) <= 0)
    return fail(__LINE__,
                "ConvString_conv_multipurpose(): 2nd string conversion failed. "
                "Returned Windows error code 0x%1rm8w0X%.");
  // used_default is written only on success and only when the caller passed it.
  if (used_default) *used_default = defaulted ? 1 : 0;
  out.assign(converted.get());
  return 0;
}

int ConvString_conv_native_to_utf8(std::string& out, const char* source) {
  return ConvString_conv_multipurpose(out, source, CP_UTF8, CP_ACP, nullptr);
}

int ConvString_conv_utf8_to_native(std::string& out, const char* source, bool accept_lossy) {
  if (accept_lossy) return ConvString_conv_multipurpose(out, source, CP_ACP, CP_UTF8, nullptr);
  int used_default = 0;
  int result = ConvString_conv_multipurpose(out, source, CP_ACP, CP_UTF8, &used_default);
  // Without accept_lossy a replaced character turns success into -2959, while out already holds
  // the lossy text.
  if (result == 0 && used_default) return kCodePageFailure;
  return result;
}

}  // namespace nuv::sys
