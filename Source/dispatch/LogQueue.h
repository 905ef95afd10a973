// LogQueue: a first-in first-out queue of log entries between their producers and a LogEngine.
// The process-wide instance collects the messages of every Logger. The queue owns the entries it
// holds: pop hands ownership to the caller, and whatever is left when the queue is destroyed is
// deleted. push, pop and peek take the ring buffer's lock, so producers on several threads may
// push while one consumer drains.
#pragma once

#include "utils/RingBuffer.h"

class LogEntry;

class LogQueue {
public:
  LogQueue();
  // Deletes the entries still queued.
  ~LogQueue();
  LogQueue(const LogQueue&) = delete;
  LogQueue& operator=(const LogQueue&) = delete;

  // Appends `entry`, which the queue owns from now on; returns it.
  LogEntry* push(LogEntry* entry);
  // Removes and returns the oldest entry, now owned by the caller; null when empty.
  LogEntry* pop();
  // The oldest entry, still owned by the queue; null when empty.
  LogEntry* peek();
  // Whether no entry is queued.
  bool isEmpty() const { return queue_.isEmpty(); }
  // Pops every entry, deleting each when `andDelete` is set (otherwise the caller answers for
  // them elsewhere).
  void clear(bool andDelete);

  // The process-wide queue, created on first use and destroyed at exit.
  static LogQueue& Instance();
  // clear(andDelete) on the process-wide queue.
  static void FlushQueues(bool andDelete);

private:
  RingBuffer<LogEntry*> queue_;  // owning: deletes what is left on destruction
};
