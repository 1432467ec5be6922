// The key-frame list: values made in place in pooled cells (never moved as
// bytes), ring order through inserts and erases, and cells recycled through
// the pool instead of new memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuv/dravo/CellList.h"
#include "nuv/dravo/CellPoolWrapper.h"

using nuv::dravo::CellList;
using nuv::dravo::CellPoolWrapper;

namespace {

// Knows its own address: a byte copy to another place shows at destruction.
struct Pinned {
  explicit Pinned(std::string n) : name(std::move(n)), self(this) { ++live; }
  ~Pinned() {
    EXPECT_EQ(self, this) << name << " was moved as bytes";
    --live;
  }
  Pinned(const Pinned&) = delete;
  std::string name;
  Pinned* self;
  static int live;
};
int Pinned::live = 0;

std::vector<std::string> names(CellList<Pinned>& list) {
  std::vector<std::string> out;
  for (Pinned& p : list) out.push_back(p.name);
  return out;
}

}  // namespace

TEST(CellList, ValuesLiveInTheirCellsAndCellsAreRecycled) {
  auto& pool = CellPoolWrapper::use_instance();
  {
    CellList<Pinned> list;
    EXPECT_TRUE(list.is_empty());
    list.emplace(list.end(), "b");
    list.emplace(list.begin(), "a");
    auto d = list.emplace(list.end(), "d");
    list.emplace(d, "c");
    EXPECT_EQ(names(list), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(list.front().name, "a");
    EXPECT_EQ(list.back().name, "d");

    // Erasing the first two returns the position after them.
    auto after = list.erase(list.begin(), ++(++list.begin()));
    EXPECT_EQ(after->name, "c");
    EXPECT_EQ(names(list), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(Pinned::live, 2);

    // The two freed cells serve the next two values.
    const std::size_t free_before = pool.get_nbr_free();
    const std::size_t used_before = pool.use_mem_mgr().get_used_size();
    list.emplace(list.end(), std::string(400, 'e'));
    list.emplace(list.end(), "f");
    EXPECT_EQ(pool.get_nbr_free(), free_before - 2);
    EXPECT_EQ(pool.use_mem_mgr().get_used_size(), used_before);
    EXPECT_EQ(list.size(), 4u);
  }
  // The list's end gives every value's cell back.
  EXPECT_EQ(Pinned::live, 0);
}
