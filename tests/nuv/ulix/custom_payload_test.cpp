// A custom event part's payload has one owner: copies share it, and it is
// destroyed exactly once, by whichever holder lets go of it last, whether by
// clearing or by being destroyed (an event's own part included). The payload
// holds a heap string, so a second destruction is a double free under the
// address sanitizer and a missing one a leak.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include "nuv/ulix/Event.h"
#include "nuv/ulix/EventParts.h"

using nuv::ulix::Custom;

namespace {

int g_destroyed = 0;

struct Thing {
  std::string text;
};

void destroy_thing(void* payload) {
  static_cast<Thing*>(payload)->~Thing();
  ++g_destroyed;
}

const std::string TEXT(100, 'x');

Custom make_custom(int id) {
  Custom c;
  c.set_id(id);
  new (c.set_payload(sizeof(Thing), destroy_thing)) Thing{TEXT};
  return c;
}

const Thing& thing(const Custom& c) { return *static_cast<const Thing*>(c.get_payload()); }

}  // namespace

TEST(Custom, APayloadIsDestroyedOnceByItsLastHolder) {
  const struct {
    const char* what;
    int destroyed;  // payloads destroyed in all
    std::function<void()> run;
  } cases[] = {
      {"destroyed while holding it", 1, [] { Custom c = make_custom(1); }},
      {"copied, both destroyed", 1,
       [] {
         Custom c = make_custom(1);
         Custom copy = c;
         EXPECT_EQ(thing(copy).text, TEXT);
       }},
      {"copied, the original cleared, the copy still holding it", 1,
       [] {
         Custom copy;
         {
           Custom c = make_custom(2);
           copy = c;
           c.clear();
           EXPECT_EQ(c.get_id(), 0);
           EXPECT_EQ(c.get_payload(), nullptr);
         }
         EXPECT_EQ(g_destroyed, 0);
         EXPECT_EQ(copy.get_id(), 2);
         EXPECT_EQ(thing(copy).text, TEXT);
       }},
      {"cleared twice, then destroyed", 1,
       [] {
         Custom c = make_custom(3);
         c.clear();
         EXPECT_EQ(g_destroyed, 1);
         c.clear();
       }},
      {"another payload assigned over it", 2,
       [] {
         Custom c = make_custom(4);
         c = make_custom(5);
         EXPECT_EQ(g_destroyed, 1);
         EXPECT_EQ(c.get_id(), 5);
         c.clear();
         EXPECT_EQ(g_destroyed, 2);
       }},
      {"a new payload set over it", 2,
       [] {
         Custom c = make_custom(4);
         Custom copy = c;
         new (c.set_payload(sizeof(Thing), destroy_thing)) Thing{"other"};
         EXPECT_EQ(g_destroyed, 0);
         EXPECT_EQ(thing(copy).text, TEXT);
         copy.clear();
         EXPECT_EQ(g_destroyed, 1);
         EXPECT_EQ(thing(c).text, "other");
       }},
      {"held by an event that is destroyed", 1,
       [] {
         nuv::ulix::Event event;
         event.use_custom() = make_custom(6);
       }},
      {"held by an event and a copy, the event's part cleared after use", 1,
       [] {
         Custom copy;
         {
           nuv::ulix::Event event;
           event.use_custom() = make_custom(7);
           copy = event.use_custom();
           event.use_custom().clear();
         }
         EXPECT_EQ(g_destroyed, 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_destroyed = 0;
    c.run();
    EXPECT_EQ(g_destroyed, c.destroyed);
  }
}
