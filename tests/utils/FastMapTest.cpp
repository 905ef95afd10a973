/*
 * Exercises a map that keeps its entries sorted by key and finds them by bisection, so positions,
 * search results and iteration order all depend on the key's compare. Most tests store plain
 * pointers and check order, lookup, removal and the size limit through Keys and Items. The
 * FastMapOwnership tests store heap objects that count themselves, to show who must delete an item
 * after a put, pop, clear or destruction.
 */
#include "utils/FastMap.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utils/Str.h"

namespace {

// Items are told apart by address alone. They are static, so they must not be deleted: no put here
// marks them as owned, and clear(true) runs on a StrMap only while it is empty.
int Values[8];
int* A = &Values[0];
int* B = &Values[1];
int* C = &Values[2];
int* X = &Values[3];

using StrMap = FastMap<Str, int*>;

// The keys in map order.
std::vector<std::string> Keys(StrMap& map) {
  std::vector<std::string> keys;
  for (unsigned i = 0; i < map.size(); ++i) {
    keys.push_back(map.getIndexedEntry(i)->getKey().cStr());
  }
  return keys;
}

// The items in map order.
std::vector<int*> Items(StrMap& map) {
  std::vector<int*> items;
  for (unsigned i = 0; i < map.size(); ++i) items.push_back(map.getIndexed(i));
  return items;
}

// A failed ASSERT_TRUE returns from this helper only; the calling test carries on with a partly
// filled map.
void PutAll(StrMap& map, const std::vector<const char*>& keys) {
  for (const char* key : keys) ASSERT_TRUE(map.put(Str(key), A)) << key;
}

// Live rises with a construction and falls with a destruction, so a leaked item leaves it too high
// and a double delete too low.
struct Counted {
  Counted() { ++Live; }
  virtual ~Counted() { --Live; }
  static int Live;
};
int Counted::Live = 0;

// Live is shared by the whole program, so it is reset before each test to keep one failure from
// upsetting the next count.
class FastMapOwnership : public testing::Test {
protected:
  void SetUp() override { Counted::Live = 0; }
  using CountedMap = FastMap<Str, Counted*>;
};

// A found key gives its index; a missing one gives -1 minus the position where it would be
// inserted. "b" belongs at position 1, between "a" and "c", so the result is -2; "d" belongs at 2,
// giving -3.
TEST(FastMapTest, BisectionResults) {
  StrMap map(false);
  PutAll(map, {"a", "c"});
  struct Row {
    const char* key;
    int result;
  } rows[] = {
      {"b", -2}, {"d", -3}, {"c", 1}, {"a", 0}, {"", -1}, {"0", -1}, {"aa", -2}, {"cc", -3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(row.result, map.findIndex(Str(row.key)));
  }
}

TEST(FastMapTest, BisectionOverAFiveKeyMapAndSubranges) {
  StrMap map(false);
  // Sorted, the keys are a, c, e, g, i at 0 to 4. A maxIndex of -1 means up to the last key, one
  // beyond the end is cut to it, and a negative minIndex counts as 0. A key outside the range is
  // reported as missing at the range's edge: "e" in 0..1 would go to 2, hence -3. An empty range
  // such as 3..2 gives -1, whatever its start.
  PutAll(map, {"c", "i", "a", "g", "e"});
  struct Row {
    const char* key;
    int minIndex, maxIndex, result;
  } rows[] = {
      {"a", 0, -1, 0},  {"c", 0, -1, 1},   {"e", 0, -1, 2},  {"g", 0, -1, 3},  {"i", 0, -1, 4},
      {"0", 0, -1, -1}, {"b", 0, -1, -2},  {"d", 0, -1, -3}, {"f", 0, -1, -4}, {"h", 0, -1, -5},
      {"j", 0, -1, -6}, {"e", 3, -1, -4},  {"e", 0, 1, -3},  {"e", 2, 2, 2},   {"a", 1, 4, -2},
      {"j", 1, 99, -6}, {"e", 3, 2, -1},   {"e", 0, -2, -1}, {"e", -5, -1, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.key << " in " << row.minIndex << ".." << row.maxIndex);
    EXPECT_EQ(row.result, map.findIndex(Str(row.key), row.minIndex, row.maxIndex));
  }
}

TEST(FastMapTest, KeysFollowStrCompareOrder) {
  StrMap map(false);
  PutAll(map, {"abc", "b", "ab", "\xff", "", "B", "abd", "a"});
  // Order is by unsigned byte: "B" (0x42) precedes "a" (0x61), and "\xff" comes last, where a
  // signed comparison would put it first.
  EXPECT_EQ((std::vector<std::string>{"", "B", "a", "ab", "abc", "abd", "b", "\xff"}), Keys(map));
  // "abcd" would go between "abc" at 4 and "abd" at 5, so -1 - 5 = -6.
  EXPECT_EQ(-6, map.findIndex(Str("abcd")));
}

TEST(FastMapTest, EmptyMapFindsNothing) {
  StrMap map(false);
  EXPECT_EQ(0u, map.size());
  EXPECT_EQ(-1, map.findIndex(Str("a")));
  EXPECT_EQ(nullptr, map.get(Str("a")));
  EXPECT_EQ(nullptr, map.pop(Str("a")));
  EXPECT_EQ(nullptr, map.getIndexed(0));
  EXPECT_EQ(nullptr, map.getIndexedEntry(0));
  Str fallback("none");
  // Comparing addresses shows that the fallback itself is returned by reference, not a copy.
  EXPECT_EQ(&fallback, &map.findKey(A, fallback));
  map.clear(true);
  EXPECT_EQ(0u, map.size());
}

TEST(FastMapTest, ExistingKeyWithoutDuplicatesIsRejectedAndKeepsTheOldItem) {
  StrMap map(false);
  EXPECT_TRUE(map.put(Str("k"), A));
  EXPECT_FALSE(map.put(Str("k"), B));
  EXPECT_EQ(1u, map.size());
  EXPECT_EQ(A, map.get(Str("k")));
}

TEST(FastMapTest, DuplicatesFollowTheEqualKeysInInsertionOrder) {
  StrMap map(true);
  EXPECT_TRUE(map.put(Str("k"), A));
  EXPECT_TRUE(map.put(Str("m"), X));
  EXPECT_TRUE(map.put(Str("k"), B));
  EXPECT_TRUE(map.put(Str("j"), X));
  EXPECT_TRUE(map.put(Str("k"), C));
  EXPECT_EQ((std::vector<std::string>{"j", "k", "k", "k", "m"}), Keys(map));
  EXPECT_EQ((std::vector<int*>{X, A, B, C, X}), Items(map));
}

TEST(FastMapTest, GetAndPopByKey) {
  StrMap map(false);
  map.put(Str("a"), A);
  map.put(Str("b"), B);
  map.put(Str("c"), C);
  EXPECT_EQ(B, map.get(Str("b")));
  EXPECT_EQ(nullptr, map.get(Str("x")));
  EXPECT_EQ(B, map.pop(Str("b")));
  EXPECT_EQ(nullptr, map.get(Str("b")));
  EXPECT_EQ((std::vector<std::string>{"a", "c"}), Keys(map));
  // The second argument makes get remove the entry as well, like pop.
  EXPECT_EQ(C, map.get(Str("c"), true));
  EXPECT_EQ((std::vector<std::string>{"a"}), Keys(map));
}

TEST(FastMapTest, IndexedAccessInKeyOrder) {
  StrMap map(false);
  map.put(Str("b"), B);
  map.put(Str("a"), A);
  map.put(Str("c"), C);
  EXPECT_EQ(A, map.getIndexed(0));
  EXPECT_EQ(C, map.getIndexed(2));
  EXPECT_EQ(nullptr, map.getIndexed(3));
  EXPECT_EQ(nullptr, map.getIndexed(1000));
  EXPECT_EQ(3u, map.size());  // reads beyond the end leave the map as it was
  EXPECT_EQ(B, map.popIndexed(1));
  EXPECT_EQ((std::vector<std::string>{"a", "c"}), Keys(map));
  EXPECT_EQ(nullptr, map.popIndexed(2));
  EXPECT_EQ(2u, map.size());
}

TEST(FastMapTest, PoppedEntryBelongsToTheCaller) {
  StrMap map(false);
  map.put(Str("a"), A);
  map.put(Str("b"), B);
  StrMap::Entry* entry = map.getIndexedEntry(0, true);
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ(Str("a"), entry->getKey());
  EXPECT_EQ(A, entry->getItem());
  // Deleting the entry leaves A alone, as it was put without ownership.
  delete entry;
  EXPECT_EQ((std::vector<std::string>{"b"}), Keys(map));
}

TEST(FastMapTest, FindKeyGivesTheFirstKeyHoldingThatItem) {
  StrMap map(false);
  map.put(Str("metre"), A);
  map.put(Str("m"), A);
  map.put(Str("second"), B);
  Str none("none");
  // "First" means map order, not insertion order: "metre" was put earlier, but "m" sorts before
  // it.
  EXPECT_EQ(Str("m"), map.findKey(A, none));
  EXPECT_EQ(Str("second"), map.findKey(B, none));
  EXPECT_EQ(none, map.findKey(C, none));
}

TEST(FastMapTest, KeysAreCopied) {
  StrMap map(false);
  Str key("name");
  map.put(key, A);
  key = "other";
  EXPECT_EQ(A, map.get(Str("name")));
  EXPECT_EQ(nullptr, map.get(key));
}

TEST(FastMapTest, HoldsAtMost16384Keys) {
  StrMap map(false);
  char key[16];
  for (int i = 0; i < 16384; ++i) {
    // Zero padding makes text order equal numeric order, so "00000" is first and "16383" last.
    std::snprintf(key, sizeof key, "%05d", i);
    ASSERT_TRUE(map.put(Str(key), A)) << key;
  }
  EXPECT_FALSE(map.put(Str("99999"), B));
  EXPECT_FALSE(map.put(Str("!"), B));  // would sort first: the last key must not be lost
  EXPECT_EQ(16384u, map.size());
  EXPECT_EQ(A, map.get(Str("16383")));
  EXPECT_EQ(nullptr, map.get(Str("!")));
  // Removing one entry makes room for exactly one more; "!" sorts before the digits and lands at
  // index 0.
  EXPECT_EQ(A, map.pop(Str("00000")));
  EXPECT_TRUE(map.put(Str("!"), B));
  EXPECT_EQ(B, map.getIndexed(0));
}

TEST(FastMapTest, ClearedMapIsReusable) {
  StrMap map(false);
  map.put(Str("a"), A);
  map.put(Str("b"), B);
  map.clear(false);
  EXPECT_EQ(0u, map.size());
  EXPECT_EQ(nullptr, map.get(Str("a")));
  EXPECT_TRUE(map.put(Str("b"), C));
  EXPECT_EQ(C, map.getIndexed(0));
}

// A key that is not a string: ordered by its own compare member.
struct CodeKey {
  int code;
  // The comparison after the colon converts to 1 or 0, so the result is -1, 0 or 1.
  int compare(const CodeKey& other) const { return code < other.code ? -1 : code > other.code; }
};

TEST(FastMapTest, AnyKeyWithACompareMember) {
  FastMap<CodeKey, int*> map(false);
  map.put(CodeKey{30}, C);
  map.put(CodeKey{10}, A);
  map.put(CodeKey{20}, B);
  EXPECT_EQ(A, map.getIndexed(0));
  EXPECT_EQ(C, map.getIndexed(2));
  // 25 would go to position 2, between 20 and 30, so -1 - 2 = -3.
  EXPECT_EQ(-3, map.findIndex(CodeKey{25}));
  EXPECT_FALSE(map.put(CodeKey{20}, X));
}

TEST_F(FastMapOwnership, DestructionDestroysOnlyOwnedItems) {
  // `kept` lives on the stack, so a map that deleted it would be freeing memory that never came
  // from new.
  Counted kept;
  {
    CountedMap map(false);
    map.put(Str("owned"), new Counted, true);
    map.put(Str("kept"), &kept);
    EXPECT_EQ(2, Counted::Live);
  }
  EXPECT_EQ(1, Counted::Live);
}

TEST_F(FastMapOwnership, ClearWithoutValuesDestroysOnlyOwnedItems) {
  Counted kept;
  CountedMap map(false);
  map.put(Str("owned"), new Counted, true);
  map.put(Str("kept"), &kept);
  map.clear(false);
  EXPECT_EQ(0u, map.size());
  EXPECT_EQ(1, Counted::Live);
}

TEST_F(FastMapOwnership, ClearWithValuesDestroysEveryItemOnce) {
  // Duplicates are allowed here so that "plain" can be put twice.
  CountedMap map(true);
  map.put(Str("owned"), new Counted, true);
  map.put(Str("plain"), new Counted);
  map.put(Str("plain"), new Counted);
  EXPECT_EQ(3, Counted::Live);
  // Passing true deletes the items put without ownership too, while the owned one must still be
  // deleted just once.
  map.clear(true);
  EXPECT_EQ(0u, map.size());
  EXPECT_EQ(0, Counted::Live);
}

TEST_F(FastMapOwnership, PoppingAnOwnedItemHandsItToTheCaller) {
  CountedMap map(false);
  map.put(Str("a"), new Counted, true);
  map.put(Str("b"), new Counted, true);
  // Popping ends the map's ownership: both objects are still alive, and the caller has to delete
  // the popped one.
  Counted* popped = map.pop(Str("a"));
  ASSERT_NE(nullptr, popped);
  EXPECT_EQ(2, Counted::Live);
  delete popped;
  Counted* indexed = map.popIndexed(0);
  EXPECT_EQ(1, Counted::Live);
  delete indexed;
  EXPECT_EQ(0, Counted::Live);
}

TEST_F(FastMapOwnership, RejectedPutLeavesTheItemWithTheCaller) {
  Counted* spare = new Counted;
  {
    CountedMap map(false);
    map.put(Str("a"), new Counted, true);
    // Ownership passes only when put succeeds. Despite the true flag, `spare` outlives the map and
    // is the one object left to count and delete.
    EXPECT_FALSE(map.put(Str("a"), spare, true));
  }
  EXPECT_EQ(1, Counted::Live);
  delete spare;
}

}  // namespace
