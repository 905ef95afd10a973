/*
 * Checks a mutex that reports misuse by return code and a printed line instead of blocking, and a
 * scope guard built on it. The expected output is rebuilt by a helper and compared with captured
 * stdout. Whether the mutex is really held is asked from a second thread, since the owner's own
 * calls cannot show what others would see.
 */
#include "utils/Mutex.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

// The line Mutex prints for a failed operation ("locked" or "unlocked") on `mutex`.
std::string FailureLine(const char* verb, const Mutex& mutex, int code) {
  char line[256];
  // The text must match the printed line exactly, including the mutex address in padded upper-case
  // hex and the system's wording for the code.
  std::snprintf(line, sizeof line, "!!Thread %s mutex(0x%08zX) with code (%d) %s\n", verb,
                reinterpret_cast<size_t>(&mutex), code, std::strerror(code));
  return line;
}

// Whether another thread can take the mutex right now (it releases it again at once).
bool FreeForOtherThread(Mutex& mutex) {
  bool taken = false;
  // The second thread also does the unlock, because a mutex may be released only by the thread
  // that took it. Joining before the return makes the plain bool readable without a race.
  std::thread other([&] {
    taken = mutex.tryLock();
    if (taken) mutex.unlock();
  });
  other.join();
  return taken;
}

TEST(MutexTest, LockAndUnlockSucceedSilently) {
  Mutex mutex;
  testing::internal::CaptureStdout();
  EXPECT_EQ(0, mutex.lock());
  EXPECT_EQ(0, mutex.unlock());
  std::fflush(stdout);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

TEST(MutexTest, SecondLockBySameThreadIsReportedNotDeadlocked) {
  Mutex mutex;
  ASSERT_EQ(0, mutex.lock());
  testing::internal::CaptureStdout();
  // An ordinary mutex could hang here; this one returns EDEADLK, as a POSIX error-checking mutex
  // does.
  EXPECT_EQ(EDEADLK, mutex.lock());
  EXPECT_EQ(FailureLine("locked", mutex, EDEADLK), testing::internal::GetCapturedStdout());
  // The failed lock leaves the first one in place.
  EXPECT_FALSE(FreeForOtherThread(mutex));
  EXPECT_EQ(0, mutex.unlock());
  EXPECT_TRUE(FreeForOtherThread(mutex));
}

TEST(MutexTest, UnlockWithoutHoldingIsReported) {
  Mutex mutex;
  testing::internal::CaptureStdout();
  EXPECT_EQ(EPERM, mutex.unlock());
  std::fflush(stdout);
  EXPECT_EQ(FailureLine("unlocked", mutex, EPERM), testing::internal::GetCapturedStdout());
}

TEST(MutexTest, UnlockByAnotherThreadIsReportedAndKeepsTheLock) {
  Mutex mutex;
  ASSERT_EQ(0, mutex.lock());
  int code = 0;
  testing::internal::CaptureStdout();
  // The failed unlock happens in a thread that does not own the mutex. code is read after the
  // join, so it needs no protection.
  std::thread other([&] { code = mutex.unlock(); });
  other.join();
  std::fflush(stdout);
  EXPECT_EQ(FailureLine("unlocked", mutex, EPERM), testing::internal::GetCapturedStdout());
  EXPECT_EQ(EPERM, code);
  EXPECT_FALSE(FreeForOtherThread(mutex));
  // The owner can still release it, so the foreign attempt changed nothing.
  EXPECT_EQ(0, mutex.unlock());
}

TEST(MutexTest, TryLockFailsWhileAnotherThreadHoldsIt) {
  Mutex mutex;
  EXPECT_TRUE(mutex.tryLock());
  EXPECT_FALSE(FreeForOtherThread(mutex));
  EXPECT_EQ(0, mutex.unlock());
  EXPECT_TRUE(FreeForOtherThread(mutex));
}

TEST(MutexTest, MutexesAreIndependent) {
  Mutex first;
  Mutex second;
  ASSERT_EQ(0, first.lock());
  EXPECT_TRUE(FreeForOtherThread(second));
  EXPECT_EQ(0, first.unlock());
}

TEST(MutexLockerTest, HoldsTheMutexForItsScope) {
  Mutex mutex;
  {
    MutexLocker locker(mutex);
    EXPECT_TRUE(locker.isLocked());
    EXPECT_FALSE(FreeForOtherThread(mutex));
  }
  EXPECT_TRUE(FreeForOtherThread(mutex));
}

TEST(MutexLockerTest, NestedLockerReportsAndLeavesTheOuterLockHeld) {
  Mutex mutex;
  MutexLocker outer(mutex);
  testing::internal::CaptureStdout();
  {
    MutexLocker inner(mutex);
    // The inner locker must remember that it failed. Both lockers run on the same thread, so an
    // unlock in its destructor would succeed, print nothing and silently end the outer lock; the
    // last check below would catch that.
    EXPECT_FALSE(inner.isLocked());
  }
  std::fflush(stdout);
  // Only the failed lock is reported: the inner locker does not unlock.
  EXPECT_EQ(FailureLine("locked", mutex, EDEADLK), testing::internal::GetCapturedStdout());
  EXPECT_FALSE(FreeForOtherThread(mutex));
}

}  // namespace
