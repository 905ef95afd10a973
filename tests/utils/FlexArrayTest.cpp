/*
 * Exercises a growable array of pointers that tracks the lowest and highest index in use, widens
 * that range on writes and on reads past its end, and doubles its storage up to a limit. The range
 * and growth tests store addresses from one static array, so an item is identified by its position
 * there and nothing needs releasing. One subclass hooks the reallocation step and another the
 * release step, so both can be observed in order. The ownership tests rely on instance counters,
 * reset by their fixture, to show which operations destroy items and which leave them to the
 * caller.
 */
#include "utils/FlexArray.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Distinct addresses to store; the array does not own them.
int Values[20000];
int* A = &Values[0];
int* B = &Values[1];
int* C = &Values[2];
int* X = &Values[3];

using IntArray = FlexArray<int*>;

// The items of the range in use, in index order.
std::vector<int*> Items(IntArray& array) {
  std::vector<int*> items;
  // Null slots inside the range are collected too, so gaps show up in the comparisons.
  for (int* item : array) items.push_back(item);
  return items;
}

// Pushes the addresses of the first count elements in order, so in a new array slot i holds
// &Values[i]. count must not exceed the 20000 elements of Values; the largest call here asks for
// 16385.
IntArray& Fill(IntArray& array, unsigned count) {
  for (unsigned i = 0; i < count; ++i) array.push(&Values[i]);
  return array;
}

// Records every storage reallocation.
class GrowthRecorder : public IntArray {
public:
  GrowthRecorder(unsigned initialCapacity, unsigned maxCapacity)
      : IntArray(false, initialCapacity, maxCapacity) {}
  // Notes the requested slot count, then lets the base do the reallocation. A call made while the
  // base constructor runs cannot reach this override, so sizes holds later growth steps and not
  // the initial allocation.
  void setArraySize(unsigned newSize) override {
    sizes.push_back(newSize);
    IntArray::setArraySize(newSize);
  }
  std::vector<unsigned> sizes;
};

// An object that counts the live instances of its kind.
struct Counted {
  Counted() { ++Live; }
  // Virtual because the array deletes derived objects through a Counted pointer; without it
  // DerivedLive would not go back down.
  virtual ~Counted() { --Live; }
  static int Live;
};
int Counted::Live = 0;

struct DerivedCounted : Counted {
  DerivedCounted() { ++DerivedLive; }
  ~DerivedCounted() override { --DerivedLive; }
  static int DerivedLive;
};
int DerivedCounted::DerivedLive = 0;

class FlexArrayOwnership : public testing::Test {
protected:
  // The counters are static and outlive a single test, so a test that ended early could otherwise
  // spoil the next one's counts.
  void SetUp() override {
    Counted::Live = 0;
    DerivedCounted::DerivedLive = 0;
  }
};

TEST(FlexArrayTest, NewArrayIsEmptyAndAReadExtendsIt) {
  IntArray array(false);
  EXPECT_EQ(0u, array.size());
  EXPECT_TRUE(array.isEmpty());
  EXPECT_EQ(-1, array.getMaxIndex());
  EXPECT_EQ(0, array.getMinIndex());
  EXPECT_EQ(32u, array.getCapacity());
  // Reading slot 0 is not neutral: it moves the highest index from -1 to 0, which is why the size
  // is 1 afterwards.
  EXPECT_EQ(nullptr, array.peek(0));
  EXPECT_EQ(1u, array.size());
  EXPECT_EQ(0, array.getMaxIndex());
}

TEST(FlexArrayTest, ReadBeyondTheEndWidensTheRangeWithNulls) {
  IntArray array(false);
  array.push(A);
  EXPECT_EQ(nullptr, array.peek(10));
  EXPECT_EQ(11u, array.size());
  // The read of index 10 made it the highest one in use, so this push lands at 11 and not right
  // after A.
  array.push(B);
  EXPECT_EQ(B, array.peek(11));
  EXPECT_EQ(nullptr, array.peek(5));
}

TEST(FlexArrayTest, Item33GrowsTheStorageTo64Slots) {
  GrowthRecorder array(32, 16384);
  Fill(array, 32);
  EXPECT_TRUE(array.sizes.empty());
  // The first 32 items fill the initial storage exactly; the 33rd is the one that forces a
  // doubling.
  array.push(&Values[32]);
  EXPECT_EQ(std::vector<unsigned>{64}, array.sizes);
  EXPECT_EQ(64u, array.getCapacity());
  ASSERT_EQ(33u, array.size());
  for (int i = 0; i < 33; ++i) EXPECT_EQ(&Values[i], array.peek(i)) << i;
}

TEST(FlexArrayTest, GrowthDoublesUpTo16384AndPushBeyondIsDropped) {
  GrowthRecorder array(32, 16384);
  // One item more than the limit: nine doublings lead from 32 to 16384, and the last push finds no
  // room and changes nothing.
  Fill(array, 16385);
  EXPECT_EQ((std::vector<unsigned>{64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384}), array.sizes);
  EXPECT_EQ(16384u, array.size());
  EXPECT_EQ(16384u, array.getCapacity());
  EXPECT_EQ(&Values[16383], array.peek(-1));
  EXPECT_EQ(-1, array.find(&Values[16384]));
}

TEST(FlexArrayTest, AtTheBoundSetAndGetAreIgnored) {
  IntArray array(false);
  Fill(array, 16384);
  // Index 16384 is the first one past the default limit. Unlike a read at a lower unused index,
  // neither the write nor the reads below widen the range.
  array.set(16384, X);
  EXPECT_EQ(16384u, array.size());
  EXPECT_EQ(nullptr, array.get(16384));
  EXPECT_EQ(nullptr, array.peek(16384));
  EXPECT_EQ(-1, array.getIndex(16384));
  EXPECT_EQ(16384u, array.size());
}

TEST(FlexArrayTest, InsertAtTheBoundLosesTheLastItem) {
  IntArray array(false);
  Fill(array, 16384);
  // With no room to grow, moving the items up pushes the last one out: &Values[16382] ends in the
  // top slot and &Values[16383] is gone.
  array.insert(0, X);
  EXPECT_EQ(16384u, array.size());
  EXPECT_EQ(X, array.peek(0));
  EXPECT_EQ(&Values[0], array.peek(1));
  EXPECT_EQ(&Values[16382], array.peek(-1));
  EXPECT_EQ(-1, array.find(&Values[16383]));
}

TEST(FlexArrayTest, WritingThroughTheNullItemDoesNotStick) {
  IntArray array(false);
  // get and operator[] return a reference even for an index they cannot serve. The assignment
  // compiles and runs, but the next such access must read null again, so the shared null item
  // cannot carry a value from one caller to another.
  array.get(-1) = X;
  array[UINT_MAX] = X;
  EXPECT_EQ(nullptr, array.get(-1));
  EXPECT_EQ(nullptr, array[100000]);
}

TEST(FlexArrayTest, CapacityLimitIsInitialTimesAPowerOfTwo) {
  // limit is the largest initial * 2^n that does not exceed max. For 3 and 20 the steps are 3, 6,
  // 12, and 24 would be too many, so 12. An initial capacity of 0 counts up from 1: 1, 2, 4 for a
  // max of 5.
  struct Row {
    unsigned initial, max, limit;
  } rows[] = {
      {32, 16384, 16384},
      {32, 16383, 8192},
      {32, 100, 64},
      {3, 20, 12},
      {32, 16, 32},  // never shrinks below the initial allocation
      {0, 5, 4},
      {1, 0, 1},
      {2048, 2147483647u, 1u << 30},
      {1, 0xFFFFFFFFu, 1u << 31},  // stops before the doubling overflows
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.initial << ", " << row.max);
    IntArray array(false, row.initial, row.max);
    // Construction allocates just the initial capacity, so the rows with limits of 2^30 and 2^31
    // need no such memory.
    EXPECT_EQ(row.initial, array.getCapacity());
    EXPECT_EQ(row.limit, array.getCapacityLimit());
  }
}

TEST(FlexArrayTest, PushStopsAtTheCapacityLimit) {
  struct Row {
    unsigned initial, max, held;
  } rows[] = {{3, 20, 12}, {0, 5, 4}, {32, 100, 64}, {4, 4, 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.initial << ", " << row.max);
    IntArray array(false, row.initial, row.max);
    // One push more than fits, so the size checked below shows that the extra item was refused.
    Fill(array, row.held + 1);
    EXPECT_EQ(row.held, array.size());
    EXPECT_EQ(row.held, array.getCapacity());
    EXPECT_EQ(&Values[row.held - 1], array.peek(-1));
  }
}

TEST(FlexArrayTest, NegativeIndicesCountFromTheEnd) {
  IntArray array(false);
  array.push(A);
  array.push(B);
  array.push(C);
  struct Row {
    int index;
    int* item;
  } rows[] = {{-1, C}, {-2, B}, {-3, A}, {-4, nullptr}, {-100, nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    // A negative index is added to the item count: with three items -1 is slot 2 and -3 is slot 0.
    // One that falls before the start gives null and, unlike a read past the end, leaves the size
    // alone.
    EXPECT_EQ(row.item, array.peek(row.index));
    EXPECT_EQ(3u, array.size());
  }
  // getIndex shows the resolved slot itself, with -1 standing for an index that resolves to
  // nothing.
  EXPECT_EQ(2, array.getIndex(-1));
  EXPECT_EQ(-1, array.getIndex(-4));
  EXPECT_EQ(nullptr, array.get(-1));  // get takes no index from the end
  EXPECT_EQ(C, array.pop(-1));
  EXPECT_EQ((std::vector<int*>{A, B}), Items(array));
}

TEST(FlexArrayTest, NegativeIndexOnAnEmptyArrayResolvesNothing) {
  IntArray array(false);
  // An empty array has no end to count from, so the range stays empty here, while peek(0) would
  // extend it.
  EXPECT_EQ(nullptr, array.peek(-1));
  EXPECT_EQ(nullptr, array.pop(-1));
  EXPECT_EQ(0u, array.size());
  EXPECT_EQ(-1, array.getMaxIndex());
}

TEST(FlexArrayTest, PopMovesTheLaterItemsDown) {
  struct Row {
    int index;
    int* popped;
    std::vector<int*> left;
  } rows[] = {
      {0, A, {B, C}}, {1, B, {A, C}}, {2, C, {A, B}}, {-3, A, {B, C}}, {-4, nullptr, {A, B, C}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    IntArray array(false);
    array.push(A);
    array.push(B);
    array.push(C);
    // Removing slot 0 of A, B, C moves B and C down by one and shrinks the range. Index -4
    // resolves to nothing, so that row returns null and keeps all three.
    EXPECT_EQ(row.popped, array.pop(row.index));
    EXPECT_EQ(row.left, Items(array));
    EXPECT_EQ(nullptr, array.getArray()[3]);
  }
}

TEST(FlexArrayTest, PopByItemRemovesTheFirstOccurrence) {
  IntArray array(false);
  array.push(A);
  array.push(B);
  array.push(A);
  // This pop takes an item, not an index. The A at slot 0 goes, the one at slot 2 stays and moves
  // down to slot 1.
  EXPECT_EQ(A, array.pop(A));
  EXPECT_EQ((std::vector<int*>{B, A}), Items(array));
  // An item that is not held gives null and leaves the order untouched.
  EXPECT_EQ(nullptr, array.pop(C));
  EXPECT_EQ((std::vector<int*>{B, A}), Items(array));
}

TEST(FlexArrayTest, FindGivesTheFirstSlotOrMinusOne) {
  IntArray array(false);
  array.push(A);
  array.push(B);
  array.push(B);
  EXPECT_EQ(0, array.find(A));
  EXPECT_EQ(1, array.find(B));
  EXPECT_EQ(-1, array.find(C));
  EXPECT_EQ(-1, IntArray(false).find(A));
}

TEST(FlexArrayTest, InsertMovesItemsUp) {
  struct Row {
    unsigned index;
    std::vector<int*> result;
  } rows[] = {
      {0, {X, A, B, C}},
      {1, {A, X, B, C}},
      {2, {A, B, X, C}},
      {3, {A, B, C, X}},
      {5, {A, B, C, nullptr, nullptr, X}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    IntArray array(false);
    array.push(A);
    array.push(B);
    array.push(C);
    // An index past the end acts like a write there: inserting at 5 into three items leaves slots
    // 3 and 4 null and makes the size 6.
    array.insert(row.index, X);
    EXPECT_EQ(row.result, Items(array));
  }
}

TEST(FlexArrayTest, InsertIntoAFullStorageGrowsIt) {
  IntArray array(false, 4, 16);
  Fill(array, 4);
  // The four slots are full, so the storage has to double to 8 before the items from index 1 on
  // can move up.
  array.insert(1, X);
  EXPECT_EQ(8u, array.getCapacity());
  EXPECT_EQ((std::vector<int*>{&Values[0], X, &Values[1], &Values[2], &Values[3]}), Items(array));
}

TEST(FlexArrayTest, SetAndGetAddressSlots) {
  IntArray array(false);
  // The first write sets both ends of the range, so slots 0 and 1 stay outside it and the size is
  // 1, not 3.
  array.set(2, B);
  EXPECT_EQ(2, array.getMinIndex());
  EXPECT_EQ(2, array.getMaxIndex());
  EXPECT_EQ(1u, array.size());
  array.push(C);
  EXPECT_EQ(3, array.getMaxIndex());
  // Access below the lowest index widens the range downwards. Slot 1 falls inside it as a null,
  // giving four items in total.
  array.get(0) = A;
  EXPECT_EQ(0, array.getMinIndex());
  EXPECT_EQ((std::vector<int*>{A, nullptr, B, C}), Items(array));
  array[1] = X;
  EXPECT_EQ(X, array.get(1));
}

TEST(FlexArrayTest, SetBeyondTheCapacityGrows) {
  IntArray array(false);
  // Doubling goes on from 32 until index 1000 fits, and 1024 is the first capacity above it.
  array.set(1000, X);
  EXPECT_EQ(1024u, array.getCapacity());
  EXPECT_EQ(X, array.peek(1000));
  EXPECT_EQ(1000, array.getMinIndex());
}

TEST(FlexArrayTest, ClearResetsTheRangeToItsLowestIndex) {
  IntArray array(false);
  Fill(array, 40);
  array.clear();
  EXPECT_EQ(0u, array.size());
  EXPECT_EQ(-1, array.getMaxIndex());
  EXPECT_EQ(0, array.getMinIndex());
  // The storage stays allocated after clear, so the old slots can be read directly to see that
  // they were nulled.
  EXPECT_EQ(nullptr, array.getArray()[0]);
  EXPECT_EQ(nullptr, array.getArray()[39]);
  array.push(A);
  EXPECT_EQ(A, array.peek(0));
}

TEST(FlexArrayTest, ClearOfAFreshArrayKeepsItUsable) {
  IntArray array(false);
  array.clear();
  EXPECT_EQ(-1, array.getMaxIndex());
  array.push(A);
  EXPECT_EQ(1u, array.size());
  EXPECT_EQ(A, array.peek(0));
}

TEST(FlexArrayTest, ClearAfterAnOffsetStartReusesThatStart) {
  IntArray array(false);
  array.set(5, A);
  array.push(B);
  array.clear();
  EXPECT_EQ(0u, array.size());
  // clear empties the range but keeps its lowest index, so the next push goes to slot 5 and not to
  // slot 0.
  array.push(C);
  EXPECT_EQ(5, array.getMinIndex());
  EXPECT_EQ(5, array.getMaxIndex());
  EXPECT_EQ(C, array.peek(5));
}

TEST_F(FlexArrayOwnership, OwningArrayDeletesItsItemsOnClear) {
  FlexArray<Counted*> array(true);
  for (int i = 0; i < 3; ++i) array.push(new Counted);
  // The Counted constructor runs for the derived object as well, which makes Live 4 while
  // DerivedLive is 1.
  array.push(new DerivedCounted);
  EXPECT_EQ(4, Counted::Live);
  array.clear();
  EXPECT_EQ(0, Counted::Live);
  EXPECT_EQ(0, DerivedCounted::DerivedLive);  // destroyed through the virtual destructor
}

TEST_F(FlexArrayOwnership, OwningArrayDeletesItsItemsOnDestruction) {
  {
    FlexArray<Counted*> array(true);
    // 40 items exceed the default 32 slots, so the destructor must also release items that went
    // through a reallocation.
    for (int i = 0; i < 40; ++i) array.push(new DerivedCounted);
  }
  EXPECT_EQ(0, Counted::Live);
  EXPECT_EQ(0, DerivedCounted::DerivedLive);
}

TEST_F(FlexArrayOwnership, ArrayDeleteReleasesWholeArrays) {
  {
    FlexArray<Counted*> array(true);
    // Memory from new[] must be released with delete[]. The setting applies to the whole array, so
    // single objects and arrays must not be mixed in it.
    array.setDoArrayDelete(true);
    array.push(new Counted[3]);
    array.push(new Counted[2]);
    EXPECT_EQ(5, Counted::Live);
  }
  EXPECT_EQ(0, Counted::Live);
}

TEST_F(FlexArrayOwnership, NonOwningArrayLeavesItsItems) {
  Counted items[2];
  {
    FlexArray<Counted*> array(false);
    array.push(&items[0]);
    array.push(&items[1]);
    array.clear();
    // Leaves one item in the array so that the destructor is tested as well as clear. Deleting a
    // stack object here would be an error, not just a wrong count.
    array.push(&items[0]);
  }
  EXPECT_EQ(2, Counted::Live);
}

TEST_F(FlexArrayOwnership, PopSetAndInsertNeverRelease) {
  Counted* first = new Counted;
  Counted* second = new Counted;
  {
    FlexArray<Counted*> array(true);
    array.push(first);
    // Even an owning array gives the item up on pop: the caller now holds it, and may push it back
    // as done next.
    EXPECT_EQ(first, array.pop(0));
    array.push(first);
    array.set(0, second);  // the overwritten item is not released
    EXPECT_EQ(2, Counted::Live);
  }
  // The array's destructor deleted second, the item it still held. first was displaced by set and
  // is left to the test to delete.
  EXPECT_EQ(1, Counted::Live);
  delete first;
}

// Records the order in which owned items are released.
class ReleaseRecorder : public FlexArray<void*> {
public:
  ReleaseRecorder() : FlexArray<void*>(true) {}
  // Clearing has to happen here: once the base destructor runs, freeItem no longer dispatches to
  // this class and released is already destroyed.
  ~ReleaseRecorder() override { clear(); }
  void freeItem(void* item) override {
    // Only the address is kept. The block is freed by the base call right after, so entries may be
    // compared but not dereferenced.
    released.push_back(item);
    FlexArray<void*>::freeItem(item);
  }
  std::vector<void*> released;
};

TEST(FlexArrayTest, UntypedItemsAreFreedFromTheHighestIndexDown) {
  ReleaseRecorder array;
  void* first = std::malloc(8);
  void* second = std::malloc(8);
  array.push(first);
  array.push(nullptr);
  array.push(second);
  array.clear();
  // The null in the middle slot never reaches freeItem, so two releases are recorded for three
  // slots.
  EXPECT_EQ((std::vector<void*>{second, first}), array.released);
  EXPECT_EQ(0u, array.size());
}

TEST(FlexArrayTest, ItemsSurviveEveryReallocation) {
  // The typed view follows the storage through every reallocation.
  IntArray array(false, 1, 1 << 12);
  // Starting from a single slot, 3000 items take twelve doublings to reach 4096, the limit given
  // above.
  Fill(array, 3000);
  ASSERT_EQ(3000u, array.size());
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(&Values[i], array.getArray()[i]) << i;
}

}  // namespace

// A range-based loop visits the slots in use only: none for an array never used, and from the
// lowest index in use when the array starts above 0.
TEST(FlexArrayTest, RangeLoopVisitsTheSlotsInUse) {
  IntArray unused(false);
  EXPECT_TRUE(Items(unused).empty());
  IntArray array(false);
  // Slots 3 and 5 are written, so the loop runs over 3 to 5 and meets the untouched slot 4 as a
  // null.
  array.set(3, A);
  array.set(5, B);
  EXPECT_EQ(3, array.getMinIndex());
  EXPECT_EQ((std::vector<int*>{A, nullptr, B}), Items(array));
}
