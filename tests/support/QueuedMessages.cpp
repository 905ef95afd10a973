/*
 * DrainSyslogMessages pops until the queue gives null and copies the text and severity it needs
 * before deleting each entry. DrainMessages reduces that result to its texts, on which
 * HasMessageStartingWith can then search.
 */
#include "support/QueuedMessages.h"

#include <utility>

#include "format/LogEntry.h"
#include "dispatch/LogQueue.h"
#include "format/SyslogEntry.h"
#include "io/CodedStr.h"

namespace testing_support {

std::vector<Message> DrainSyslogMessages(const char* facility) {
  std::vector<Message> messages;
  while (LogEntry* entry = LogQueue::Instance().pop()) {
    if (entry->getType() == LogEntry::SYSLOG_LOG_ENTRY) {
      const SyslogEntry* syslog = static_cast<const SyslogEntry*>(entry);
      if (facility == nullptr || syslog->getLoggerFacility().compare(facility) == 0) {
        const Str& text = syslog->getMessage();
        // Passing the length keeps zero bytes inside the text.
        messages.push_back(Message{std::string(text.cStr(), text.length()), syslog->getSeverity()});
      }
    }
    delete entry;
  }
  return messages;
}

std::vector<std::string> DrainMessages() {
  std::vector<std::string> texts;
  for (Message& message : DrainSyslogMessages()) texts.push_back(std::move(message.text));
  return texts;
}

bool HasMessageStartingWith(const std::vector<std::string>& messages, const std::string& prefix) {
  for (const std::string& message : messages) {
    // A message shorter than the prefix compares unequal; an empty prefix matches the first
    // message.
    if (message.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

}  // namespace testing_support
