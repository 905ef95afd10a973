// TableSlate: a small slate directory for the tests of the table and approximation writers, loaded
// as a log reader would, and the entries those tests feed them (times in seconds after T0).
//
//   Nav (name 3) writes  Nav.depth   access 7   meter   DOUBLE8  source of the universal depth
//                        Nav.speed   access 8   m/s     FLOAT4
//                        Nav.mode    access 12  text
//   Ctd (name 5) writes  Ctd.temp    access 4   kelvin  FLOAT4
//                        Ctd.depth   access 9   meter   DOUBLE8  source of the universal depth
//   Nav reads            Ctd.temp    access 11  (a reader accessor)
//
//   TableSlate::Load();
//   auto entry = TableSlate::Data(TableSlate::NAV_DEPTH, 1.5, 12.0);   // 12 m at T0 + 1.5 s
#pragma once

#include <cmath>
#include <memory>

#include "data/DataAccess.h"
#include "data/Slate.h"
#include "data/StrValue.h"
#include "format/DataEntry.h"
#include "format/EventEntry.h"
#include "format/SyslogEntry.h"
#include "io/CodedStr.h"
#include "support/DirectoryLog.h"
#include "units/Unit.h"
#include "units/Units.h"

namespace testing_support {

class TableSlate {
public:
  // Access codes.
  static constexpr unsigned short CTD_TEMP = 4;
  static constexpr unsigned short NAV_DEPTH = 7;
  static constexpr unsigned short NAV_SPEED = 8;
  static constexpr unsigned short CTD_DEPTH = 9;
  static constexpr unsigned short CTD_TEMP_READ = 11;
  static constexpr unsigned short NAV_MODE = 12;
  // Element codes.
  static constexpr unsigned short NAV_DEPTH_ELEMENT = 0x12;
  static constexpr unsigned short DEPTH_ELEMENT = 0x20;
  // Name codes.
  static constexpr unsigned short NAV_NAME = 3;
  static constexpr unsigned short CTD_NAME = 5;

  // 2020-09-13T12:26:40Z.
  static Timestamp T0() { return Timestamp(1600000000, 0); }
  // T0 + `seconds` (whole microseconds).
  static Timestamp At(double seconds) {
    const long long micros = std::llround(seconds * 1e6);
    long long whole = micros / 1000000;
    long long rest = micros % 1000000;
    if (rest < 0) {
      rest += 1000000;
      --whole;
    }
    return Timestamp(static_cast<int>(1600000000 + whole), static_cast<unsigned>(rest));
  }

  // Clears the slate and loads the directory above; the directory counts as read in full.
  static void Load() {
    Slate::ClearDirectory();
    DirectoryLog log;
    log.name("Nav", NAV_NAME)
        .name("Ctd", CTD_NAME)
        .element(NAV_DEPTH_ELEMENT, "Nav", "depth")
        .element(0x14, "Nav", "speed")
        .element(0x15, "Nav", "mode")
        .element(0x10, "Ctd", "temp")
        .element(0x13, "Ctd", "depth")
        .element(DEPTH_ELEMENT, "", "depth")
        .access(NAV_DEPTH, NAV_NAME, NAV_DEPTH_ELEMENT, DEPTH_ELEMENT, &Units::METER, DOUBLE8, 8)
        .access(NAV_SPEED, NAV_NAME, 0x14, ElementURI::NO_CODE, &Units::METER_PER_SECOND, FLOAT4,
                4)
        .access(NAV_MODE, NAV_NAME, 0x15, ElementURI::NO_CODE, &Units::NONE, STRVALUE, 0)
        .access(CTD_TEMP, CTD_NAME, 0x10, ElementURI::NO_CODE, &Units::KELVIN, FLOAT4, 4)
        .access(CTD_DEPTH, CTD_NAME, 0x13, DEPTH_ELEMENT, &Units::METER, DOUBLE8, 8)
        .access(CTD_TEMP_READ, NAV_NAME, 0x10, ElementURI::NO_CODE, &Units::KELVIN, FLOAT4, 4,
                false);
    log.decodeIntoSlate();
    Slate::DirectoryRead_ = true;
  }

  // A value written (or read) through `access` at T0 + `seconds`, in the access's unit and type.
  static std::unique_ptr<DataEntry> Data(unsigned short access, double seconds, double value,
                                         bool best = false) {
    DataAccess* record = Slate::GetDataAccess(access);
    return std::make_unique<DataEntry>(
        record, record->getUnit()->dataValue(value, record->getBinaryType()), At(seconds), best,
        true);
  }
  // A text written through `access`.
  static std::unique_ptr<DataEntry> Text(unsigned short access, double seconds, const char* text) {
    return std::make_unique<DataEntry>(Slate::GetDataAccess(access), new StrValue(Str(text)),
                                       At(seconds), false, true);
  }
  // An entry of `access` without a value.
  static std::unique_ptr<DataEntry> NoValue(unsigned short access, double seconds) {
    return std::make_unique<DataEntry>(Slate::GetDataAccess(access), nullptr, At(seconds), false,
                                       true);
  }
  static EventEntry CycleStart(double seconds) {
    return EventEntry(At(seconds), EventEntry::NO_CODE, EventEntry::NO_CODE,
                      EventEntry::START_CYCLE, 0.0);
  }
  static std::unique_ptr<SyslogEntry> Message(double seconds, const char* message) {
    static CodedStr facility(Str("Nav"), NAV_NAME);
    return std::make_unique<SyslogEntry>(Str(message), Syslog::INFO, facility, At(seconds));
  }
};

}  // namespace testing_support
