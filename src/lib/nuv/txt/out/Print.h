/*
 * Declares the growing-string device and read access to its text.
 */
#pragma once

#include <string>

#include "nuv/txt/out/PrintInterface.h"

namespace nuv::txt::out {

// Formatter writing into a std::string that it owns.
class Print : public PrintInterface {
public:
  Print() = default;

  void begin() override;
  void put_char(char c) override;
  void put_chars(const char* text, int len) override;
  void terminate() override;
  void reset() override;
  bool is_overflowed() const override;
  int get_length() const override;

  // The reference is to the owned string, which the next print() empties.
  const std::string& get_string() const { return _str; }

private:
  std::string _str;
};

}  // namespace nuv::txt::out
