// MissionDirectory: the slate directory of the simulated vehicle, as its log announces it. It owns
// the component names (CodedStr), the element identifiers (copies of the whole universal
// catalogue, then the components' own elements) and the data access records of every reader and
// writer, each with its code; it writes them as directory records and makes the values that the
// accessors' data records carry.
//
// Codes: names and accessors are numbered in the order of their enumerations; universals keep
// their catalogue position as element code and the components' elements follow them. Two readers
// are announced the way a vehicle announces accessors created before their element was typed:
// without unit, encoding and size. Their values are made in what a reader of the log completes
// them to (the related record's unit, encoding and size), so the bytes decode as intended.
//
// Nothing is registered in the process-wide slate: the generator only writes.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "data/DataAccessor.h"
#include "dispatch/Logger.h"
#include "units/BinaryDataType.h"

class BinaryLogWriter;
class CodedStr;
class DataAccess;
class DataValue;
class ElementURI;
class Unit;
class UniversalURI;

class MissionDirectory {
public:
  // Components, which are also the syslog facilities and event actors.
  enum Component { SLATE, SUPERVISOR, NAVIGATION, DEPTH_SENSOR, CTD, GPS, SURVEY, COMPONENT_COUNT };

  // The components' own elements.
  enum Element {
    NAV_LATITUDE,
    NAV_LONGITUDE,
    NAV_DEPTH,
    NAV_HEADING,
    NAV_PITCH,
    NAV_SPEED,
    NAV_ORIENTATION,  // 3 x 3 array
    DEPTH_DEPTH,
    DEPTH_PRESSURE,
    DEPTH_ZERO_OFFSET,
    CTD_TEMPERATURE,
    CTD_CONDUCTIVITY,
    CTD_SALINITY,
    CTD_SAMPLES,
    CTD_PUMP_CURRENT,
    CTD_STATUS,     // text
    CTD_RAW_FRAME,  // 4 unsigned 16-bit counts
    GPS_LATITUDE,
    GPS_LONGITUDE,
    GPS_TIME,
    GPS_SATELLITES,
    GPS_LOCATION,   // latitude and longitude as one array
    SURVEY_LEG,
    SURVEY_STATE,   // text
    CONFIG_CTD_INTERVAL,
    CONFIG_CTD_PUMP,
    CONFIG_SURVEY_LEG_LENGTH,
    CONFIG_SURVEY_LEG_SPACING,
    CONFIG_SURVEY_MAX_DEPTH,
    CONFIG_SURVEY_NAME,  // text
    ELEMENT_COUNT
  };

  // Readers and writers; the order is the access code order.
  enum Accessor {
    SURVEY_READS_LATITUDE,  // announced untyped, before the writer of its element
    SURVEY_READS_DEPTH,     // reader of the depth universal itself, announced untyped
    NAV_WRITES_LATITUDE,
    NAV_WRITES_LONGITUDE,
    NAV_WRITES_DEPTH,
    NAV_WRITES_HEADING,
    NAV_WRITES_PITCH,
    NAV_WRITES_SPEED,
    NAV_WRITES_ORIENTATION,
    DEPTH_WRITES_DEPTH,
    DEPTH_WRITES_PRESSURE,
    DEPTH_WRITES_ZERO_OFFSET,
    CTD_READS_INTERVAL,
    CTD_READS_PUMP,
    CTD_WRITES_TEMPERATURE,
    CTD_WRITES_CONDUCTIVITY,
    CTD_WRITES_SALINITY,
    CTD_WRITES_SAMPLES,
    CTD_WRITES_PUMP_CURRENT,
    CTD_WRITES_STATUS,
    CTD_WRITES_RAW_FRAME,
    GPS_WRITES_LATITUDE,
    GPS_WRITES_LONGITUDE,
    GPS_WRITES_TIME,
    GPS_WRITES_SATELLITES,
    GPS_WRITES_LOCATION,
    SURVEY_READS_LEG_LENGTH,
    SURVEY_READS_LEG_SPACING,
    SURVEY_READS_MAX_DEPTH,
    SURVEY_READS_NAME,
    SURVEY_WRITES_LEG,
    SURVEY_WRITES_STATE,
    ACCESSOR_COUNT
  };

  // Directory records written, by kind.
  struct Counts {
    unsigned names = 0;
    unsigned elements = 0;
    unsigned accessors = 0;
  };

  MissionDirectory();
  ~MissionDirectory();
  MissionDirectory(const MissionDirectory&) = delete;
  MissionDirectory& operator=(const MissionDirectory&) = delete;

  const CodedStr& getName(Component component) const { return *names_[component]; }
  unsigned short getNameCode(Component component) const;
  unsigned short getElementCode(Element element) const;
  // The element code of a catalogue universal (its catalogue position).
  static unsigned short GetUniversalCode(const UniversalURI& universal);
  DataAccess* getAccess(Accessor accessor) const { return accesses_[accessor].get(); }
  // Whether the accessor's data records are marked as the best source of their universal.
  bool isBest(Accessor accessor) const;

  // New values in the accessor's (completed) unit and encoding, owned by the caller: a number,
  // a text, an array of `count` numbers, and a 3 x 3 array.
  DataValue* number(Accessor accessor, double value) const;
  DataValue* text(Accessor accessor, const char* value) const;
  DataValue* array(Accessor accessor, const double* values, size_t count) const;
  DataValue* matrix(Accessor accessor, const double values[3][3]) const;

  // The directory records, names first, then identifiers, then access records, each in code
  // order, through `writer`; adds what was written to `counts`. Returns the bytes written.
  unsigned write(BinaryLogWriter& writer, Counts& counts) const;

private:
  // What the accessor's values are made in.
  struct Encoding {
    const Unit* unit;
    BinaryDataType binaryType;
    unsigned short typeSize;
  };

  void makeNames();
  void makeElements();
  void makeAccesses();
  // Fills encodings_ the way a reader completes untyped records.
  void completeEncodings();
  const ElementURI& elementOf(Accessor accessor) const;

  std::vector<std::unique_ptr<CodedStr>> names_;
  std::vector<std::unique_ptr<ElementURI>> elements_;  // universals, then the Element values
  std::vector<std::unique_ptr<DataAccess>> accesses_;
  std::vector<Encoding> encodings_;
};
