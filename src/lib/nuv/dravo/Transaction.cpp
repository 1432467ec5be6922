#include "nuv/dravo/Transaction.h"

#include <cstring>

namespace nuv::dravo {

// Payloads are used where they lie in the buffer: the vector's storage must
// give them the alignment records promise.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= Transaction::RECORD_ALIGN);
static_assert(Transaction::HEADER_SIZE % Transaction::RECORD_ALIGN == 0);

Transaction::~Transaction() { release_from(0); }

void Transaction::push(RecordFunction fn, void* target, std::uint32_t size, const void* data,
                       ReleaseFunction release) {
  const std::size_t offset = _bytes.size();
  _bytes.resize(offset + get_record_size(size));  // new bytes are zero
  const Header header{fn, release, target, size, 0};
  std::memcpy(_bytes.data() + offset, &header, sizeof(header));
  if (size > 0) std::memcpy(_bytes.data() + offset + HEADER_SIZE, data, size);
}

void Transaction::run() {
  std::size_t offset = 0;
  while (offset < _bytes.size()) {
    Header header;
    std::memcpy(&header, _bytes.data() + offset, sizeof(header));
    void* payload = header.size > 0 ? _bytes.data() + offset + HEADER_SIZE : nullptr;
    offset += get_record_size(header.size);
    try {
      header.fn(header.target, header.size, payload);
    } catch (...) {
      // The failed record's function had its payload; the rest never run.
      release_from(offset);
      _bytes.clear();
      throw;
    }
  }
  _bytes.clear();
}

void Transaction::clear() {
  release_from(0);
  _bytes.clear();
}

void Transaction::take_from(Transaction& other) {
  if (&other == this) return;
  release_from(0);
  _bytes.clear();
  _bytes = other._bytes;  // reuses this buffer's storage when it is large enough
  other._bytes.clear();   // what the records own now belongs here
}

std::size_t Transaction::get_nbr_records() const {
  std::size_t count = 0;
  for (std::size_t offset = 0; offset < _bytes.size(); ++count) {
    Header header;
    std::memcpy(&header, _bytes.data() + offset, sizeof(header));
    offset += get_record_size(header.size);
  }
  return count;
}

void Transaction::release_from(std::size_t offset) {
  while (offset < _bytes.size()) {
    Header header;
    std::memcpy(&header, _bytes.data() + offset, sizeof(header));
    if (header.release != nullptr && header.size > 0) header.release(_bytes.data() + offset + HEADER_SIZE);
    offset += get_record_size(header.size);
  }
}

}  // namespace nuv::dravo
