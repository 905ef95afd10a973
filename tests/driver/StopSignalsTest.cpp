// Stopping a run on SIGINT or SIGTERM: the first signal is noted, a second one ends the process.
#include "driver/StopSignals.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

void (*HandlerOf(int signalNumber))(int) {
  struct sigaction action;
  sigaction(signalNumber, nullptr, &action);
  return action.sa_handler;
}

TEST(StopSignalsTest, TheFirstSignalIsNotedWithItsStatus) {
  void (*before)(int) = HandlerOf(SIGINT);
  {
    StopSignals stop;
    EXPECT_FALSE(stop.requested());
    EXPECT_EQ(0, stop.signalNumber());
    EXPECT_STREQ("", stop.signalName());
    raise(SIGINT);
    EXPECT_TRUE(stop.requested());
    EXPECT_EQ(SIGINT, stop.signalNumber());
    EXPECT_STREQ("SIGINT", stop.signalName());
    EXPECT_EQ(130, stop.exitStatus());
  }
  EXPECT_EQ(before, HandlerOf(SIGINT)) << "the earlier handler is back";
  StopSignals stop;
  EXPECT_FALSE(stop.requested()) << "a new run starts without a stop";
  raise(SIGTERM);
  raise(SIGINT);  // a later signal of the other kind does not replace the first
  EXPECT_EQ(SIGTERM, stop.signalNumber());
  EXPECT_STREQ("SIGTERM", stop.signalName());
  EXPECT_EQ(143, stop.exitStatus());
}

TEST(StopSignalsTest, ASecondSignalEndsTheProcess) {
  const pid_t child = fork();
  if (child == 0) {
    StopSignals stop;
    raise(SIGTERM);
    if (!stop.requested()) _exit(1);
    raise(SIGTERM);
    _exit(2);  // not reached
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(SIGTERM, WTERMSIG(status));
}

}  // namespace
