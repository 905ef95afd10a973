/*
 * Moves log entries from a queue or a direct caller to the associations, which decide for
 * themselves whether their writer gets them. processQueue owns each entry it pops and deletes it
 * after processEntry has offered it to the whole list, so writers must not keep the pointer.
 */
#include "dispatch/LogEngine.h"

#include "format/LogEntry.h"
#include "dispatch/LogQueue.h"
#include "utils/Timespan.h"
#include "utils/Timestamp.h"

LogEngine::LogEngine() : LogEngine(LogQueue::Instance()) {}

LogEngine::LogEngine(LogQueue& queue) : queue_(queue) {}

LogEngine::~LogEngine() { uninitialize(); }

void LogEngine::resetInputs() {
  for (LogAssociation* association : associations_) {
    if (association != nullptr) association->resetInputs();
  }
}

void LogEngine::initialize() {}

void LogEngine::uninitialize() {
  // Queued entries must reach the writers before the footers, and footers must be written before
  // the associations release the writers. The destructor repeats this call; after an explicit one,
  // entries queued since are deleted without reaching any writer.
  processQueue(Timespan::ZERO_TIMESPAN);
  for (LogAssociation* association : associations_) {
    if (association != nullptr) association->writeFooter();
  }
  cleanupAll();
}

LogAssociation* LogEngine::addAssociation(LogWriter* logWriter, Rule* rule) {
  LogAssociation* association = new LogAssociation(logWriter, rule);
  const unsigned before = associations_.size();
  associations_.push(association);
  // An unchanged size is the only sign that the push was refused.
  if (associations_.size() == before) {  // beyond the list's capacity bound
    delete association;
    return nullptr;
  }
  return association;
}

void LogEngine::removeAssociation(LogWriter* logWriter) {
  for (int i = associations_.getMinIndex(); i <= associations_.getMaxIndex(); ++i) {
    LogAssociation* association = associations_[unsigned(i)];
    if (association != nullptr && association->getWriter() == logWriter) {
      associations_.pop(i);
      delete association;
      // Only one association goes per call; later ones with the same writer stay.
      return;
    }
  }
}

void LogEngine::processEntry(LogEntry* thisEntry) {
  MutexLocker lock(mutex_);
  for (LogAssociation* association : associations_) {
    if (association != nullptr) association->matchAndProcess(thisEntry);
  }
}

void LogEngine::processQueue(const Timespan& timeout) {
  const bool limited = timeout != Timespan::ZERO_TIMESPAN;
  // The clock matters only for a time limit; the reader drains without one after every record.
  const Timestamp start = limited ? Timestamp::Now() : Timestamp::EPOCH_START_TIME;
  while (!queue_.isEmpty()) {
    // Tested before the pop, so an entry is never taken off the queue and then dropped for lack of
    // time.
    if (limited && !(Timestamp::Now() - start < timeout)) break;
    LogEntry* entry = queue_.pop();
    if (entry == nullptr) continue;
    processEntry(entry);
    delete entry;
  }
  // Runs after a timeout or an empty queue too; associations that wrote nothing ignore it.
  for (LogAssociation* association : associations_) {
    if (association != nullptr) association->endCycle();
  }
}

void LogEngine::configAssociatedLogWriters(Logger& logger) {
  for (LogAssociation* association : associations_) {
    if (association != nullptr) association->configLogWriter(logger);
  }
}

void LogEngine::cleanupAll() { associations_.clear(); }
