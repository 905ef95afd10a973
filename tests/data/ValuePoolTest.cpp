#include "data/ValuePool.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/DoubleValue.h"
#include "data/FloatValue.h"
#include "data/IntValue.h"
#include "units/Units.h"
#include "utils/Mutex.h"
#include "utils/RingBuffer.h"

namespace {

// A pool of its own, so that the order of blocks is known.
class ValuePoolTest : public ::testing::Test {
protected:
  void TearDown() override { delete ring_; }

  void* allocate() { return ValuePool::Allocate(24, 24, "Test", ring_, mutex_); }
  void release(void* block) { ValuePool::Release(block, ring_, mutex_); }

  RingBufferVoid* ring_ = nullptr;
  Mutex mutex_;
};

TEST_F(ValuePoolTest, ReleasedBlocksAreReusedOldestFirst) {
  void* a = allocate();
  ASSERT_NE(nullptr, ring_);  // created by the first allocation
  void* b = allocate();
  EXPECT_NE(a, b);
  release(a);
  release(b);
  EXPECT_EQ(a, allocate());
  EXPECT_EQ(b, allocate());
  void* c = allocate();  // the list is empty again: a fresh block
  EXPECT_NE(a, c);
  EXPECT_NE(b, c);
  release(a);
  release(b);
  release(c);
  release(nullptr);  // ignored
  EXPECT_EQ(a, allocate());
  release(a);
}

TEST_F(ValuePoolTest, StaticDestructorDeletesTheListAndLaterReleasesFree) {
  void* kept = allocate();
  release(allocate());  // a block on the list, freed with the list
  {
    ValuePool::StaticDestructor destructor(ring_, mutex_);
  }
  EXPECT_EQ(nullptr, ring_);
  release(kept);  // no list any more: back to the general allocator
  EXPECT_EQ(nullptr, ring_);
}

std::string AbortMessage(size_t requested, size_t size, const char* family) {
  return "Aborting: Requested " + std::to_string(requested) + " bytes for a " +
         std::to_string(size) + " byte " + family + " DataValue\n";
}

// The message goes to standard output; the death test reads standard error, so the child sends
// its standard output there.
void AllocateWithStdoutOnStderr(size_t requested, size_t size, const char* family) {
  dup2(STDERR_FILENO, STDOUT_FILENO);
  RingBufferVoid* ring = nullptr;
  Mutex mutex;
  ValuePool::Allocate(requested, size, family, ring, mutex);
}

TEST(ValuePoolDeathTest, WrongSizeAbortsWithStatusOne) {
  EXPECT_EXIT(AllocateWithStdoutOnStderr(48, 40, "Double"), ::testing::ExitedWithCode(1),
              "Aborting: Requested 48 bytes for a 40 byte Double DataValue");
}

// Classes that break the family rule of adding no data.
class WideDouble : public Double {
  double extra_ = 0;
};
class WideFloat : public Float {
  double extra_ = 0;
};
class WideInt : public Int {
  double extra_ = 0;
};

template <typename T>
void NewWithStdoutOnStderr() {
  dup2(STDERR_FILENO, STDOUT_FILENO);
  delete new T();
}

TEST(ValuePoolDeathTest, FamiliesRefuseObjectsOfAnotherSize) {
  struct Row {
    const char* family;
    void (*create)();
    size_t requested;
    size_t size;
  } rows[] = {
      {"Double", &NewWithStdoutOnStderr<WideDouble>, sizeof(WideDouble), sizeof(Double)},
      {"Float", &NewWithStdoutOnStderr<WideFloat>, sizeof(WideFloat), sizeof(Float)},
      {"Int", &NewWithStdoutOnStderr<WideInt>, sizeof(WideInt), sizeof(Int)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.family);
    ASSERT_NE(row.requested, row.size);
    EXPECT_EXIT(row.create(), ::testing::ExitedWithCode(1),
                AbortMessage(row.requested, row.size, row.family));
  }
}

// Allocates values of type T until the block at `wanted` comes back; all are then deleted.
template <typename T>
bool Reuses(const void* wanted) {
  std::vector<DataValue*> taken;
  bool found = false;
  for (int i = 0; i < 100000 && !found; ++i) {
    T* value = new T();
    taken.push_back(value);
    found = value == wanted;
  }
  for (DataValue* value : taken) delete value;
  return found;
}

TEST(ValuePoolFamilyTest, ReleasedValuesAreReusedWithinTheirFamily) {
  DataValue* d = new Double(Units::METER, 1.0, false);
  const void* block = d;
  delete d;
  // The block stays with the pool: the general allocator, which would hand a just freed block of
  // the same size straight back, does not have it.
  void* other = malloc(sizeof(Double));
  EXPECT_NE(block, other);
  free(other);
  EXPECT_TRUE(Reuses<Double6>(block));

  DataValue* f = new Float3(Units::METER, 1.0f, false);
  block = f;
  delete f;
  EXPECT_TRUE(Reuses<Float2>(block));

  DataValue* i = new UChar(Units::COUNT, 1, false);
  block = i;
  delete i;
  EXPECT_TRUE(Reuses<Short>(block));
}

TEST(ValuePoolFamilyTest, CopiesComeFromThePool) {
  Double4 original(Units::METER, 2.0, false);
  DataValue* copy = original.copy();
  const void* block = copy;
  delete copy;
  EXPECT_TRUE(Reuses<Double>(block));
}

}  // namespace
