// A list of drawing changes recorded on the GUI thread and applied, all at
// once and in recording order, on the render thread. Each record names the
// render-side function that applies it, the object it acts on and a payload
// (the function's arguments); records follow one another in one growing byte
// buffer whose storage is kept from pass to pass.
//
// Record layout (native, 64-bit): a 32-byte header, then the payload, the
// whole padded to 16 bytes so that every record and every payload starts
// 16-byte aligned in the buffer:
//
//   offset  0  record function      (RecordFunction)
//   offset  8  release function     (ReleaseFunction, or null)
//   offset 16  target               (void*)
//   offset 24  payload size         (uint32, 0 allowed), 4 bytes unused
//   offset 32  payload              (size bytes, then padding)
//
// Payloads are copied byte for byte, so `push_payload` accepts trivially
// copyable payload types only. A value that does not survive byte copies (a
// string, a Scripture) travels as an owning pointer to a heap object made on
// the GUI side; the record's release function frees it when the record is
// dropped or never runs. A record function that runs takes over what its
// payload owns, before anything that may throw.
//
//   struct Move { float x, y; };
//   transaction.push_payload(&Shape::apply_move, &shape, Move{1, 2});
//   ...                    // committed, then on the render thread:
//   transaction.run();     // Shape::apply_move(&shape, 8, payload)
//
// Touched by one thread at a time: the recording thread, or the render thread
// once a token carrying it has been committed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace nuv::dravo {

class Transaction {
 public:
  // Applies one record on the render thread. `payload` is null when `size`
  // is 0; otherwise it is 16-byte aligned and the function may take over
  // (move out of, free) what the payload holds.
  using RecordFunction = void (*)(void* target, std::uint32_t size, void* payload);
  // Frees what a payload owns, for a record that is dropped or never run.
  using ReleaseFunction = void (*)(void* payload);

  static constexpr std::size_t HEADER_SIZE = 32;
  static constexpr std::size_t RECORD_ALIGN = 16;

  Transaction() = default;
  // Releases what the records that never ran own.
  virtual ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Appends a record of `size` bytes copied from `data` (may be null when
  // size is 0). Throws std::bad_alloc with the transaction as it was; the
  // caller still owns what the payload holds then.
  void push(RecordFunction fn, void* target, std::uint32_t size, const void* data,
            ReleaseFunction release = nullptr);
  void push(RecordFunction fn, void* target) { push(fn, target, 0, nullptr); }
  template <class Payload>
  void push_payload(RecordFunction fn, void* target, const Payload& payload, ReleaseFunction release = nullptr) {
    static_assert(std::is_trivially_copyable_v<Payload>,
                  "payloads are copied as bytes: carry other values through an owning pointer");
    static_assert(alignof(Payload) <= RECORD_ALIGN, "payloads are 16-byte aligned");
    push(fn, target, static_cast<std::uint32_t>(sizeof(Payload)), &payload, release);
  }

  // Applies every record in order and leaves the transaction empty. When a
  // record function throws, the records after it are released unrun, the
  // transaction is emptied and the exception goes on to the caller.
  void run();
  // Releases what every record owns and empties the transaction; the buffer
  // keeps its storage.
  void clear();
  // Takes over the records of `other` (bytes and what they own), which is
  // left empty; this transaction's own records are released first. On
  // std::bad_alloc `other` keeps its records.
  void take_from(Transaction& other);

  bool is_empty() const { return _bytes.empty(); }
  std::size_t get_byte_size() const { return _bytes.size(); }
  std::size_t get_capacity() const { return _bytes.capacity(); }
  std::size_t get_nbr_records() const;

  // The bytes a record with a payload of `size` bytes takes in the buffer.
  static constexpr std::size_t get_record_size(std::uint32_t size) {
    return HEADER_SIZE + (static_cast<std::size_t>(size) + RECORD_ALIGN - 1) / RECORD_ALIGN * RECORD_ALIGN;
  }

 private:
  struct Header {
    RecordFunction fn;
    ReleaseFunction release;
    void* target;
    std::uint32_t size;
    std::uint32_t unused;
  };
  static_assert(sizeof(Header) <= HEADER_SIZE);

  // Runs the release functions of the records from `offset` to the end.
  void release_from(std::size_t offset);

  std::vector<unsigned char> _bytes;
};

}  // namespace nuv::dravo
