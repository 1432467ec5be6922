#pragma once

#include "nuv/txt/out/FmtInfo.h"

namespace nuv::txt::out {

class PrintInterface;

// Printer of one placeholder: lives while that placeholder is formatted.
class ArgBase {
public:
  ArgBase(PrintInterface& dev, const FmtInfo& fmt) : _dev(dev), _fmt(fmt) {}
  ArgBase(const ArgBase&) = delete;
  ArgBase& operator=(const ArgBase&) = delete;
  virtual ~ArgBase() = default;

protected:
  void put_repeat(char c, int count);

  PrintInterface& _dev;
  const FmtInfo& _fmt;
  bool _fits_flag = true;
};

}  // namespace nuv::txt::out
