// LogAssociation: one route of a LogEngine, pairing a writer with the rule that decides which
// entries the writer receives (no rule: every entry). The association owns its rule and holds a
// share of its writer through the writer's parent count, so several associations (and wrapping
// writers) may feed the same writer; the last holder deletes it. It also remembers whether its
// writer received anything since the last end of cycle, so that only writers that wrote are told
// that a cycle ended.
//
// LoggerAssociationDeque is the engine's ordered list of associations, owning them; it is walked
// from the lowest to the highest index, which is the order in which they were added.
#pragma once

#include "utils/FlexArray.h"

class LogEntry;
class LogWriter;
class Logger;
class Rule;

class LogAssociation {
public:
  // Takes a share of `writerIn` (may be null) and ownership of `ruleIn` (may be null).
  LogAssociation(LogWriter* writerIn, Rule* ruleIn);
  // Deletes the rule and releases the writer (deleting it when this was its last holder).
  ~LogAssociation();
  LogAssociation(const LogAssociation&) = delete;
  LogAssociation& operator=(const LogAssociation&) = delete;

  // Hands `entry` to the writer when there are an entry and an active writer, and the rule (if
  // any) is active and accepts the entry; true when the writer received it. The writer's result
  // is not examined. The entry stays with the caller.
  bool matchAndProcess(LogEntry* entry);
  // Tells the writer that a cycle ended, only when it received an entry since the last time.
  void endCycle();
  // Forwarded to the writer when there is one.
  void writeFooter();
  void resetInputs();
  void configLogWriter(Logger& logger);

  Rule* getRule() const { return rule_; }
  LogWriter* getWriter() const { return writer_; }
  // Takes a share of `writer` (may be null) and releases the previous one.
  void setWriter(LogWriter* writer);
  // Whether the writer received an entry since the last end of cycle.
  bool wroteInCycle() const { return wroteInCycle_; }

private:
  LogWriter* writer_;  // shared through its parent count
  Rule* rule_;         // owned; null accepts every entry
  bool wroteInCycle_;
};

// The associations of one engine, owned; 32 slots to begin with, at most 16384.
class LoggerAssociationDeque : public FlexArray<LogAssociation*> {
public:
  LoggerAssociationDeque() : FlexArray<LogAssociation*>(true, 32, 16384) {}
};
