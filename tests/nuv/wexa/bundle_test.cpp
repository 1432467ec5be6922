// Bundles headless: events down the bundle tree, slots placing frames and
// primitives (the render side played by the test, see retained_fixture.h),
// and what destroying a parent or a child leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../dravo/retained_fixture.h"
#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/ulix/Frame.h"
#include "nuv/ulix/FrameBin.h"
#include "nuv/wexa/Bundle.h"

namespace {

namespace wexa = nuv::wexa;
using Log = std::vector<std::string>;

class OtherEvent : public wexa::EventBase {};

// A bundle whose one handler logs its name and marks the event handled when
// told to.
class Node : public wexa::Bundle {
 public:
  Node(const char* name, Log& log) : Bundle(name), _log(log) {}
  template <class E>
  void listen(bool handle) {
    _handle = handle;
    add_handler<E>(nuv::util::Delegate::bind<&Node::on_event>(this));
  }

 private:
  void on_event(wexa::EventBase& e) {
    _log.push_back(get_name());
    if (_handle) e.set_handled();
  }
  Log& _log;
  bool _handle = false;
};

// The tree: root with children a and b; a with child a1; all listening to
// EventBundleView. Children have no frame or primitive: only the bundle
// tree links them.
struct Tree {
  explicit Tree(Log& log) : root("root", log), a("a", log), b("b", log), a1("a1", log) {
    root.set_nbr_slots(1);
    a.set_nbr_slots(1);
    root.insert(a, 0);
    root.insert(b, 0);
    a.insert(a1, 0);
  }
  Node root, a, b, a1;
};

TEST(Bundle, EventsGoToHandlersBeforeTheSubtreeAndStopWhereHandled) {
  // Which bundle handles the event ("" none). Siblings go in no set order,
  // so only "nothing after the handling bundle" is checked.
  for (const std::string handler : {"", "root", "a", "a1", "b"}) {
    SCOPED_TRACE(handler);
    Log log;
    Tree t(log);
    for (Node* n : {&t.root, &t.a, &t.b, &t.a1}) n->listen<wexa::EventBundleView>(n->get_name() == handler);
    wexa::EventBundleView ev(0);
    t.root.send(ev);
    EXPECT_EQ(ev.is_handled(), !handler.empty());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "root");
    const auto pos = [&](const char* n) { return std::find(log.begin(), log.end(), n) - log.begin(); };
    if (handler.empty()) {
      EXPECT_EQ(log.size(), 4u);
      EXPECT_LT(pos("a"), pos("a1"));  // a bundle's handlers before its children
    } else {
      EXPECT_EQ(log.back(), handler);
      EXPECT_EQ(std::count(log.begin(), log.end(), handler), 1);
      // A handled bundle's own children never see it.
      if (handler == "a") {
        EXPECT_EQ(pos("a1"), static_cast<long>(log.size()));
      }
      if (handler == "root") {
        EXPECT_EQ(log.size(), 1u);
      }
    }
  }
}

TEST(Bundle, AHandlerSeesOnlyItsOwnEventClass) {
  Log log;
  Tree t(log);
  t.a.listen<wexa::EventBase>(true);
  t.b.listen<OtherEvent>(true);
  wexa::EventBundleView view_event(0);
  t.root.send(view_event);
  EXPECT_FALSE(view_event.is_handled());
  EXPECT_TRUE(log.empty());
  OtherEvent other;
  t.root.send(other);
  EXPECT_TRUE(other.is_handled());
  EXPECT_EQ(log, Log{"b"});
}

TEST(Bundle, DestroyingAParentDetachesItsChildrenAndAChildLeavesItsParent) {
  Log log;
  auto parent = std::make_unique<Node>("parent", log);
  Node child("child", log), other("other", log);
  parent->set_nbr_slots(2);
  parent->insert(child, 1);
  parent->insert(other, 0);
  EXPECT_EQ(child.get_parent(), parent.get());
  EXPECT_EQ(child.get_slot(), 1);
  {
    Node leaving("leaving", log);
    parent->insert(leaving, 0);
    EXPECT_EQ(parent->get_children().size(), 3u);
  }
  EXPECT_EQ(parent->get_children().size(), 2u);
  parent.reset();
  for (Node* n : {&child, &other}) {
    EXPECT_FALSE(n->has_parent());
    EXPECT_EQ(n->get_slot(), -1);
  }
  // Still whole: it takes events.
  child.listen<wexa::EventBundleView>(false);
  wexa::EventBundleView ev(0);
  child.send(ev);
  EXPECT_EQ(log, Log{"child"});
}

// The frames the test body let go wait in the frame bin for the end of an
// event: the test stands in for that end.
class BundleSlots : public dravo_test::RetainedTest {
 protected:
  void TearDown() override {
    nuv::ulix::FrameBin::use_instance().flush();
    RetainedTest::TearDown();
  }
};

TEST_F(BundleSlots, InsertPlacesFrameAndPrimitiveInTheSlotAndEraseTakesThemOut) {
  Log log;
  Node parent("parent", log);
  nuv::ulix::AutoFramePtr<nuv::ulix::Frame> slot_frames[2] = {
      nuv::ulix::AutoFramePtr<nuv::ulix::Frame>(new nuv::ulix::Frame("s0")),
      nuv::ulix::AutoFramePtr<nuv::ulix::Frame>(new nuv::ulix::Frame("s1"))};
  auto* layer = own(new nuv::dravo::Layer);
  auto* other_layer = own(new nuv::dravo::Layer);
  root->push_back(*layer);
  root->push_back(*other_layer);
  parent.set_nbr_slots(2);
  parent.set_slot_frame(0, *slot_frames[0]);
  parent.set_slot_frame(1, *slot_frames[1]);
  parent.set_slot_layer(0, *other_layer);
  parent.set_slot_layer(1, *layer);

  Node child("child", log);
  nuv::ulix::AutoFramePtr<nuv::ulix::Frame> frame(new nuv::ulix::Frame("child"));
  auto* box = own(new dravo_test::Box("box"));
  child.set_frame(*frame);
  child.set_primitive(*box);
  parent.insert(child, 1);
  step();
  EXPECT_TRUE(slot_frames[1]->contains(*frame));
  EXPECT_FALSE(slot_frames[0]->contains(*frame));
  EXPECT_TRUE(layer->is_child(*box));
  EXPECT_FALSE(other_layer->is_child(*box));

  parent.erase(child);
  step();
  EXPECT_FALSE(slot_frames[1]->contains(*frame));
  EXPECT_FALSE(layer->is_child(*box));
  EXPECT_FALSE(child.has_parent());
  EXPECT_TRUE(parent.get_children().empty());
}

}  // namespace
