#include "format/DataEntry.h"

#include <sys/single_threaded.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "data/BlobValue.h"
#include "data/DataAccess.h"
#include "data/DataAccessor.h"
#include "data/DataElement.h"
#include "data/DataValue.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "data/StrValue.h"
#include "io/InStream.h"
#include "io/OutStream.h"
#include "format/EntryPool.h"
#include "format/LogFormat.h"
#include "dispatch/Logger.h"
#include "units/Unit.h"
#include "io/CodedStr.h"
#include "utils/FixedText.h"
#include "utils/TextBuffer.h"

namespace {

// Room for Timestamp::toString, as the text outputs have always used.
constexpr int TIME_TEXT_BUFFER = 79;
// Str::intoString keeps at most 30 characters of a number.
constexpr size_t SECONDS_TEXT_BUFFER = 31;
// Values up to this size are read through the stack; larger ones (long strings, blobs) through
// a buffer of their own.
constexpr size_t STACK_VALUE_BYTES = 256;

// An accessor announced without type and size takes them from a related record: a plain one
// from the first record with a higher code for the same element, a universal's own accessor from
// the first record (from code 0 up) that feeds that universal. Only records with a known type
// and a non-zero size qualify; the copied values stay in the record.
void CompleteType(DataAccess& access) {
  if (access.getBinaryType() != NO_TYPE || access.getTypeSize() != 0) return;
  const unsigned end = Slate::NextDataAccessCode_;
  const unsigned short elementCode = access.getElementCode();
  if (access.getUniversalCode() == DataAccess::NO_CODE) {
    for (unsigned code = access.getCode() + 1u; code < end; ++code) {
      const DataAccess* other = Slate::GetDataAccess(static_cast<unsigned short>(code));
      if (other != nullptr && other->getElementCode() == elementCode &&
          other->getBinaryType() >= 0 && other->getTypeSize() != 0) {
        access.copyUnitsTypeAndSizeFrom(*other);
        return;
      }
    }
  } else if (access.getUniversalCode() == ElementURI::SELF_CODE) {
    for (unsigned code = 0; code < end; ++code) {
      const DataAccess* other = Slate::GetDataAccess(static_cast<unsigned short>(code));
      if (other != nullptr && other->getUniversalCode() == elementCode &&
          other->getBinaryType() >= 0 && other->getTypeSize() != 0) {
        access.copyUnitsTypeAndSizeFrom(*other);
        return;
      }
    }
  }
}

// The data element of the record's element, created when only its identifier is known; null
// (after an ERROR message) when not even the identifier is known.
DataElement* ElementFor(const DataAccess& access, Logger& logger) {
  const unsigned short elementCode = access.getElementCode();
  DataElement* element = Slate::GetElement(elementCode);
  if (element != nullptr) return element;
  const ElementURI* uri = Slate::GetElementURI(elementCode);
  if (uri == nullptr) {
    logger.syslog("Could not find Element with code 0x", static_cast<size_t>(elementCode),
                  Syslog::ERROR);
    return nullptr;
  }
  return Slate::NewDataElement(*uri, nullptr, *access.getUnit(), access.getBinaryType(),
                               DataElement::NO_ACCURACY);
}

// An empty value for the record: a blob for a byte-string record of a blob element, otherwise a
// value of the record's type and unit.
DataValue* NewValue(const DataAccess& access, const DataElement* element) {
  if (access.getBinaryType() == STRVALUE && element != nullptr &&
      element->getUri().getBlobType() != NOT_BLOB) {
    return new BlobValue(element->getUri());
  }
  return access.getUnit()->dataValue(access.getBinaryType());
}

// The value of a record that repeats the element's held value `held`: a copy of it, made like the
// value a record carrying it would get (a blob stays a blob, whose text is its size, not its bytes).
DataValue* RepeatedValue(const DataAccess& access, const DataElement* element,
                         const DataValue& held) {
  if (access.getBinaryType() != STRVALUE || element == nullptr ||
      element->getUri().getBlobType() == NOT_BLOB) {
    return held.copy();
  }
  DataValue* value = NewValue(access, element);
  value->setFrom(held);
  return value;
}

// Reads exactly `count` bytes into `buffer`.
bool ReadBytes(InStream& in, char* buffer, size_t count) {
  if (count == 0) return true;
  if (in.readFromWindow(buffer, count)) return true;
  in.read(buffer, count);
  return in.bytesRead() == count;
}

// Outcome of reading a record's value.
enum class ValueRead { OK, END_OF_DATA, UNDECODABLE };

// Reads the value that follows a timestamp field with the flag set into `value`, a value made by
// NewValue (or null when none could be made).
ValueRead ReadValue(InStream& in, const DataAccess& access, DataValue* value) {
  const bool isString = access.getBinaryType() == STRVALUE;
  size_t size = access.getTypeSize();
  if (isString) {
    unsigned short length = 0;
    in.readShort(length);
    if (in.bytesRead() != sizeof length) return ValueRead::END_OF_DATA;
    size = length;
  }

  char stackBytes[STACK_VALUE_BYTES];
  std::unique_ptr<char[]> heapBytes;
  char* bytes = stackBytes;
  if (size > sizeof stackBytes) {
    heapBytes.reset(new char[size]);
    bytes = heapBytes.get();
  }
  if (!ReadBytes(in, bytes, size)) return ValueRead::END_OF_DATA;

  // A value can only be filled from bytes of its own encoding: a string value from any number
  // of bytes, a number from at least its encoded size.
  if (value == nullptr) return ValueRead::UNDECODABLE;
  if (isString) {
    if (value->getBinaryType() != STRVALUE) return ValueRead::UNDECODABLE;
    static_cast<StrValue*>(value)->fromBinary(bytes, static_cast<unsigned short>(size));
    return ValueRead::OK;
  }
  if (value->getTypeSize() > size) return ValueRead::UNDECODABLE;
  value->fromBinary(bytes);
  return ValueRead::OK;
}

// The arrows between owner and element by DataEntry::arrowKind(): read, written, best written.
const char* const ARROWS[] = {"<--", "-->", "==>"};

// The names part of a record's line ("<owner><arrow><element>=") as last made for an access
// code, kept while the slate's directory stamp and the codes it was made from stay the same.
struct KeptNames {
  unsigned stamp = 0;
  uint64_t key = 0;  // owner code, element code and arrow kind
  static constexpr unsigned char TOO_LONG = 255;
  unsigned char length = 0;  // 0: nothing kept; TOO_LONG: the text does not fit
  char text[119];
};
constexpr unsigned KEPT_NAMES_SLOTS = 512;
thread_local KeptNames KeptNamesOf[KEPT_NAMES_SLOTS];

}  // namespace

DataEntry::DataEntry(DataAccess* dataAccess, DataValue* dataValue, const Timestamp& when,
                     bool best, bool changed)
    : LogEntry(DATA_LOG_ENTRY, when),
      dataAccess_(dataAccess),
      dataValue_(dataValue),
      best_(best),
      changed_(changed) {}

DataEntry::DataEntry(const DataEntry* other)
    : LogEntry(*other),
      dataAccess_(other->dataAccess_),
      dataValue_(other->dataValue_ != nullptr ? other->dataValue_->copy() : nullptr),
      best_(other->best_),
      changed_(true) {}

DataEntry::~DataEntry() { delete dataValue_; }

void* DataEntry::operator new(size_t size) {
  return EntryPool<DataEntry>::Allocate(size, "DataEntry");
}

void DataEntry::operator delete(void* block) { EntryPool<DataEntry>::Release(block); }

DataEntry* DataEntry::Read(Timestamp& timeBase, InStream& in, unsigned short tag, Logger& logger,
                           bool& error) {
  const unsigned short accessCode = LogFormat::AccessCodeOf(tag);
  DataAccess* access = Slate::GetDataAccess(accessCode);
  if (access == nullptr) {
    logger.syslog("No DataAccessor found for code 0x", static_cast<size_t>(accessCode),
                  Syslog::ERROR);
    logger.syslog("inStream at 0x", in.getTotalBytesRead(), Syslog::ERROR);
    error = true;
    return nullptr;
  }
  CompleteType(*access);

  Timestamp when = timeBase;
  bool hasValue = false;
  if (!LogEntry::ReadTimestamp(when, hasValue, in, logger, access->getTimePrecision())) {
    return nullptr;
  }

  DataElement* element = ElementFor(*access, logger);
  DataValue* held = element != nullptr ? element->getDataValue() : nullptr;
  DataValue* value = nullptr;
  if (hasValue) {
    value = NewValue(*access, element);
    switch (ReadValue(in, *access, value)) {
      case ValueRead::OK:
        break;
      case ValueRead::END_OF_DATA:
        logger.syslog("End of Binary File Reached while reading DataEntry DataValue",
                      Syslog::ERROR);
        delete value;
        return nullptr;
      case ValueRead::UNDECODABLE:
        logger.syslog("DataEntry value shorter than its binary type for code 0x",
                      static_cast<size_t>(accessCode), Syslog::ERROR);
        delete value;
        return nullptr;
    }
    if (held != nullptr) held->setFrom(*value);
  } else if (held != nullptr) {
    value = RepeatedValue(*access, element, *held);
  }
  return new DataEntry(access, value, when, LogFormat::IsBest(tag), hasValue);
}

unsigned int DataEntry::write(Timestamp& timeBase, OutStream& out) const {
  // An unwritable stream leaves its count of the last write unchanged: nothing to add up.
  if (dataValue_ == nullptr || dataAccess_ == nullptr || !out.isWritable()) return 0;
  out.writeUShortCompact(LogFormat::DataTag(dataAccess_->getCode(), best_));
  unsigned int written = static_cast<unsigned int>(out.bytesWritten());
  written += writeTimestamp(timeBase, changed_, out, dataAccess_->getTimePrecision());
  if (!changed_) return written;

  // A value copied from an element written through another accessor may have another encoding;
  // the record must carry the accessor's, or it would not decode again.
  const BinaryDataType type = dataAccess_->getBinaryType();
  if (type == NO_TYPE || type == STRVALUE || dataValue_->getBinaryType() == type) {
    return written + dataValue_->toStream(out);
  }
  std::unique_ptr<DataValue> encoded(dataAccess_->getUnit()->dataValue(type));
  if (encoded == nullptr) return written + dataValue_->toStream(out);
  encoded->setFrom(*dataValue_);
  return written + encoded->toStream(out);
}

Str DataEntry::toString(const Unit* unit) const {
  TextBuffer line;
  appendText(line, unit);
  return Str(line.data(), line.size());
}

void DataEntry::appendText(TextBuffer& line, const Unit* unit) const {
  const bool millis = dataAccess_ != nullptr &&
                      dataAccess_->getTimePrecision() == Logger::TIME_PRECISION_MILLIS;
  const int decimals = millis ? 3 : 5;
  if (const size_t length = timestamp_.columnsText(line.room(Timestamp::COLUMNS_TEXT_ROOM),
                                                   decimals)) {
    line.commit(length);
  } else {
    appendTimeColumns(line, decimals);
  }
  line.append(' ');

  if (!appendKeptNames(line)) appendNames(line);
  appendValue(line, unit, false);
}

void DataEntry::appendNames(TextBuffer& line) const {
  const Str* owner = &UNKNOWN;
  const Str* element = &UNKNOWN;
  if (dataAccess_ != nullptr) {
    if (const CodedStr* name = Slate::GetName(dataAccess_->getOwnerCode())) owner = name;
    if (const ElementURI* uri = Slate::GetElementURI(dataAccess_->getElementCode())) element = uri;
  }
  line.append(*owner);
  line.append(ARROWS[arrowKind()], 3);
  line.append(*element);
  line.append('=');
}

unsigned DataEntry::arrowKind() const {
  if (!isDataWrite()) return 0;
  return best_ ? 2 : 1;
}

bool DataEntry::appendKeptNames(TextBuffer& line) const {
  if (!__libc_single_threaded || dataAccess_ == nullptr) return false;
  const uint64_t key = uint64_t(dataAccess_->getOwnerCode()) << 32 |
                       uint64_t(dataAccess_->getElementCode()) << 16 | arrowKind();
  const unsigned stamp = Slate::DirectoryStamp();
  KeptNames& kept = KeptNamesOf[dataAccess_->getCode() % KEPT_NAMES_SLOTS];
  if (kept.stamp != stamp || kept.key != key || kept.length == 0) {
    // Made once through the lookups; a text longer than the room is marked as such.
    TextBuffer names;
    appendNames(names);
    const bool fits = names.size() <= sizeof kept.text;
    if (fits) std::memcpy(kept.text, names.data(), names.size());
    kept.length = fits ? static_cast<unsigned char>(names.size()) : KeptNames::TOO_LONG;
    kept.key = key;
    kept.stamp = stamp;
  }
  if (kept.length == KeptNames::TOO_LONG) return false;
  // Whole blocks of a fixed size, the short names in one.
  constexpr size_t SHORT = 64;
  if (kept.length <= SHORT) {
    std::memcpy(line.room(SHORT), kept.text, SHORT);
  } else {
    std::memcpy(line.room(sizeof kept.text), kept.text, sizeof kept.text);
  }
  line.commit(kept.length);
  return true;
}

void DataEntry::appendTimeColumns(TextBuffer& line, int decimals) const {
  const int timeLength = timestamp_.toString(line.room(TIME_TEXT_BUFFER), TIME_TEXT_BUFFER,
                                             decimals);
  if (timeLength > 0) line.commit(static_cast<size_t>(timeLength));
  if (timeLength < TIME_TEXT_BUFFER) line.append(',');
  const timeval& time = timestamp_.getTimeval();
  line.commit(FixedText::FormatSeconds(time.tv_sec, time.tv_usec, decimals,
                                       line.room(SECONDS_TEXT_BUFFER), SECONDS_TEXT_BUFFER));
}

Str DataEntry::getDataValueString(const Unit* unit, bool hideUnit) const {
  TextBuffer text;
  appendValue(text, unit, hideUnit);
  return Str(text.data(), text.size());
}

void DataEntry::appendValue(TextBuffer& line, const Unit* unit, bool hideUnit) const {
  if (dataValue_ == nullptr) {
    line.append("NULL", 4);
    return;
  }
  const Unit& shown = unit != nullptr ? *unit : dataValue_->getUnit();
  dataValue_->appendText(line, shown);
  if (hideUnit) return;
  line.append(' ');
  line.append(shown.getAbbreviation(), shown.getAbbreviationLength());
}

bool DataEntry::isDataWrite() const {
  return dataAccess_ != nullptr && dataAccess_->getAccessorType() == DataAccessor::DATA_WRITER;
}
