/*
 * Ties one writer to one rule and passes entries on when both allow it. The constructor and
 * setWriter add a parent to the writer, and each is balanced by one LogWriter::Release.
 */
#include "dispatch/LogAssociation.h"

#include "dispatch/LogWriter.h"
#include "dispatch/Rule.h"

LogAssociation::LogAssociation(LogWriter* writerIn, Rule* ruleIn)
    : writer_(writerIn), rule_(ruleIn), wroteInCycle_(false) {
  if (writer_ != nullptr) writer_->addParent();
}

LogAssociation::~LogAssociation() {
  delete rule_;
  LogWriter::Release(writer_);
}

bool LogAssociation::matchAndProcess(LogEntry* entry) {
  if (entry == nullptr || writer_ == nullptr) return false;
  if (!writer_->isActive()) return false;
  // An inactive rule blocks the entry, unlike a missing rule, which lets it through.
  if (rule_ != nullptr && (!rule_->isActive() || !rule_->check(entry))) return false;
  writer_->write(entry, nullptr);
  wroteInCycle_ = true;
  return true;
}

void LogAssociation::endCycle() {
  // The flag set by matchAndProcess is cleared here, so a second call without a new entry does
  // nothing.
  if (!wroteInCycle_) return;
  wroteInCycle_ = false;
  if (writer_ != nullptr) writer_->endCycle();
}

void LogAssociation::writeFooter() {
  if (writer_ != nullptr) writer_->writeFooter();
}

void LogAssociation::resetInputs() {
  if (writer_ != nullptr) writer_->resetInputs();
}

void LogAssociation::configLogWriter(Logger& logger) {
  if (writer_ != nullptr) writer_->config(logger);
}

void LogAssociation::setWriter(LogWriter* writer) {
  // Share the new writer before letting go of the old one, which may be the same.
  if (writer != nullptr) writer->addParent();
  LogWriter::Release(writer_);
  writer_ = writer;
}
