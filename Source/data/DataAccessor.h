// DataAccessor: a component's handle on one slate element, reading it (DataReader) or writing it
// (DataWriter). On the vehicle each accessor creates the DataAccess directory record that its
// data records refer to; this tool builds no accessors (its records come from logs) and uses the
// class for its enumerations: the accessor type every DataAccess carries, and the request
// strategies with their texts.
#pragma once

#include "dispatch/Logger.h"

class Component;
class DataAccess;
class DataElement;
class Str;

class DataAccessor {
public:
  enum AccessorType { DATA_READER = 0, DATA_WRITER = 1 };

  // How a reader wants its element's value supplied when several devices can provide it.
  enum RequestStrategy {
    NO_STRATEGY = -1,
    MIN_POWER = 0,
    MIN_ERROR = 1,
    MIN_LATENCY = 2,
    MAX_FREQUENCY = 3,
    ALL_DEVICES = 4,
    STRATEGY_COUNT = 5
  };

  virtual ~DataAccessor();
  DataAccessor(const DataAccessor&) = delete;
  DataAccessor& operator=(const DataAccessor&) = delete;

  // "MinPower", "MinError", "MinLatency", "MaxFrequency" or "AllDevices"; "none." for any other
  // value. The text is static.
  static const char* RequestStrategy2Str(RequestStrategy strategy);
  // The first strategy whose text begins with `text` (compared over the text's length, so "MinE"
  // names MIN_ERROR and the empty text MIN_POWER); NO_STRATEGY for a null text and for a text
  // that names none.
  static RequestStrategy Str2RequestStrategy(const char* text);
  static RequestStrategy Str2RequestStrategy(const Str& text);

  Component* getOwner() const { return owner_; }
  DataElement* getElement() const { return element_; }
  AccessorType getAccessorType() const { return accessorType_; }
  Logger::TimePrecisionType getTimePrecision() const { return timePrecision_; }
  DataAccess* getDataAccess() const { return dataAccess_; }

protected:
  // None of the objects is owned.
  DataAccessor(Component* owner, DataElement* element, AccessorType accessorType,
               Logger::TimePrecisionType timePrecision, DataAccess* dataAccess);

private:
  Component* owner_;
  DataElement* element_;
  AccessorType accessorType_;
  Logger::TimePrecisionType timePrecision_;
  DataAccess* dataAccess_;
};

// An accessor that reads its element.
class DataReader : public DataAccessor {
public:
  DataReader(Component* owner, DataElement* element, Logger::TimePrecisionType timePrecision,
             DataAccess* dataAccess)
      : DataAccessor(owner, element, DATA_READER, timePrecision, dataAccess) {}
};

// An accessor that writes its element.
class DataWriter : public DataAccessor {
public:
  DataWriter(Component* owner, DataElement* element, Logger::TimePrecisionType timePrecision,
             DataAccess* dataAccess)
      : DataAccessor(owner, element, DATA_WRITER, timePrecision, dataAccess) {}
};
