/*
 * Counts syslog entries by kind between startInput() and finishInput() and drops those over the
 * limit; entries of other types go straight to the held writer. finishInput() ends the limiting
 * but keeps the totals, so leftOutSeverity() can still be read after it. The next startInput()
 * resets them.
 */
#include "driver/RepeatLimitLogWriter.h"

#include <cctype>

#include "format/LogEntry.h"
#include "format/SyslogEntry.h"

RepeatLimitLogWriter::RepeatLimitLogWriter(LogWriter* printer)
    : printer_(printer), limiting_(false), leftOut_(0), leftOutSeverity_(Syslog::NONE) {
  if (printer_ != nullptr) printer_->addParent();
}

RepeatLimitLogWriter::~RepeatLimitLogWriter() { LogWriter::Release(printer_); }

unsigned RepeatLimitLogWriter::write(const LogEntry* entry, const Unit* unit) {
  if (printer_ == nullptr || entry == nullptr) return 0;
  if (limiting_ && entry->getType() == LogEntry::SYSLOG_LOG_ENTRY) {
    const SyslogEntry& message = static_cast<const SyslogEntry&>(*entry);
    const Str& text = message.getMessage();
    // A kind not met before starts at 0. The reference lets the increment below update the map
    // without a second lookup.
    unsigned& shown = shown_[KindOf(text.cStr(), text.length())];
    if (shown >= SHOWN_PER_KIND) {
      ++leftOut_;
      if (message.getSeverity() > leftOutSeverity_) leftOutSeverity_ = message.getSeverity();
      return 0;
    }
    ++shown;
  }
  return printer_->write(entry, unit);
}

unsigned RepeatLimitLogWriter::writeHeader() {
  return printer_ != nullptr ? printer_->writeHeader() : 0;
}

unsigned RepeatLimitLogWriter::writeFooter() {
  return printer_ != nullptr ? printer_->writeFooter() : 0;
}

void RepeatLimitLogWriter::startInput() {
  shown_.clear();
  leftOut_ = 0;
  leftOutSeverity_ = Syslog::NONE;
  limiting_ = true;
}

unsigned RepeatLimitLogWriter::finishInput() {
  limiting_ = false;
  return leftOut_;
}

std::string RepeatLimitLogWriter::KindOf(const char* text, size_t length) {
  std::string kind;
  kind.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isdigit(c)) continue;
    kind += static_cast<char>(c);
    // Looks back in the text, not in the kind, because the "0" has already been dropped. "inStream
    // at 0x1F2" keeps the "x", skips "1F2" and becomes "inStream at x".
    if (c == 'x' && i > 0 && text[i - 1] == '0') {
      while (i + 1 < length && std::isxdigit(static_cast<unsigned char>(text[i + 1]))) ++i;
    }
  }
  return kind;
}
