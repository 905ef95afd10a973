// The messages the code under test queued on the process-wide log queue (LogQueue::Instance()),
// taken off it, for tests that check what was reported and at which severity. Each call empties
// the queue and deletes every entry it held, syslog or not.
#pragma once

#include <string>
#include <vector>

#include "dispatch/Syslog.h"

namespace testing_support {

struct Message {
  std::string text;
  Syslog::Severity severity;
};

// The syslog messages in order; with `facility`, only those of the facility of that name.
std::vector<Message> DrainSyslogMessages(const char* facility = nullptr);
// The texts of the syslog messages in order.
std::vector<std::string> DrainMessages();
// Whether one of `messages` begins with `prefix`.
bool HasMessageStartingWith(const std::vector<std::string>& messages, const std::string& prefix);

}  // namespace testing_support
