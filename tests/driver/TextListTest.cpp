/*
 * Checks a list of C strings in which a null entry is legal and distinct from an empty text, read
 * by index with get() or as a whole through array(). The tests push or set entries and read them
 * back, asking for array() again after a change.
 */
#include "driver/TextList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TextListTest, EmptyListHasNoArray) {
  TextList list;
  EXPECT_EQ(0, list.count());
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(nullptr, list.array());
  EXPECT_EQ(nullptr, list.get(0));
  EXPECT_EQ(nullptr, list.get(-1));
}

TEST(TextListTest, EntriesArePresentedAsZeroTerminatedCopies) {
  char source[] = "depth(m)";
  TextList list;
  list.push(source);
  list.push(nullptr);
  // source + 6 points at "m)", and the length 1 cuts the copy to "m".
  list.push(source + 6, 1);
  source[0] = 'X';  // the list holds copies

  ASSERT_EQ(3, list.count());
  char** array = list.array();
  ASSERT_NE(nullptr, array);
  EXPECT_STREQ("depth(m)", array[0]);
  EXPECT_EQ(nullptr, array[1]);
  EXPECT_STREQ("m", array[2]);
  EXPECT_STREQ("depth(m)", list.get(0));
  EXPECT_EQ(nullptr, list.get(1));
  EXPECT_EQ(nullptr, list.get(3));
}

TEST(TextListTest, SetReplacesAnEntryAndRefreshesTheArray) {
  TextList list;
  list.push(nullptr);
  list.push("b");
  EXPECT_EQ(nullptr, list.array()[0]);

  // Four characters of "unit)" are taken, which gives "unit".
  EXPECT_TRUE(list.set(0, "unit)", 4));
  EXPECT_STREQ("unit", list.array()[0]);
  EXPECT_TRUE(list.set(1, nullptr));
  EXPECT_EQ(nullptr, list.array()[1]);
  EXPECT_TRUE(list.set(1, ""));
  EXPECT_STREQ("", list.array()[1]);

  EXPECT_FALSE(list.set(2, "c"));
  EXPECT_FALSE(list.set(-1, "c"));
  EXPECT_EQ(2, list.count());
}

// Reads both ends after each push, so an entry lost or left stale while the list grows to 100
// shows at the push that caused it.
TEST(TextListTest, ArrayFollowsGrowth) {
  TextList list;
  for (int i = 0; i < 100; ++i) {
    list.push(std::to_string(i).c_str());
    char** array = list.array();
    ASSERT_STREQ(std::to_string(i).c_str(), array[i]);
    ASSERT_STREQ("0", array[0]);
  }
}

TEST(TextListTest, CopiesOwnTheirTexts) {
  auto original = std::make_unique<TextList>();
  original->push("a");
  original->push(nullptr);
  // The array is asked for before copying, so that the copies come from a list that has already
  // presented one.
  ASSERT_NE(nullptr, original->array());

  TextList copy(*original);
  TextList assigned;
  assigned.push("z");
  assigned = *original;
  original.reset();  // the copies must not point into it (checked by the sanitizer build)

  for (TextList* list : {&copy, &assigned}) {
    char** array = list->array();
    ASSERT_EQ(2, list->count());
    EXPECT_STREQ("a", array[0]);
    EXPECT_EQ(nullptr, array[1]);
  }
  const TextList& alias = assigned;  // assigned to itself through another name
  assigned = alias;
  EXPECT_STREQ("a", assigned.array()[0]);
}

}  // namespace
