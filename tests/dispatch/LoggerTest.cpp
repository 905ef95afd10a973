/*
 * Checks that a Logger turns its arguments into syslog entries on the process-wide queue, with the
 * expected text, severity, facility and time, and that critical entries leave their time on
 * record. A call on the logger queues the entry, and the test then takes it off the queue,
 * inspects it and deletes it. Both the queue and the critical record are shared by the whole
 * process, which is why the fixture resets them around each test.
 */
#include "dispatch/Logger.h"

#include <gtest/gtest.h>

#include <functional>

#include "data/Slate.h"
#include "dispatch/LogQueue.h"
#include "format/SyslogEntry.h"
#include "support/TestLogEntry.h"
#include "io/CodedStr.h"

namespace {

using testing_support::TestLogEntry;

// Every test starts and ends with an empty process-wide queue and no critical error on record.
class LoggerTest : public ::testing::Test {
protected:
  void SetUp() override {
    LogQueue::FlushQueues(true);
    Logger::ClearCrtiticalErrorReceived();
  }
  void TearDown() override {
    LogQueue::FlushQueues(true);
    Logger::ClearCrtiticalErrorReceived();
  }

  // The one syslog entry queued, taken off the queue (the caller deletes it); null otherwise.
  static SyslogEntry* TakeOnlyMessage() {
    // The pop comes first, so a single queued message leaves the queue empty for the next check.
    // If more were queued, that check fails, the first one is still handed out and TearDown
    // deletes the rest.
    LogEntry* entry = LogQueue::Instance().pop();
    EXPECT_TRUE(LogQueue::Instance().isEmpty());
    if (entry == nullptr) return nullptr;
    EXPECT_EQ(LogEntry::SYSLOG_LOG_ENTRY, entry->getType());
    if (entry->getType() != LogEntry::SYSLOG_LOG_ENTRY) {
      // The caller gets null in this case and could not delete the entry itself.
      delete entry;
      return nullptr;
    }
    return static_cast<SyslogEntry*>(entry);
  }

  // Declared before logger_, whose initializer takes its address. Queued entries refer to it as
  // well, and TearDown flushes them before the fixture's members are destroyed.
  CodedStr facility_{Str("Nav"), 9};
  Logger logger_{&facility_};
};

// One call on the logger with the exact text and severity that the queued entry must carry.
struct CompositionRow {
  const char* name;
  std::function<void(Logger&)> call;
  const char* text;
  Syslog::Severity severity;
};

// The type of the second argument selects the formatting, hence the casts: 4096 as size_t gives
// "1000" in hexadecimal, while the int 4096 gives "4096". The "0x" belongs to the caller's text
// and is not added by the logger. The wide value 0x100000010 keeps only 0x10 and prints as "10". A
// double is rounded to six decimals, and a null second text adds nothing.
const CompositionRow COMPOSITION_ROWS[] = {
    {"text", [](Logger& l) { l.syslog("Reading data", Syslog::INFO); }, "Reading data",
     Syslog::INFO},
    {"Str", [](Logger& l) { l.syslog(Str("from a Str"), Syslog::DEBUG); }, "from a Str",
     Syslog::DEBUG},
    {"empty text", [](Logger& l) { l.syslog("", Syslog::ERROR); }, "", Syslog::ERROR},
    {"hexadecimal",
     [](Logger& l) { l.syslog("inStream at 0x", static_cast<size_t>(4096), Syslog::ERROR); },
     "inStream at 0x1000", Syslog::ERROR},
    {"decimal", [](Logger& l) { l.syslog("inStream at 0x", 4096, Syslog::ERROR); },
     "inStream at 0x4096", Syslog::ERROR},
    {"negative decimal", [](Logger& l) { l.syslog("offset ", -12, Syslog::IMPORTANT); },
     "offset -12", Syslog::IMPORTANT},
    {"hexadecimal digits in upper case",
     [](Logger& l) { l.syslog("code ", static_cast<size_t>(0xABCDEF), Syslog::INFO); },
     "code ABCDEF", Syslog::INFO},
    // Only the low 32 bits count.
    {"hexadecimal of a wide value",
     [](Logger& l) { l.syslog("at ", static_cast<size_t>(0x100000010), Syslog::INFO); },
     "at 10", Syslog::INFO},
    {"double", [](Logger& l) { l.syslog("pi=", 3.14159265, Syslog::FAULT); }, "pi=3.141593",
     Syslog::FAULT},
    {"two texts", [](Logger& l) { l.syslog("Reading data from ", "log.bin", Syslog::CRITICAL); },
     "Reading data from log.bin", Syslog::CRITICAL},
    {"missing second text",
     [](Logger& l) { l.syslog("alone", static_cast<const char*>(nullptr), Syslog::INFO); },
     "alone", Syslog::INFO},
};

TEST_F(LoggerTest, MessagesAreComposedExactlyAndQueued) {
  for (const CompositionRow& row : COMPOSITION_ROWS) {
    SCOPED_TRACE(row.name);
    // The logger stamps the entry itself, so the exact time is unknown; it must lie between these
    // two readings, ends included.
    Timestamp before = Timestamp::Now();
    row.call(logger_);
    Timestamp after = Timestamp::Now();

    SyslogEntry* entry = TakeOnlyMessage();
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(Str(row.text), entry->getMessage());
    EXPECT_EQ(row.severity, entry->getSeverity());
    // Compares addresses: the entry refers to the logger's own facility and not to an equal copy.
    EXPECT_EQ(&facility_, &entry->getLoggerFacility());
    EXPECT_LE(before, entry->getTimestamp());
    EXPECT_GE(after, entry->getTimestamp());
    delete entry;
  }
}

TEST_F(LoggerTest, MessagesStayQueuedInOrderAndNothingIsPrinted) {
  testing::internal::CaptureStdout();
  logger_.syslog("first", Syslog::INFO);
  logger_.syslog("second", Syslog::ERROR);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());

  for (const char* text : {"first", "second"}) {
    LogEntry* entry = LogQueue::Instance().pop();
    ASSERT_NE(nullptr, entry);
    // The cast needs no type check because SetUp emptied the queue and only syslog calls have
    // filled it since.
    EXPECT_EQ(Str(text), static_cast<SyslogEntry*>(entry)->getMessage());
    delete entry;
  }
  EXPECT_TRUE(LogQueue::Instance().isEmpty());
}

TEST_F(LoggerTest, LoggersFromTextShareTheSlateName) {
  Logger fromText("LoggerTestFacility");
  Logger fromStr(Str("LoggerTestFacility"));
  // Identity is what counts here: both constructors must end at the one coded name that the slate
  // holds for this text.
  EXPECT_EQ(&fromText.getFacility(), &fromStr.getFacility());
  EXPECT_EQ(Slate::FindCodedName(Str("LoggerTestFacility")), &fromText.getFacility());
  EXPECT_EQ(Str("LoggerTestFacility"), fromText.getFacility());

  Logger copy(fromText);
  EXPECT_EQ(&fromText.getFacility(), &copy.getFacility());
  copy.syslog("from the copy", Syslog::INFO);
  SyslogEntry* entry = TakeOnlyMessage();
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ(&fromText.getFacility(), &entry->getLoggerFacility());
  delete entry;
}

TEST_F(LoggerTest, ALoggerOfACodedNameUsesThatName) {
  EXPECT_EQ(&facility_, &logger_.getFacility());
}

TEST_F(LoggerTest, LogQueuesAnyEntryAndIgnoresNull) {
  logger_.log(nullptr);
  EXPECT_TRUE(LogQueue::Instance().isEmpty());

  // This fixture's SetUp does not reset the counter, and other tests may have raised it.
  TestLogEntry::Destroyed_ = 0;
  TestLogEntry* entry = new TestLogEntry(LogEntry::DATA_LOG_ENTRY, Timestamp(5, 0));
  logger_.log(entry);
  EXPECT_EQ(entry, LogQueue::Instance().peek());
  EXPECT_EQ(Timestamp::NOT_SET_TIME, Logger::LastCriticalErrorReceived());
  // The queue owns it now.
  LogQueue::FlushQueues(true);
  EXPECT_EQ(1, TestLogEntry::Destroyed_);
}

TEST_F(LoggerTest, OnlyCriticalMessagesAreRecorded) {
  EXPECT_EQ(Timestamp::NOT_SET_TIME, Logger::LastCriticalErrorReceived());
  // FAULT is included on purpose: despite its weight it must not count as critical.
  const Syslog::Severity others[] = {Syslog::NONE,      Syslog::DEBUG,    Syslog::INFO,
                                     Syslog::ERROR,     Syslog::IMPORTANT, Syslog::FAULT};
  for (Syslog::Severity severity : others) {
    SCOPED_TRACE(Syslog::SeverityToString(severity));
    logger_.syslog("not critical", severity);
    EXPECT_EQ(Timestamp::NOT_SET_TIME, Logger::LastCriticalErrorReceived());
  }

  logger_.syslog("critical", Syslog::CRITICAL);
  LogEntry* critical = nullptr;
  // The earlier messages may still be queued ahead of the critical one. Each pass deletes the
  // previous entry and keeps the newest, so the last one popped is the critical entry.
  while (!LogQueue::Instance().isEmpty()) {
    delete critical;
    critical = LogQueue::Instance().pop();
  }
  ASSERT_NE(nullptr, critical);
  EXPECT_EQ(critical->getTimestamp(), Logger::LastCriticalErrorReceived());
  delete critical;

  // A later FAULT leaves the record alone.
  Timestamp recorded = Logger::LastCriticalErrorReceived();
  logger_.syslog("fault", Syslog::FAULT);
  EXPECT_EQ(recorded, Logger::LastCriticalErrorReceived());
}

TEST_F(LoggerTest, ACriticalEntryLoggedDirectlyRecordsItsOwnTime) {
  // A fixed time in the past shows that the record takes the entry's own stamp and not the clock
  // at logging.
  const Timestamp when(1600000000, 125000);
  logger_.log(new SyslogEntry(Str("stamped"), Syslog::CRITICAL, facility_, when));
  EXPECT_EQ(when, Logger::LastCriticalErrorReceived());

  // Stamped one second later, so the record would visibly move if a fault were counted.
  logger_.log(new SyslogEntry(Str("later fault"), Syslog::FAULT, facility_, when + Timespan(1, 0)));
  EXPECT_EQ(when, Logger::LastCriticalErrorReceived());

  Logger::ClearCrtiticalErrorReceived();
  EXPECT_EQ(Timestamp::NOT_SET_TIME, Logger::LastCriticalErrorReceived());
}

}  // namespace
