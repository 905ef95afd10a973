// LogEngine: the dispatch of log entries to writers. The engine keeps an ordered list of
// associations, each a writer with an optional rule, and offers every entry to every association
// in the order they were added. Entries arrive either one at a time from their producer
// (processEntry, as the log readers do) or from the engine's queue (processQueue, as the message
// printer drains the loggers' queue). When the work is done, uninitialize() drains the queue,
// lets every writer write its footer and releases the associations, which deletes the writers
// that nobody else holds (closing their files).
//
// The engine's mutex is held while one entry is offered to the associations, and the queue has a
// lock of its own, so producers on other threads may push while the engine drains.
#pragma once

#include "dispatch/LogAssociation.h"
#include "utils/Mutex.h"

class LogEntry;
class LogQueue;
class LogWriter;
class Logger;
class Rule;
class Timespan;

class LogEngine {
public:
  // Drains the process-wide queue, LogQueue::Instance().
  LogEngine();
  // Drains `queue`, which must outlive the engine.
  explicit LogEngine(LogQueue& queue);
  LogEngine(const LogEngine&) = delete;
  LogEngine& operator=(const LogEngine&) = delete;
  // uninitialize(), then the associations go.
  virtual ~LogEngine();

  // resetInputs() of every association, in order.
  virtual void resetInputs();
  // Does nothing; engines need no preparation.
  virtual void initialize();
  // Drains the queue, writes every writer's footer, then releases every association.
  virtual void uninitialize();
  // Appends an association of the two; the engine owns the rule from now on and holds a share of
  // the writer. Returns the association, or null when the list is full (the association is then
  // released at once, rule and writer share included).
  virtual LogAssociation* addAssociation(LogWriter* logWriter, Rule* rule);
  // Removes and destroys the first association (in order of addition) whose writer is
  // `logWriter`; nothing happens when there is none.
  virtual void removeAssociation(LogWriter* logWriter);

  // Offers `thisEntry` to every association in order; the entry stays with the caller.
  void processEntry(LogEntry* thisEntry);
  // Offers the queued entries in order and deletes each. Timespan::ZERO_TIMESPAN drains the
  // whole queue; another limit is checked before each entry, and what is left stays queued.
  // Afterwards every association is told that a cycle ended.
  void processQueue(const Timespan& timeout);
  // configLogWriter(logger) of every association, in order.
  void configAssociatedLogWriters(Logger& logger);
  // Destroys every association.
  void cleanupAll();

  // The number of associations.
  unsigned getAssociationCount() const { return associations_.size(); }

private:
  LogQueue& queue_;  // not owned
  Mutex mutex_;      // held while one entry is offered
  LoggerAssociationDeque associations_;
};
