// Reference counting, deferred deletion and revival of memory-managed objects.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "Core/MMObject.h"
#include "TestSupport.h"

namespace {

// Records its own deletion; may own other objects through references.
class Tracked : public IPMMObject {
 public:
  // deaths is optional; when it is given, the destructor appends id so the tests can check which
  // objects died and in what order.
  explicit Tracked(std::vector<int>* deaths, int id = 0) : deaths(deaths), id(id) {}
  ~Tracked() override {
    if (deaths != nullptr) {
      deaths->push_back(id);
    }
  }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "Tracked"; }

  // References to other tracked objects, so destroying this one releases them in turn.
  std::list<CPRef<Tracked>> owned;

 private:
  std::vector<int>* deaths = nullptr;
  int id = 0;
};

// Collecting before and after keeps objects released by other tests out of the counts.
class MMObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { IPMMObject::CollectGarbage(); }
  void TearDown() override { IPMMObject::CollectGarbage(); }
  std::vector<int> deaths;
};

// A new object starts at count 0 but only a Release to 0 queues it, so one never referenced stays
// live through a collection.
TEST_F(MMObjectTest, AnObjectNobodyTakesIsNeverCollected) {
  const size_t liveBefore = IPMMObject::GetLiveCount();
  auto* object = new Tracked(&deaths);
  IPMMObject::CollectGarbage();
  EXPECT_TRUE(deaths.empty()) << "a count of 0 from birth must not put the object on the released list";
  EXPECT_EQ(IPMMObject::GetLiveCount(), liveBefore + 1);
  // The reference adds the object and drops it at the end of the test, so the teardown collection
  // deletes it.
  CPRef<Tracked> take(object);  // hand it over so the test cleans up
}

// The count is 1 while the reference exists; dropping it queues the object, and only
// CollectGarbage deletes it.
TEST_F(MMObjectTest, ReleaseDefersDeletionToTheCollection) {
  {
    CPRef<Tracked> ref(new Tracked(&deaths, 1));
    EXPECT_EQ(ref->GetRefCount(), 1);
  }
  EXPECT_TRUE(deaths.empty()) << "dropping the last reference only queues the object";
  EXPECT_EQ(IPMMObject::GetReleasedCount(), 1u);
  IPMMObject::CollectGarbage();
  EXPECT_EQ(deaths, std::vector<int>{1});
  EXPECT_EQ(IPMMObject::GetReleasedCount(), 0u);
}

// Taking a queued object again takes it off the released list and leaves it listed once as live,
// so the collection spares it.
TEST_F(MMObjectTest, TakingAReleasedObjectAgainRevivesIt) {
  const size_t liveBefore = IPMMObject::GetLiveCount();
  auto* object = new Tracked(&deaths);
  CPRef<Tracked> first(object);
  first = nullptr;
  ASSERT_TRUE(object->IsReleased());
  CPRef<Tracked> second(object);
  EXPECT_FALSE(object->IsReleased());
  EXPECT_EQ(IPMMObject::GetLiveCount(), liveBefore + 1) << "listed once on the live list";
  EXPECT_EQ(IPMMObject::GetReleasedCount(), 0u) << "and no longer on the released list";
  IPMMObject::CollectGarbage();
  EXPECT_TRUE(deaths.empty());
}

// Counts: AddRef gives 1 and Release 0, which queues the object; the second Release gives -1 and
// only changes the count.
TEST_F(MMObjectTest, ReleasedTwiceThenTakenOnceIsLiveWithCountZero) {
  auto* object = new Tracked(&deaths);
  object->AddRef();
  object->Release();
  object->Release();  // already waiting: only the count changes
  EXPECT_EQ(object->GetRefCount(), -1);
  EXPECT_EQ(IPMMObject::GetReleasedCount(), 1u) << "an object is never queued twice";
  // -1 back up to 0 takes it off the queue, so reaching 0 by AddRef is not a release.
  object->AddRef();
  EXPECT_FALSE(object->IsReleased());
  EXPECT_EQ(object->GetRefCount(), 0);
  // Going 0 to 1 to 0 queues it again, and the collection deletes it exactly once.
  object->AddRef();
  object->Release();
  IPMMObject::CollectGarbage();
  EXPECT_EQ(deaths.size(), 1u);
}

TEST_F(MMObjectTest, SelfAssignmentKeepsTheObjectWithCountOne) {
  CPRef<Tracked> ref(new Tracked(&deaths));
  // Self-assignment must not drop the count to 0 on the way, or the object would be queued and
  // deleted.
  ref = ref;
  IPMMObject::CollectGarbage();
  EXPECT_TRUE(deaths.empty());
  EXPECT_EQ(ref->GetRefCount(), 1);
}

// At scope end child goes to 1, still held by root, and root goes to 0 and is queued. Deleting
// root releases child, whose deletion releases 3; the one collection keeps going until the queue
// is empty, giving 1, 2, 3.
TEST_F(MMObjectTest, DestructorsReleasingOthersCascadeInOneCollection) {
  {
    CPRef<Tracked> root(new Tracked(&deaths, 1));
    CPRef<Tracked> child(new Tracked(&deaths, 2));
    child->owned.push_back(CPRef<Tracked>(new Tracked(&deaths, 3)));
    root->owned.push_back(child);
  }
  IPMMObject::CollectGarbage();
  EXPECT_EQ(deaths, (std::vector<int>{1, 2, 3})) << "objects released by destructors go in the same call";
  EXPECT_EQ(IPMMObject::GetReleasedCount(), 0u);
}

// Released to zero and then destroyed another way (a local, a plain member,
// a delete by hand): the collection must not delete it a second time.
TEST_F(MMObjectTest, AReleasedObjectDestroyedAnotherWayLeavesTheReleasedList) {
  const size_t liveBefore = IPMMObject::GetLiveCount();
  {
    // A stack object released to 0 is queued; its own destructor must take it off the queue before
    // its memory goes.
    Tracked local(&deaths, 1);
    local.AddRef();
    local.Release();
    EXPECT_TRUE(local.IsReleased());
    EXPECT_EQ(IPMMObject::GetReleasedCount(), 1u);
  }
  auto* byHand = new Tracked(&deaths, 2);
  { CPRef<Tracked> ref(byHand); }
  // byHand was queued when the reference ended; deleting it by hand must likewise take it off the
  // list.
  delete byHand;
  EXPECT_EQ(IPMMObject::GetReleasedCount(), 0u) << "neither waits on the released list";
  IPMMObject::CollectGarbage();
  EXPECT_EQ(deaths, (std::vector<int>{1, 2})) << "each died once, and the collection touched neither";
  // Both also left the live list.
  EXPECT_EQ(IPMMObject::GetLiveCount(), liveBefore);
}

// LogRecorder captures the log so the test can check the dump's lines.
TEST_F(MMObjectTest, DumpWritesBannersAndClassCountsAsChanges) {
  CPRef<Tracked> a(new Tracked(nullptr));
  CPRef<Tracked> b(new Tracked(nullptr));
  {
    LogRecorder log;
    IPMMObject::DumpObjects();
    ASSERT_GE(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines().front(), "\n\n\nStart dump memory managed objects --------------------------------\n");
    EXPECT_EQ(log.Lines().back(), "\nEnd dump memory managed objects --------------------------------\n\n\n");
    EXPECT_TRUE(log.Contains("Tracked - 2\n")) << "first dump shows the count itself";
  }
  // b's count drops to 0 and it waits on the released list, which the second dump must show.
  b = nullptr;
  {
    LogRecorder log;
    IPMMObject::DumpObjects();
    EXPECT_TRUE(log.Contains(", \xEA\xEB\xE0\xF1\xF1 - Tracked,")) << "the released object is listed";
    // The previous dump counted 2 and this one 1, so 2 - 1 = 1.
    EXPECT_TRUE(log.Contains("Tracked - 1\n")) << "later dumps show previous minus current";
  }
}

// Carries a name of its own in its class name, as screens and game objects do.
class Named : public IPMMObject {
 public:
  explicit Named(std::string name) : name(std::move(name)) {}
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "Named - " + name; }

 private:
  std::string name;
};

// The dump keeps a count per class name, and only for classes with a live object, so unique names
// do not pile up between dumps.
TEST_F(MMObjectTest, ADumpKeepsTheCountsOfLiveClassesOnlyAndNoNames) {
  LogRecorder log;
  IPMMObject::DumpObjects();
  // The number of class entries the dump keeps before this test adds any.
  const size_t kept = IPMMObject::GetDumpedClassCount();
  // A script's screens, each under a long name of its own, each dumped and let go.
  for (int i = 0; i < 200; ++i) {
    CPRef<Named> screen(new Named(std::string(1000, 'x') + std::to_string(i)));
    IPMMObject::DumpObjects();
    // Each screen's name is new, yet only the live one's entry is kept, so the total stays one
    // above the start.
    EXPECT_EQ(IPMMObject::GetDumpedClassCount(), kept + 1) << "dump " << i << " keeps the live screen's count";
  }
  IPMMObject::CollectGarbage();
  IPMMObject::DumpObjects();
  EXPECT_EQ(IPMMObject::GetDumpedClassCount(), kept) << "the screens are gone, and so is what the dumps kept of them";

  CPRef<Named> a(new Named("a"));
  log.Clear();
  IPMMObject::DumpObjects();
  EXPECT_TRUE(log.Contains("Named - a - 1\n")) << "a new class shows its count";
  CPRef<Named> b(new Named("a"));
  log.Clear();
  IPMMObject::DumpObjects();
  // The previous count 1 minus the current 2 gives -1.
  EXPECT_TRUE(log.Contains("Named - a - -1\n")) << "a class seen before shows previous minus current";
  a = nullptr;
  b = nullptr;
  IPMMObject::CollectGarbage();
  IPMMObject::DumpObjects();
  CPRef<Named> c(new Named("a"));
  log.Clear();
  IPMMObject::DumpObjects();
  // After a collection and a dump with no live "Named - a", its entry is gone, so the next one
  // shows its plain count again.
  EXPECT_TRUE(log.Contains("Named - a - 1\n")) << "a class that had no live object at the last dump counts as new";
}

}  // namespace
