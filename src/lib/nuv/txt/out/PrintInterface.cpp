/*
 * Drives the formatter. print or print_cont sets a format, which set_format checks once with
 * walk_format, keeping its runs and placeholders as pieces; each arg call then stores an
 * ArgRecord. When the received count reaches the highest argument number named, produce writes the
 * pieces to the device. For each placeholder it builds an ArgInt, ArgFloat or ArgString from a
 * FmtInfo parsed for it. A format naming no argument is produced at once in set_format; a broken
 * one resets the device and produces nothing.
 */
#include "nuv/txt/out/PrintInterface.h"

#include <cstring>

#include "nuv/txt/out/ArgFloat.h"
#include "nuv/txt/out/ArgInt.h"
#include "nuv/txt/out/ArgString.h"
#include "nuv/txt/out/FmtInfo.h"

namespace nuv::txt::out {

namespace {

// Argument numbers above this are all the same to the caller: too many.
constexpr int ARG_NBR_CAP = PrintInterface::MAX_NBR_ARGS + 1;

// Walks a format: runs of characters printed as they stand go to on_run
// (begin, end), placeholders to on_placeholder (argument number, modifiers).
// Returns the highest argument number, 0 for none, -1 when the format ends
// inside a placeholder.
template <typename OnRun, typename OnPlaceholder>
int walk_format(const char* format_0, OnRun on_run, OnPlaceholder on_placeholder) {
  int highest = 0;
  const char* run = format_0;
  const char* cur = format_0;
  while (*cur != '\0') {
    if (*cur != '%') {
      ++cur;
      continue;
    }
    const char next = cur[1];
    // A '%' as the last character counts as a format ending inside a placeholder.
    if (next == '\0') return -1;
    if (next == '%') {
      // "%%" prints the first '%' and drops the second.
      on_run(run, cur + 1);
      cur += 2;
      run = cur;
      continue;
    }
    if (next < '0' || next > '9') {
      // Not a placeholder: both characters print as they stand.
      cur += 2;
      continue;
    }
    const char* const pct = cur;
    ++cur;
    int arg_nbr = 0;
    while (*cur >= '0' && *cur <= '9') {
      arg_nbr = arg_nbr * 10 + (*cur - '0');
      // Capping keeps the number from overflowing; 65 is above MAX_NBR_ARGS, so set_format rejects
      // any such format.
      if (arg_nbr > ARG_NBR_CAP) arg_nbr = ARG_NBR_CAP;
      ++cur;
    }
    const char* mod_beg = cur;
    while (*cur != '%') {
      if (*cur == '\0') return -1;
      ++cur;
    }
    const char* mod_end = cur;
    ++cur;
    if (arg_nbr > highest) highest = arg_nbr;
    // The run ends at the '%', so neither the number nor the modifiers print as text.
    on_run(run, pct);
    on_placeholder(arg_nbr, mod_beg, mod_end);
    run = cur;
  }
  // The last run, possibly empty, always reaches on_run.
  on_run(run, cur);
  return highest;
}

}  // namespace

PrintInterface& PrintInterface::print(const char* format_0) {
  // reset empties the device, and clear drops the previous format, arguments and continuation, so
  // the text starts anew.
  reset();
  clear();
  set_format(format_0);
  return *this;
}

PrintInterface& PrintInterface::print_cont(const char* format_0) {
  // Keeping _started_flag from the text before lets produce skip begin, so the device appends; if
  // no text was produced yet, begin still runs.
  _continuing_flag = true;
  set_format(format_0);
  return *this;
}

void PrintInterface::clear() {
  // Records beyond the received count are never read, and each is written
  // whole when it arrives: the table needs no clearing.
  _format_0 = nullptr;
  _nbr_expected = 0;
  _nbr_received = 0;
  _continuing_flag = false;
  _started_flag = false;
}

void PrintInterface::set_format(const char* format_0) {
  _format_0 = format_0;
  _nbr_received = 0;
  const int scan = (format_0 == nullptr) ? -1 : scan_format(format_0);
  // This catches either an unterminated placeholder (-1) or an argument number above 64, which
  // walk_format capped at 65. The format is dropped and the device reset; later args are still
  // stored but produce nothing.
  if (scan < 0 || scan > MAX_NBR_ARGS) {
    _format_0 = nullptr;
    _nbr_expected = 0;
    _continuing_flag = false;
    _started_flag = false;
    reset();
    return;
  }
  _nbr_expected = scan;
  // A format naming no argument, such as "100%%", is already complete and prints now.
  if (_nbr_expected == 0) produce();
}

int PrintInterface::scan_format(const char* format_0) {
  // Each placeholder closes a piece with the run before it; a run closed by
  // "%%" gets a piece of its own with no placeholder.
  int nbr_pieces = 0;
  const char* run = nullptr;
  int run_len = -1;  // -1: no run waiting for its placeholder
  auto add_piece = [&](int arg_nbr, const char* mod_beg, const char* mod_end) {
    if (nbr_pieces >= 0 && nbr_pieces < MAX_NBR_PIECES) {
      _piece_arr[nbr_pieces++] = Piece{run, run_len < 0 ? 0 : run_len, arg_nbr, mod_beg, mod_end};
    } else {
      // Once the count is -1, the test above fails for every later piece, so it stays -1 and
      // output walks the format again.
      nbr_pieces = -1;
    }
    run_len = -1;
  };
  // Example "a%%b%1%c": the run "a%" waits, and the placeholder closes it as piece {"a%", arg 0}.
  // Then comes piece {"b", arg 1}, and "c" becomes the tail.
  const int highest = walk_format(
    format_0,
    [&](const char* beg, const char* end) {
      if (run_len >= 0) add_piece(0, nullptr, nullptr);
      run = beg;
      run_len = int(end - beg);
    },
    [&](int arg_nbr, const char* mod_beg, const char* mod_end) { add_piece(arg_nbr, mod_beg, mod_end); });
  _nbr_pieces = nbr_pieces;
  _tail = run;
  _tail_len = run_len < 0 ? 0 : run_len;
  return highest;
}

PrintInterface& PrintInterface::store(const ArgRecord& rec) {
  // Past 64 arguments, a record is dropped.
  if (_nbr_received >= MAX_NBR_ARGS) return *this;
  _arg_arr[_nbr_received++] = rec;
  // Output is produced once, when the count first equals the expected number; arguments after that
  // are stored but print nothing.
  if (_format_0 != nullptr && _nbr_received == _nbr_expected) produce();
  return *this;
}

void PrintInterface::produce() {
  // begin runs for a fresh text and for a continuation whose earlier text was never produced;
  // terminate runs after every pass.
  if (!_started_flag || !_continuing_flag) {
    begin();
    _started_flag = true;
  }
  output_pass();
  terminate();
}

void PrintInterface::output_pass() {
  // This is the fallback for formats with more than 16 pieces: the same walk as scan_format,
  // writing directly.
  if (_nbr_pieces < 0) {
    walk_format(
      _format_0, [this](const char* beg, const char* end) {
        if (end > beg) put_chars(beg, int(end - beg));
      },
      [this](int arg_nbr, const char* mod_beg, const char* mod_end) {
        print_placeholder(arg_nbr, mod_beg, mod_end);
      });
    return;
  }
  for (int i = 0; i < _nbr_pieces; ++i) {
    const Piece& piece = _piece_arr[i];
    if (piece.text_len > 0) put_chars(piece.text, piece.text_len);
    print_placeholder(piece.arg_nbr, piece.mod_beg, piece.mod_end);
  }
  if (_tail_len > 0) put_chars(_tail, _tail_len);
}

void PrintInterface::print_placeholder(int arg_nbr, const char* mod_beg, const char* mod_end) {
  // Argument 0 names no record: it prints nothing, like a broken specifier.
  if (arg_nbr < 1 || arg_nbr > _nbr_received) return;
  const ArgRecord& rec = _arg_arr[arg_nbr - 1];
  // A fresh FmtInfo is made per placeholder, so modifiers never carry over from one placeholder to
  // the next.
  FmtInfo fmt;
  if (!fmt.parse(mod_beg, mod_end, rec.extra)) return;
  switch (rec.kind) {
  case ArgRecord::Kind_INT: {
    const bool neg_flag = rec.value.i < 0;
    // Magnitude taken in unsigned arithmetic, so the most negative value works.
    const std::uint64_t mag = neg_flag ? std::uint64_t(0) - rec.value.u : rec.value.u;
    ArgInt(*this, fmt, mag, neg_flag).print();
    break;
  }
  case ArgRecord::Kind_UINT: ArgInt(*this, fmt, rec.value.u, false).print(); break;
  case ArgRecord::Kind_FLOAT: ArgFloat(*this, fmt, rec.value.d, _float_gen).print(); break;
  case ArgRecord::Kind_STRING:
    ArgString(*this, fmt, rec.value.s, int(std::strlen(rec.value.s))).print();
    break;
  case ArgRecord::Kind_TYPE: {
    const char* name_0 = static_cast<const std::type_info*>(rec.value.p)->name();
    ArgString(*this, fmt, name_0, int(std::strlen(name_0))).print();
    break;
  }
  default: break;
  }
}

namespace {

ArgRecord make_rec(int kind, int e1, int e2, int e3, int e4) {
  ArgRecord rec;
  rec.kind = kind;
  rec.extra[0] = e1;
  rec.extra[1] = e2;
  rec.extra[2] = e3;
  rec.extra[3] = e4;
  return rec;
}

ArgRecord make_signed(long long val, int e1, int e2, int e3, int e4) {
  ArgRecord rec = make_rec(ArgRecord::Kind_INT, e1, e2, e3, e4);
  rec.value.i = val;
  return rec;
}

ArgRecord make_unsigned(unsigned long long val, int e1, int e2, int e3, int e4) {
  ArgRecord rec = make_rec(ArgRecord::Kind_UINT, e1, e2, e3, e4);
  rec.value.u = val;
  return rec;
}

ArgRecord make_float(double val, int e1, int e2, int e3, int e4) {
  ArgRecord rec = make_rec(ArgRecord::Kind_FLOAT, e1, e2, e3, e4);
  rec.value.d = val;
  return rec;
}

}  // namespace

PrintInterface& PrintInterface::arg(int val, int e1, int e2, int e3, int e4) {
  return store(make_signed(val, e1, e2, e3, e4));
}

PrintInterface& PrintInterface::arg(long val, int e1, int e2, int e3, int e4) {
  return store(make_signed(val, e1, e2, e3, e4));
}

PrintInterface& PrintInterface::arg(long long val, int e1, int e2, int e3, int e4) {
  return store(make_signed(val, e1, e2, e3, e4));
}

PrintInterface& PrintInterface::arg(unsigned int val, int e1, int e2, int e3, int e4) {
  return store(make_unsigned(val, e1, e2, e3, e4));
}

PrintInterface& PrintInterface::arg(unsigned long val, int e1, int e2, int e3, int e4) {
  return store(make_unsigned(val, e1, e2, e3, e4));
}

PrintInterface& PrintInterface::arg(unsigned long long val, int e1, int e2, int e3, int e4) {
  return store(make_unsigned(val, e1, e2, e3, e4));
}

PrintInterface& PrintInterface::arg(double val, int e1, int e2, int e3, int e4) {
  return store(make_float(val, e1, e2, e3, e4));
}

PrintInterface& PrintInterface::arg(long double val, int e1, int e2, int e3, int e4) {
  // A long double is narrowed to double before storing, so digits beyond a double's precision are
  // lost.
  return store(make_float(double(val), e1, e2, e3, e4));
}

PrintInterface& PrintInterface::arg(const char* str_0, int e1, int e2, int e3, int e4) {
  ArgRecord rec = make_rec(ArgRecord::Kind_STRING, e1, e2, e3, e4);
  rec.value.s = (str_0 != nullptr) ? str_0 : "";
  return store(rec);
}

PrintInterface& PrintInterface::arg(const void* ptr, int e1, int e2, int e3, int e4) {
  return store(make_unsigned(reinterpret_cast<std::uintptr_t>(ptr), e1, e2, e3, e4));
}

PrintInterface& PrintInterface::arg(const std::type_info& type, int e1, int e2, int e3, int e4) {
  ArgRecord rec = make_rec(ArgRecord::Kind_TYPE, e1, e2, e3, e4);
  rec.value.p = &type;
  return store(rec);
}

}  // namespace nuv::txt::out
