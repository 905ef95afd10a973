// DirectoryLog: builds the directory records of a binary log (names, element identifiers, access
// records) as the vehicle writes them, and decodes them into the slate as a log reader does, so
// that tests of writers and rules work against a slate filled from a log.
//
//   DirectoryLog log;
//   log.name("Nav", 3).element(0x12, "Nav", "depth")
//      .access(7, 3, 0x12, ElementURI::NO_CODE, &Units::METER, DOUBLE8, 8);
//   log.decodeIntoSlate();   // Slate::GetDataAccess(7) now exists
#pragma once

#include <string>
#include <vector>

#include "data/DataAccess.h"
#include "data/ElementURI.h"
#include "io/InStream.h"
#include "format/DirectoryEntry.h"
#include "format/LogEntry.h"
#include "dispatch/Logger.h"
#include "support/MemoryStreams.h"
#include "units/BinaryDataType.h"
#include "io/CodedStr.h"
#include "utils/Timespan.h"
#include "utils/Timestamp.h"

namespace testing_support {

class DirectoryLog {
public:
  // A version record (0: the version in effect).
  DirectoryLog& version(unsigned short number = 0) {
    return add(DirectoryEntry(number));
  }
  DirectoryLog& name(const char* text, unsigned short code) {
    CodedStr coded(Str(text), code);
    return add(DirectoryEntry(&coded));
  }
  // An element identifier, as the vehicle announces it: a base element, or a universal for an
  // empty owner (the text form keeps no unit or encoding).
  DirectoryLog& element(unsigned short code, const char* owner, const char* name) {
    const bool universal = owner == nullptr || *owner == 0;
    ElementURI uri(code, owner, name,
                   universal ? ElementURI::UNIVERSAL_ELEMENT : ElementURI::BASE_ELEMENT);
    return add(DirectoryEntry(&uri));
  }
  // An array element of `owner`, with its element type and dimensions.
  DirectoryLog& blobElement(unsigned short code, const char* owner, const char* name,
                            BlobType blobType, unsigned short dimension1,
                            unsigned short dimension2 = 0, unsigned short dimension3 = 0) {
    ElementURI uri(code, owner, name, ElementURI::DATA_ELEMENT, ElementURI::UNSPECIFIED_UNIT,
                   MULTIVALUE, blobType, dimension1, dimension2, dimension3);
    return add(DirectoryEntry(&uri));
  }
  // A configuration element of `owner`.
  DirectoryLog& configElement(unsigned short code, const char* owner, const char* name) {
    ElementURI uri(code, owner, name, ElementURI::CONFIG_ELEMENT);
    return add(DirectoryEntry(&uri));
  }
  DirectoryLog& access(unsigned short code, unsigned short owner, unsigned short element,
                       unsigned short universal, const Unit* unit, BinaryDataType binaryType,
                       unsigned short typeSize, bool writer = true,
                       Logger::TimePrecisionType precision = Logger::TIME_PRECISION_MICROS) {
    DataAccess record(owner, element, universal, unit, binaryType, typeSize,
                      writer ? DataAccessor::DATA_WRITER : DataAccessor::DATA_READER, code, false,
                      precision);
    return add(DirectoryEntry(&record));
  }

  // All records, in the order added.
  std::string bytes() const {
    std::string all;
    for (const std::string& record : records_) all += record;
    return all;
  }
  // The bytes of each record.
  const std::vector<std::string>& records() const { return records_; }

  // Decodes every record as a reader does, registering the contents in the slate; the entries
  // are discarded. Returns the number of entries decoded.
  int decodeIntoSlate() const {
    MemoryInStream in(bytes());
    Timestamp timeBase = Timestamp::NOT_SET_TIME;
    Timespan timeAdjust;
    Logger logger("DirectoryLog");
    int decoded = 0;
    while (in.remaining() > 0) {
      bool error = false;
      LogEntry* entry = LogEntry::Read(timeBase, timeAdjust, in, logger, error);
      if (entry != nullptr) ++decoded;
      delete entry;
      if (error) break;
    }
    return decoded;
  }

private:
  DirectoryLog& add(const DirectoryEntry& entry) {
    MemoryOutStream out;
    Timestamp timeBase = Timestamp::NOT_SET_TIME;
    entry.write(timeBase, out);
    records_.push_back(out.bytes());
    return *this;
  }

  std::vector<std::string> records_;
};

}  // namespace testing_support
