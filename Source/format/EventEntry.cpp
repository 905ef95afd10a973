/*
 * Turns control-loop and component events into binary records and text lines, and back into
 * entries. Read splits the tag that its caller has already consumed, takes a start of cycle on a
 * path of its own, and for other events decodes element code, time and payload in the order in
 * which writeBody puts them out. The two directions share the time base passed in by reference: a
 * start of cycle moves it, and later events are coded against it, so records must be handled in
 * log order. The constructors fill fields that do not apply with neutral values, which toString
 * and write then pass over by event type.
 */
#include "format/EventEntry.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "data/DataElement.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "io/InStream.h"
#include "io/OutStream.h"
#include "format/EntryPool.h"
#include "format/LogFormat.h"
#include "io/CodedStr.h"
#include "utils/FixedText.h"

namespace {

// Cycle times more than this far ahead of the clock (about a month) are taken for damage.
constexpr double MAX_CYCLE_TIME_AHEAD = 2628000.0;
// Other events carry a millisecond time field, so three decimals show what they hold; the cycle
// time is stored in microseconds and gets two more.
constexpr int CYCLE_DECIMALS = 5;
constexpr int EVENT_DECIMALS = 3;
// Room for Timestamp::toString, as the text outputs have always used.
constexpr int TIME_TEXT_BUFFER = 79;
// Str::intoString keeps at most 30 characters of a number.
constexpr size_t NUMBER_TEXT_BUFFER = 31;
constexpr unsigned BITS_PER_BYTE = 8;
// The action of events that are not component actions: no action at all.
constexpr EventEntry::ComponentAction NO_COMPONENT_ACTION =
    static_cast<EventEntry::ComponentAction>(-1);

// A borrowed view of some text, which must outlive the Join call. Temporaries written inside the
// call's braces do, since they last until the full expression ends. The constructors are implicit
// so that one list can mix literals and Str values.
struct Piece {
  Piece(const char* text) : bytes(text), length(strlen(text)) {}
  Piece(const Str& text) : bytes(text.cStr()), length(text.length()) {}
  // Takes the length as given, so a count of 0 makes a piece that adds nothing; toString drops its
  // comma this way.
  Piece(const char* text, size_t count) : bytes(text), length(count) {}
  const char* bytes;
  size_t length;
};

// The pieces one after the other, in one allocation.
Str Join(std::initializer_list<Piece> pieces) {
  // The lengths are summed first so that the text is allocated once: "Running Loop=" and "12" give
  // 13 + 2 = 15 characters.
  size_t total = 0;
  for (const Piece& piece : pieces) total += piece.length;
  Str text(nullptr, total);
  char* at = text.data();
  for (const Piece& piece : pieces) {
    // memcpy must not be given a null pointer even for zero bytes, so empty pieces are skipped
    // whatever they point to.
    if (piece.length != 0) memcpy(at, piece.bytes, piece.length);
    at += piece.length;
  }
  return text;
}

// "%.*f" of the value, as Str::intoString makes it, into `buffer`; returns the text length.
size_t FormatFixed(double value, int decimals, char (&buffer)[NUMBER_TEXT_BUFFER]) {
  // The parameter is a reference to an array, so sizeof gives its full 31 bytes; with a plain
  // pointer it would give the size of the pointer.
  return FixedText::Format(value, static_cast<unsigned>(decimals), buffer, sizeof buffer);
}

// False means that no byte arrived, and the caller must then not use the value.
bool ReadByte(InStream& in, unsigned char& value) { return in.readChar(value).bytesRead() == 1; }

}  // namespace

// ---- construction ----

EventEntry::EventEntry(const Timestamp& when, unsigned short actorCode,
                       FailureMode::FailType failureMode, int failCount)
    : LogEntry(EVENT_LOG_ENTRY, when),
      actorCode_(actorCode),
      dataElementCode_(NO_CODE),
      eventType_(COMPONENT_ACTION),
      componentAction_(COMPONENT_FAIL),
      dataStateChange_(NO_DATA_STATE_CHANGE),
      loaded_(false),
      runLoop_(0),
      failureMode_(failureMode),
      failCount_(failCount),
      accuracy_(0.0) {}

// Differs from the load constructor only in the type of the third argument. An int, or a smaller
// integer that promotes to int, builds a mission run; a load needs a real bool.
EventEntry::EventEntry(const Timestamp& when, unsigned short actorCode, int runLoop)
    : LogEntry(EVENT_LOG_ENTRY, when),
      actorCode_(actorCode),
      dataElementCode_(NO_CODE),
      eventType_(COMPONENT_ACTION),
      componentAction_(COMPONENT_MISSION_RUN),
      dataStateChange_(NO_DATA_STATE_CHANGE),
      loaded_(false),
      runLoop_(runLoop),
      failureMode_(FailureMode::NONE),
      failCount_(0),
      accuracy_(0.0) {}

EventEntry::EventEntry(const Timestamp& when, unsigned short actorCode, bool loaded)
    : LogEntry(EVENT_LOG_ENTRY, when),
      actorCode_(actorCode),
      dataElementCode_(NO_CODE),
      eventType_(COMPONENT_ACTION),
      componentAction_(COMPONENT_LOAD),
      dataStateChange_(NO_DATA_STATE_CHANGE),
      loaded_(loaded),
      runLoop_(0),
      failureMode_(FailureMode::NONE),
      failCount_(0),
      accuracy_(0.0) {}

// The enum type of the fourth argument separates this constructor from the next one, so a raw
// number has to be cast to the intended enum first.
EventEntry::EventEntry(const Timestamp& when, unsigned short actorCode,
                       unsigned short dataElementCode, DataStateChange dataStateChange,
                       double accuracy)
    : LogEntry(EVENT_LOG_ENTRY, when),
      actorCode_(actorCode),
      dataElementCode_(dataElementCode),
      eventType_(SET_DATA_STATE),
      componentAction_(NO_COMPONENT_ACTION),
      dataStateChange_(dataStateChange),
      loaded_(false),
      runLoop_(0),
      failureMode_(FailureMode::NONE),
      failCount_(0),
      accuracy_(accuracy) {}

EventEntry::EventEntry(const Timestamp& when, unsigned short actorCode,
                       unsigned short dataElementCode, EventType eventType, double accuracy)
    : LogEntry(EVENT_LOG_ENTRY, when),
      actorCode_(actorCode),
      dataElementCode_(dataElementCode),
      eventType_(eventType),
      componentAction_(NO_COMPONENT_ACTION),
      dataStateChange_(NO_DATA_STATE_CHANGE),
      loaded_(false),
      runLoop_(0),
      failureMode_(FailureMode::NONE),
      failCount_(0),
      accuracy_(accuracy) {}

EventEntry::EventEntry(EventType eventType, const DataElement* element,
                       DataStateChange dataStateChange)
    : EventEntry(Timestamp::NOT_SET_TIME, NO_CODE, element ? element->getUri().getCode() : NO_CODE,
                 eventType, element ? static_cast<double>(element->getAccuracy()) : 0.0) {
  // Set in the body because a delegating constructor can't initialise members itself, and the
  // constructor it delegates to has just stored NO_DATA_STATE_CHANGE.
  dataStateChange_ = dataStateChange;
}

EventEntry::~EventEntry() = default;

// The pool ends the process on any size but sizeof(EventEntry), so a subclass that adds fields
// must declare its own pair of operators.
void* EventEntry::operator new(size_t size) {
  return EntryPool<EventEntry>::Allocate(size, "EventEntry");
}

// The destructor is virtual, so deleting an entry through a LogEntry pointer also returns its
// block to this pool.
void EventEntry::operator delete(void* block) { EntryPool<EventEntry>::Release(block); }

// ---- names ----

const char* EventEntry::EventTypeToString(EventType type) {
  switch (type) {
    case START_CYCLE: return "started cycle";
    case SET_DATA_ACCURACY: return "set accuracy";
    case SET_DATA_STATE: return "set state";
    case COMPONENT_ACTION: return "component";
  }
  return "(undefined)";
}

const char* EventEntry::StateChangeToString(DataStateChange change) {
  // The value may be any byte from a log. Only single flags match: 6, which is 2 | 4, falls
  // through to the text after the switch.
  switch (change) {
    case NO_DATA_STATE_CHANGE: return "";
    case DATA_STATE_CHANGE_UNAVAILABLE: return " unavilable";
    case DATA_STATE_CHANGE_AVAILABLE: return " available";
    case DATA_STATE_CHANGE_ORPHANED: return " orphaned";
    case DATA_STATE_CHANGE_UNORPHANED: return " unorphaned";
    case DATA_STATE_CHANGE_SET_BEST: return " best";
    case DATA_STATE_CHANGE_INVALID: return " invalid";
    case DATA_STATE_CHANGE_VALID: return " valid";
  }
  return "(undefined)";
}

// ---- decoding ----

EventEntry* EventEntry::Read(Timestamp& timeBase, Timespan& timeAdjust, InStream& in,
                             unsigned short tag, Logger& logger, bool& error) {
  EventType eventType = static_cast<EventType>(LogFormat::EventTypeOf(tag));
  unsigned short actorCode = LogFormat::ActorCodeOf(tag);
  // Must come before the common fields: a start of cycle has neither element code nor relative
  // time field, and reading them would eat into its seven time bytes.
  if (eventType == START_CYCLE) return ReadStartOfCycle(timeBase, timeAdjust, in, logger, error);

  unsigned short elementCode = NO_CODE;
  if (eventType != COMPONENT_ACTION) {
    in.readUShortCompact(elementCode);
    // A time field must follow the code, so reaching the end here means a cut record even if the
    // code itself was complete.
    if (in.atEnd()) {
      logger.syslog("Encountered eof while reading Data Element code", Syslog::ERROR);
      return nullptr;
    }
  }
  // Decoded into a copy, because an event's time is relative to the cycle and must not shift the
  // base for the events after it.
  Timestamp time = timeBase;
  bool flag = false;  // always written as 1; carries nothing
  if (!LogEntry::ReadTimestamp(time, flag, in, logger, Logger::TIME_PRECISION_MILLIS)) {
    return nullptr;
  }

  switch (eventType) {
    case SET_DATA_ACCURACY: {
      float accuracy = 0.0f;
      if (in.readFloat2(accuracy).bytesRead() != 2) {
        logger.syslog("Encountered eof while reading Data Element accuracy", Syslog::ERROR);
        return nullptr;
      }
      return new EventEntry(time, actorCode, elementCode, SET_DATA_ACCURACY,
                            static_cast<double>(accuracy));
    }
    case SET_DATA_STATE: {
      // Unsigned, so that byte 0x80 gives 128, DATA_STATE_CHANGE_VALID; as a signed value it would
      // be -128 and match no enumerator.
      unsigned char change = 0;
      if (!ReadByte(in, change)) {
        logger.syslog("Encountered eof while reading Data Element state change", Syslog::ERROR);
        return nullptr;
      }
      // The cast selects the state change constructor. The record holds no accuracy, hence the 0.
      return new EventEntry(time, actorCode, elementCode, static_cast<DataStateChange>(change),
                            0.0);
    }
    default: return ReadComponentAction(time, actorCode, in, logger);
  }
}

EventEntry* EventEntry::ReadStartOfCycle(Timestamp& timeBase, const Timespan& timeAdjust,
                                         InStream& in, Logger& logger, bool& error) {
  unsigned char bytes[LogFormat::CYCLE_TIME_BYTES];
  if (in.read(reinterpret_cast<char*>(bytes), sizeof bytes).bytesRead() != sizeof bytes) {
    logger.syslog("Encountered eof while reading start of cycle timestamp", Syslog::ERROR);
    return nullptr;
  }
  // The low byte comes first. One second is 1 << 20, stored as 00 00 10 00 00 00 00. Each byte is
  // widened before the shift, since shifts of up to 48 bits don't fit an int. The eighth byte
  // stays zero, so the result is never negative.
  int64_t packed = 0;
  for (size_t i = 0; i < sizeof bytes; ++i) {
    packed |= static_cast<int64_t>(bytes[i]) << (BITS_PER_BYTE * i);
  }
  Timestamp time = Timestamp::FromMicros(packed);
  // Applied before the range check, so that the check judges the time that will become the base.
  if (timeAdjust != Timespan::INVALID_TIMESPAN) time += timeAdjust;

  if (time < Timestamp::EPOCH_START_TIME ||
      Timestamp::IsAheadOfNow(time.asFloat(), MAX_CYCLE_TIME_AHEAD)) {
    Str message =
        Join({"EventEntry timebase value of ", Str(time.asFloat(), 2), " is out of bounds."});
    logger.syslog(message, Syslog::ERROR);
    logger.syslog("inStream at 0x", in.getTotalBytesRead(), Syslog::ERROR);
    // Tells the caller that the data is damaged; the short read above returns null without setting
    // it.
    error = true;
    return nullptr;
  }
  // Reached only by times that passed the check, since a bad base would displace the events
  // decoded after it.
  timeBase = time;
  return new EventEntry(time, NO_CODE, NO_CODE, START_CYCLE, 0.0);
}

EventEntry* EventEntry::ReadComponentAction(const Timestamp& time, unsigned short actorCode,
                                            InStream& in, Logger& logger) {
  unsigned char action = 0;
  if (!ReadByte(in, action)) {
    logger.syslog("Encountered eof while reading Component Action", Syslog::ERROR);
    return nullptr;
  }
  switch (action) {
    case COMPONENT_MISSION_RUN: {
      int runLoop = 0;
      if (in.readInt24(runLoop).bytesRead() != 3) {
        logger.syslog("Encountered eof while reading Run Loop", Syslog::ERROR);
        return nullptr;
      }
      return new EventEntry(time, actorCode, runLoop);
    }
    case COMPONENT_FAIL: {
      // Signed, so byte 0xFF becomes -1, a value that FailureMode::ToString turns into the empty
      // text.
      signed char mode = 0;
      if (in.readChar(mode).bytesRead() != 1) {
        logger.syslog("Encountered eof while reading Failure Mode", Syslog::ERROR);
        return nullptr;
      }
      int failCount = 0;
      if (in.readInt24(failCount).bytesRead() != 3) {
        logger.syslog("Encountered eof while reading Fail Count", Syslog::ERROR);
        return nullptr;
      }
      return new EventEntry(time, actorCode, static_cast<FailureMode::FailType>(mode), failCount);
    }
    case COMPONENT_LOAD: {
      unsigned char loaded = 0;
      if (!ReadByte(in, loaded)) {
        logger.syslog("Encountered eof while reading Loaded state", Syslog::ERROR);
        return nullptr;
      }
      // The comparison yields the bool that selects the load constructor. Passing the byte itself
      // would promote it to int and build a mission run entry.
      return new EventEntry(time, actorCode, loaded != 0);
    }
    default: return nullptr;  // unknown action: skipped silently
  }
}

// ---- encoding ----

unsigned int EventEntry::write(Timestamp& timeBase, OutStream& out) const {
  // Done before the stream is checked, so the base moves on even when nothing can be written.
  if (eventType_ == START_CYCLE) timeBase = timestamp_;
  // An unwritable stream leaves its count of the last write unchanged: nothing to add up.
  if (!out.isWritable()) return 0;
  unsigned short tag = LogFormat::EventTag(static_cast<unsigned short>(eventType_), actorCode_);
  // A start of cycle normally has NO_CODE as its actor, whose bits would otherwise end up in the
  // tag.
  if (eventType_ == START_CYCLE) tag = LogFormat::START_OF_CYCLE_TAG;
  unsigned int written = static_cast<unsigned int>(out.writeUShortCompact(tag).bytesWritten());
  return written + writeBody(timeBase, out);
}

unsigned int EventEntry::writeBody(const Timestamp& timeBase, OutStream& out) const {
  if (eventType_ == START_CYCLE) {
    // The top byte of the 64-bit value is dropped; ReadStartOfCycle puts zero in its place.
    int64_t packed = timestamp_.asCompactMicros();
    char bytes[LogFormat::CYCLE_TIME_BYTES];
    for (size_t i = 0; i < sizeof bytes; ++i) {
      bytes[i] = static_cast<char>((packed >> (BITS_PER_BYTE * i)) & 0xFF);
    }
    return static_cast<unsigned int>(out.write(bytes, sizeof bytes).bytesWritten());
  }
  size_t written = 0;
  if (eventType_ != COMPONENT_ACTION) {
    written += out.writeUShortCompact(dataElementCode_).bytesWritten();
  }
  // The flag is a constant that Read decodes and ignores, but it is part of the time field.
  written += writeTimestamp(timeBase, true, out, Logger::TIME_PRECISION_MILLIS);
  switch (eventType_) {
    case SET_DATA_ACCURACY:
      // Two bytes keep about two to three significant digits: 0.1 is 0x3DCCCCCD as a float, and
      // its upper half 0x3DCC reads back as 0.099609375.
      written += out.writeFloat2(static_cast<float>(accuracy_)).bytesWritten();
      break;
    case SET_DATA_STATE:
      // The cast keeps the bit pattern: 128 goes out as 0x80, which Read takes back as an unsigned
      // byte.
      written += out.writeChar(static_cast<signed char>(dataStateChange_)).bytesWritten();
      break;
    case COMPONENT_ACTION:
      written += out.writeChar(static_cast<signed char>(componentAction_)).bytesWritten();
      // The payload must match what ReadComponentAction expects for the same action, as records
      // carry no length by which a reader could skip a mismatch.
      if (componentAction_ == COMPONENT_LOAD) {
        written += out.writeChar(loaded_ ? 1 : 0).bytesWritten();
      } else if (componentAction_ == COMPONENT_MISSION_RUN) {
        written += out.writeInt24(runLoop_).bytesWritten();
      } else if (componentAction_ == COMPONENT_FAIL) {
        written += out.writeChar(static_cast<signed char>(failureMode_)).bytesWritten();
        written += out.writeInt24(failCount_).bytesWritten();
      }
      break;
    default: break;
  }
  return static_cast<unsigned int>(written);
}

// ---- text ----

Str EventEntry::makeDataValueString() const {
  if (eventType_ == SET_DATA_ACCURACY) return Str(accuracy_, 6);
  if (eventType_ == SET_DATA_STATE) return Str(StateChangeToString(dataStateChange_));
  return Str();
}

Str EventEntry::makeComponentActionString() const {
  switch (componentAction_) {
    case COMPONENT_MISSION_RUN:
      // The two reserved values are tested before the number is printed, so 0 reads "Stopped" and
      // 3 reads "Running Loop=3".
      if (runLoop_ == RUN_LOOP_PREEMPTED) return Str("Preempted");
      if (runLoop_ == RUN_LOOP_STOPPED) return Str("Stopped");
      return Join({"Running Loop=", Str(runLoop_)});
    case COMPONENT_FAIL:
      return Join({FailureMode::ToString(failureMode_), ", FailCount= ", Str(failCount_)});
    case COMPONENT_LOAD: return Str(loaded_ ? "Loaded" : "Unloaded");
  }
  return Str("Unknown Component Action");
}

Str EventEntry::toString(const Unit*) const {
  int decimals = eventType_ == START_CYCLE ? CYCLE_DECIMALS : EVENT_DECIMALS;
  char timeText[TIME_TEXT_BUFFER];
  int timeLength = timestamp_.toString(timeText, TIME_TEXT_BUFFER, decimals);
  // The comma is left out when the time text has reached the buffer size.
  Piece comma(",", timeLength < TIME_TEXT_BUFFER ? 1 : 0);
  char seconds[NUMBER_TEXT_BUFFER];
  size_t secondsLength = FormatFixed(timestamp_.asDouble(), decimals, seconds);
  Piece time(timeText, static_cast<size_t>(timeLength));
  Piece secondsPiece(seconds, secondsLength);

  // Besides cycle starts this covers entries built from a DataElement, which have no actor; their
  // element and value are not shown.
  if (actorCode_ == NO_CODE) {
    return Join({time, comma, secondsPiece, " ", EventTypeToString(eventType_)});
  }
  const CodedStr* actorName = Slate::GetName(actorCode_);
  // The cast to the base type lets the reference bind to the stored name, with no need to build a
  // new text.
  const Str& actor = actorName ? static_cast<const Str&>(*actorName) : LogEntry::UNKNOWN;
  if (eventType_ == COMPONENT_ACTION) {
    return Join({time, comma, secondsPiece, " [", actor, "] ", makeComponentActionString()});
  }
  const ElementURI* elementName = Slate::GetElementURI(dataElementCode_);
  const Str& element = elementName ? static_cast<const Str&>(*elementName) : LogEntry::UNKNOWN;
  // State change texts bring their own leading blank, so two blanks follow the colon, as in
  // "[A](set state of B):  available".
  return Join({time, comma, secondsPiece, " [", actor, "](", EventTypeToString(eventType_), " of ",
               element, "): ", makeDataValueString()});
}
