// One pooled cell of a key-frame list: room for one key frame, constructed in
// place in the payload by the list, and the links of the list's ring.
#pragma once

#include <cstddef>

namespace nuv::dravo {

class CellGeneric {
 public:
  static constexpr std::size_t PAYLOAD_SIZE = 1024;

  CellGeneric() = default;
  virtual ~CellGeneric() = default;
  CellGeneric(const CellGeneric&) = delete;
  CellGeneric& operator=(const CellGeneric&) = delete;

  void* use_payload() { return _payload; }
  const void* use_payload() const { return _payload; }

  alignas(16) unsigned char _payload[PAYLOAD_SIZE];
  CellGeneric* _next = nullptr;
  CellGeneric* _prev = nullptr;
};

}  // namespace nuv::dravo
