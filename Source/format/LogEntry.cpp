/*
 * Frames the part that records of different kinds share. Read takes the compact tag off the stream
 * and hands the stream, the tag and the reader's clock state to the decoder its two low bits
 * select. ReadTimestamp and writeTimestamp are the two directions of one coding, a difference from
 * a time base with a flag in the lowest bit, and must change together.
 */
#include "format/LogEntry.h"

#include <cstdint>

#include "io/InStream.h"
#include "io/OutStream.h"
#include "format/DataEntry.h"
#include "format/DirectoryEntry.h"
#include "format/EventEntry.h"
#include "format/LogFormat.h"
#include "format/SyslogEntry.h"
#include "utils/TextBuffer.h"

const Str LogEntry::UNKNOWN("Unknown");

LogEntry::LogEntry(Type type, const Timestamp& when)
    : type_(type), timestamp_(when == Timestamp::NOT_SET_TIME ? Timestamp::Now() : when) {}

LogEntry::~LogEntry() = default;

LogEntry* LogEntry::Read(Timestamp& timeBase, Timespan& timeAdjust, InStream& in, Logger& logger,
                         bool& error) {
  unsigned short tag = 0;
  in.readUShortCompact(tag);
  if (in.atEnd()) return nullptr;  // the end of the log (or a tag cut short by it)
  switch (LogFormat::KindOf(tag)) {
    case LogFormat::EVENT_KIND:
      return EventEntry::Read(timeBase, timeAdjust, in, tag, logger, error);
    case LogFormat::DIRECTORY_KIND:
      return DirectoryEntry::Read(timeBase, in, tag, logger, error);
    case LogFormat::DATA_KIND:
      return DataEntry::Read(timeBase, in, tag, logger, error);
    // Two kind bits leave just the value 3 for this branch; tag 21, for instance, has low bits 1
    // and goes to the directory decoder.
    default:
      return SyslogEntry::Read(timeBase, timeAdjust, in, tag, logger, error);
  }
}

bool LogEntry::ReadTimestamp(Timestamp& time, bool& flag, InStream& in, Logger& logger,
                             Logger::TimePrecisionType precision) {
  long long field = 0;
  in.readLongLongCompact(field);
  if (in.atEnd()) {
    logger.syslog("End of Binary File Reached while reading LogEntry Timestamp", Syslog::ERROR);
    flag = false;
    return false;
  }
  // The version is static state of DirectoryEntry, not a property of the stream passed in, so it
  // must already fit the log when a timestamp is decoded.
  if (DirectoryEntry::CurrentLogVersion_ <= LogFormat::LAST_VERSION_WITHOUT_FLAG) {
    flag = true;
    time.addFromMicros(field);
    return true;
  }
  // The flag has to be taken before the shift drops it: a field of -3 gives flag true and a
  // difference of -2.
  flag = (field & LogFormat::TIMESTAMP_FLAG_MASK) != 0;
  field >>= LogFormat::TIMESTAMP_FLAG_SHIFT;  // arithmetic: the sign is kept
  if (precision == Logger::TIME_PRECISION_MILLIS) {
    time.addFromMillis(field);
  } else {
    time.addFromMicros(field);
  }
  return true;
}

unsigned int LogEntry::writeTimestamp(const Timestamp& timeBase, bool flag, OutStream& out,
                                      Logger::TimePrecisionType precision) const {
  // Without this test the return below would report the byte count of an earlier write.
  if (!out.isWritable()) return 0;
  Timespan delta = timestamp_ - timeBase;
  int64_t packed = precision == Logger::TIME_PRECISION_MILLIS ? delta.asCompactMillis()
                                                              : delta.asCompactMicros();
  // Shifted as unsigned so that a difference beyond the field's range wraps instead of overflowing.
  uint64_t field = (static_cast<uint64_t>(packed) << LogFormat::TIMESTAMP_FLAG_SHIFT) |
                   (flag ? LogFormat::TIMESTAMP_FLAG_MASK : 0);
  out.writeLongLongCompact(static_cast<long long>(field));
  return static_cast<unsigned int>(out.bytesWritten());
}

void LogEntry::appendText(TextBuffer& line, const Unit* unit) const {
  line.append(toString(unit));
}

const char* LogEntry::TypeToString(Type type) {
  switch (type) {
    case NOT_LOG_ENTRY:
      return "NOT_LOG_ENTRY";
    case EVENT_LOG_ENTRY:
      return "EVENT";
    case DIRECTORY_LOG_ENTRY:
      return "DIRECTORY";
    case DATA_LOG_ENTRY:
      return "DATA";
    case SYSLOG_LOG_ENTRY:
      return "SYSLOG";
  }
  // Reached by a value outside the enumerators, such as one cast from an integer.
  return "(undefined)";
}
