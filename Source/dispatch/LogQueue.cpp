/*
 * Implements the queue as a thin layer over one ring buffer, which does the storing and locking.
 */
#include "dispatch/LogQueue.h"

#include "format/LogEntry.h"

LogQueue::LogQueue() : queue_(true) {}

LogQueue::~LogQueue() { clear(true); }

LogEntry* LogQueue::push(LogEntry* entry) {
  queue_.push(entry);
  return entry;
}

LogEntry* LogQueue::pop() { return queue_.pop(); }

LogEntry* LogQueue::peek() { return queue_.peek(); }

void LogQueue::clear(bool andDelete) {
  while (!queue_.isEmpty()) {
    LogEntry* entry = queue_.pop();
    if (andDelete) delete entry;
  }
}

LogQueue& LogQueue::Instance() {
  // A function-local static is initialised exactly once, even when several threads make the first
  // call together.
  static LogQueue instance;
  return instance;
}

void LogQueue::FlushQueues(bool andDelete) { Instance().clear(andDelete); }
