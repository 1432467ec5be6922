#pragma once

// The positional formatter: a format with numbered placeholders and a list of
// typed arguments, written character by character into a device.
//
//   "%1%"          argument 1 with default modifiers
//   "%2m8Xrw0%"    argument 2, width 8, upper-case hexadecimal, right aligned, '0' fill
//   "%%"           a single '%'
//
// The device (PrintNa over a caller's buffer, Print over a std::string)
// receives the text at the moment the last argument the format names arrives,
// or at once when the format names none:
//
//   char buf[1024];
//   nuv::txt::out::PrintNa p(buf, 1023);
//   p.print("open(): Cannot open \"%1%\", error 0x%2m8Xrw0%.").arg(path).arg(err);
//
// Up to 64 arguments are stored by value (strings and type names by pointer,
// so they must outlive the call that completes the text). Nothing here
// allocates.

#include <cstdint>
#include <typeinfo>

#include "nuv/math/FloatMultiPrecPrint.h"
#include "nuv/txt/out/ArgRecord.h"
#include "nuv/txt/out/DevInterface.h"

namespace nuv::txt::out {

class PrintInterface : public DevInterface {
public:
  static constexpr int MAX_NBR_ARGS = 64;

  PrintInterface() = default;
  PrintInterface(const PrintInterface&) = delete;
  PrintInterface& operator=(const PrintInterface&) = delete;
  ~PrintInterface() override = default;

  virtual void reset() = 0;
  virtual bool is_overflowed() const = 0;
  // Length of the whole text, also when the device had to cut it.
  virtual int get_length() const = 0;

  // Starts a new text.
  PrintInterface& print(const char* format_0);
  // Appends the text of a new format to the text already produced.
  PrintInterface& print_cont(const char* format_0);

  // Characters are integers here, as every other integer type narrower than
  // int: 'A' prints as 65.
  PrintInterface& arg(int val, int e1 = 0, int e2 = 0, int e3 = 0, int e4 = 0);
  PrintInterface& arg(long val, int e1 = 0, int e2 = 0, int e3 = 0, int e4 = 0);
  PrintInterface& arg(long long val, int e1 = 0, int e2 = 0, int e3 = 0, int e4 = 0);
  PrintInterface& arg(unsigned int val, int e1 = 0, int e2 = 0, int e3 = 0, int e4 = 0);
  PrintInterface& arg(unsigned long val, int e1 = 0, int e2 = 0, int e3 = 0, int e4 = 0);
  PrintInterface& arg(unsigned long long val, int e1 = 0, int e2 = 0, int e3 = 0, int e4 = 0);
  PrintInterface& arg(double val, int e1 = 0, int e2 = 0, int e3 = 0, int e4 = 0);
  PrintInterface& arg(long double val, int e1 = 0, int e2 = 0, int e3 = 0, int e4 = 0);
  // Null prints as the empty string.
  PrintInterface& arg(const char* str_0, int e1 = 0, int e2 = 0, int e3 = 0, int e4 = 0);
  // A pointer prints as its address, an unsigned number ("0x%1X%" for hexadecimal).
  PrintInterface& arg(const void* ptr, int e1 = 0, int e2 = 0, int e3 = 0, int e4 = 0);
  // Prints the name the type information gives.
  PrintInterface& arg(const std::type_info& type, int e1 = 0, int e2 = 0, int e3 = 0, int e4 = 0);

private:
  void set_format(const char* format_0);
  int scan_format(const char* format_0);
  void clear();
  PrintInterface& store(const ArgRecord& rec);
  void produce();
  void output_pass();
  void print_placeholder(int arg_nbr, const char* mod_beg, const char* mod_end);

  // A run of text copied as it stands, then the placeholder that ends it
  // (argument 0 for a "%%" that ends the run: it prints nothing).
  struct Piece {
    const char* text = nullptr;
    int text_len = 0;
    int arg_nbr = 0;
    const char* mod_beg = nullptr;
    const char* mod_end = nullptr;
  };
  // Pieces kept by the walk that checks a format, so the output needs no
  // second walk; a format with more falls back to walking it again.
  static constexpr int MAX_NBR_PIECES = 16;

  const char* _format_0 = nullptr;
  Piece _piece_arr[MAX_NBR_PIECES];
  int _nbr_pieces = 0;           // -1: too many, walk the format again
  const char* _tail = nullptr;   // text after the last piece
  int _tail_len = 0;
  int _nbr_expected = 0;
  int _nbr_received = 0;
  ArgRecord _arg_arr[MAX_NBR_ARGS];
  // The digit generator of every double placeholder: set up once with the
  // formatter rather than once per number, whose multi-precision members
  // would otherwise be built and torn down each time.
  nuv::math::FloatMultiPrecPrint<4> _float_gen;
  bool _continuing_flag = false;
  bool _started_flag = false;
};

}  // namespace nuv::txt::out
