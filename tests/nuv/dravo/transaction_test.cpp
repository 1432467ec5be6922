// The record buffer on one thread: layout and alignment on 64 bits, order of
// application, and who releases what a payload owns when a record runs, fails,
// is cleared or is never run. The two-thread hand-over is in
// transaction_thread_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "keyframe_fixture.h"
#include "nuv/dravo/Transaction.h"
#include "nuv/dravo/TypeBool.h"
#include "nuv/dravo/TypeFloat.h"
#include "nuv/dravo/TypeScripture.h"
#include "nuv/dravo/TypeString.h"

using nuv::dravo::Transaction;

namespace {

// What the record functions below saw, in order.
struct Seen {
  std::string name;
  std::uint32_t size;
  bool null_payload;
  bool aligned;
};
std::vector<Seen> g_seen;

// Heap objects a payload owns, counted so that a leak or a double release
// shows.
struct Owned {
  static int live;
  Owned() { ++live; }
  ~Owned() { --live; }
};
int Owned::live = 0;

void see(void* target, std::uint32_t size, void* payload) {
  g_seen.push_back({static_cast<const char*>(target), size, payload == nullptr,
                    reinterpret_cast<std::uintptr_t>(payload) % 16 == 0});
}
void adopt(void* target, std::uint32_t size, void* payload) {
  delete *static_cast<Owned**>(payload);
  see(target, size, payload);
}
void release_owned(void* payload) { delete *static_cast<Owned**>(payload); }
void fail(void* target, std::uint32_t size, void* payload) {
  see(target, size, payload);
  throw std::runtime_error("record failed");
}

void push_owned(Transaction& t, const char* name) {
  Owned* owned = new Owned;
  t.push_payload(&adopt, const_cast<char*>(name), owned, &release_owned);
}

class TransactionRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    Owned::live = 0;
  }
  void TearDown() override { EXPECT_EQ(Owned::live, 0); }
};

}  // namespace

TEST_F(TransactionRecords, RecordsAreSixteenByteAlignedWithAThirtyTwoByteHeader) {
  struct Case {
    std::uint32_t payload;
    std::size_t record;
  };
  const Case cases[] = {{0, 32}, {1, 48}, {4, 48}, {16, 48}, {17, 64}, {24, 64}};
  for (const Case& c : cases) EXPECT_EQ(Transaction::get_record_size(c.payload), c.record) << c.payload;

  Transaction t;
  const char a[] = "a";
  const char b[] = "b";
  const char c[] = "c";
  const unsigned char odd[5] = {1, 2, 3, 4, 5};
  t.push(&see, const_cast<char*>(a), 5, odd);
  t.push(&see, const_cast<char*>(b));
  t.push_payload(&see, const_cast<char*>(c), 2.5);
  EXPECT_EQ(t.get_byte_size(), 48u + 32u + 48u);
  EXPECT_EQ(t.get_nbr_records(), 3u);
  t.run();
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[0].name, "a");
  EXPECT_EQ(g_seen[0].size, 5u);
  EXPECT_TRUE(g_seen[0].aligned);
  // A record without payload gets size 0 and a null pointer.
  EXPECT_EQ(g_seen[1].name, "b");
  EXPECT_EQ(g_seen[1].size, 0u);
  EXPECT_TRUE(g_seen[1].null_payload);
  EXPECT_EQ(g_seen[2].size, 8u);
  EXPECT_TRUE(g_seen[2].aligned);
  EXPECT_TRUE(t.is_empty());
}

TEST_F(TransactionRecords, PropertyPayloadAndKeyFrameSizesOn64Bits) {
  using Owner = dravo_test::CountingOwner;
  using Float = nuv::dravo::TypeFloat<Owner>;
  using Bool = nuv::dravo::TypeBool<Owner>;
  using String = nuv::dravo::TypeString<Owner>;
  using Scripture = nuv::dravo::TypeScripture<Owner>;
  // Values that byte copies would break travel as one owning pointer.
  static_assert(!Float::VALUE_BY_POINTER && !Bool::VALUE_BY_POINTER);
  static_assert(String::VALUE_BY_POINTER && Scripture::VALUE_BY_POINTER);
  // value (padded to 8), double duration, function pointer
  EXPECT_EQ(sizeof(Bool::TransitionPayload), 24u);
  EXPECT_EQ(sizeof(Float::TransitionPayload), 24u);
  EXPECT_EQ(sizeof(String::TransitionPayload), 24u);
  EXPECT_EQ(Transaction::get_record_size(sizeof(Float::TransitionPayload)), 64u);
  EXPECT_EQ(Transaction::get_record_size(sizeof(String::ValueSlot)), 48u);
  EXPECT_EQ(sizeof(Float::KeyFrame), 48u);
  EXPECT_EQ(sizeof(Bool::KeyFrame), 48u);
  EXPECT_LE(sizeof(Scripture::KeyFrame), nuv::dravo::CellGeneric::PAYLOAD_SIZE);
}

TEST_F(TransactionRecords, AFailedRecordReleasesTheRestAndTheTransactionEmpties) {
  Transaction t;
  push_owned(t, "first");
  t.push(&fail, const_cast<char*>("fail"));
  push_owned(t, "never");
  push_owned(t, "never either");
  EXPECT_EQ(Owned::live, 3);
  EXPECT_THROW(t.run(), std::runtime_error);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[1].name, "fail");
  EXPECT_EQ(Owned::live, 0);
  EXPECT_TRUE(t.is_empty());
  // Usable again.
  push_owned(t, "again");
  t.run();
  EXPECT_EQ(g_seen.back().name, "again");
}

TEST_F(TransactionRecords, OwnershipMovesWithTheRecordsAndUnrunRecordsAreReleased) {
  {
    Transaction never_run;
    push_owned(never_run, "a");
    EXPECT_EQ(Owned::live, 1);
  }
  EXPECT_EQ(Owned::live, 0);

  Transaction recording;
  Transaction token;
  push_owned(recording, "b");
  push_owned(recording, "c");
  token.take_from(recording);
  EXPECT_TRUE(recording.is_empty());
  EXPECT_EQ(token.get_nbr_records(), 2u);
  EXPECT_EQ(Owned::live, 2);
  recording.clear();  // owns nothing now
  EXPECT_EQ(Owned::live, 2);
  token.clear();
  EXPECT_EQ(Owned::live, 0);
  EXPECT_TRUE(g_seen.empty());

  // Storage is kept from pass to pass.
  push_owned(recording, "d");
  const std::size_t capacity = recording.get_capacity();
  recording.run();
  push_owned(recording, "e");
  EXPECT_EQ(recording.get_capacity(), capacity);
  recording.run();
}
