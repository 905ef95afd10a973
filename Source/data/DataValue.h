// A typed slate value tied to a unit: the common interface of the numeric value families (Double,
// Float, Int and their narrow encodings) and of the text and blob values. A value is held in the
// base (SI) unit of its unit and converted only when it is read out, compared, set or printed in a
// caller's unit. The value classes define how a value is encoded in a log record (toStream),
// decoded from one (fromBinary), printed, and converted to other units and number types.
//
// Every operation that takes a `const Unit&` expects the number in, or delivers it in, that unit.
// Numeric read-outs and settings report false when the value holds no number (text values).
#pragma once

#include <cstddef>

#include "units/BinaryDataType.h"
#include "utils/Str.h"

class OutStream;
class TextBuffer;
class Unit;

class DataValue {
public:
  virtual ~DataValue();

  // A new value of the same class, unit and held value; owned by the caller.
  virtual DataValue* copy() const = 0;

  // result.setFrom(base unit, this - other) when `other` reads as a number in this value's base
  // unit; `result` is left unchanged otherwise.
  virtual void minus(const DataValue* other, DataValue* result) const = 0;
  // result.setFrom(base unit, factor * this), computed in double.
  virtual void times(double factor, DataValue* result) const = 0;
  // |this - other| in this value's base unit and precision; NaN when `other` holds no number.
  virtual double absDiff(const DataValue* other) const = 0;

  // The held value converted to `unit` and narrowed to the target type; true when a number was
  // delivered.
  virtual bool copyTo(const Unit& unit, bool& out) const = 0;
  virtual bool copyTo(const Unit& unit, unsigned char& out) const = 0;
  virtual bool copyTo(const Unit& unit, double& out) const = 0;
  virtual bool copyTo(const Unit& unit, float& out) const = 0;
  virtual bool copyTo(const Unit& unit, int& out) const = 0;
  // other.setFrom(*this); returns what that returns.
  virtual bool copyTo(DataValue& other) const = 0;

  // The held value against a number given in `unit`: the sign of the difference for floating
  // values (INT_MIN when it is NaN), the difference itself for integer values.
  virtual int compare(const Unit& unit, const bool& x) const = 0;
  virtual int compare(const Unit& unit, const unsigned char& x) const = 0;
  virtual int compare(const Unit& unit, const double& x) const = 0;
  virtual int compare(const Unit& unit, const float& x) const = 0;
  virtual int compare(const Unit& unit, const int& x) const = 0;
  virtual int compare(const DataValue& other) const = 0;

  // Equality with a number given in `unit` (two NaNs are equal).
  virtual bool equals(const Unit& unit, const bool& x) const = 0;
  virtual bool equals(const Unit& unit, const unsigned char& x) const = 0;
  virtual bool equals(const Unit& unit, const double& x) const = 0;
  virtual bool equals(const Unit& unit, const float& x) const = 0;
  virtual bool equals(const Unit& unit, const int& x) const = 0;
  virtual bool equals(const DataValue& other) const = 0;

  virtual bool isNaN() const = 0;

  // Stores a number given in `unit`. False when the value already equals it; otherwise the number
  // is stored and the result tells whether its encoding changed.
  virtual bool setFrom(const Unit& unit, bool x) = 0;
  virtual bool setFrom(const Unit& unit, unsigned char x) = 0;
  virtual bool setFrom(const Unit& unit, double x) = 0;
  virtual bool setFrom(const Unit& unit, float x) = 0;
  virtual bool setFrom(const Unit& unit, int x) = 0;
  virtual bool setFrom(const DataValue& other) = 0;

  // The value's text in `unit`.
  virtual Str toString(const Unit& unit) const = 0;
  // Appends toString(unit) to `text`; numbers write their text in place.
  virtual void appendText(TextBuffer& text, const Unit& unit) const;
  // The text in the value's own unit, a blank and the unit's abbreviation ("12.000000 cm").
  virtual Str toString() const;

  // Writes the binary encoding; returns the number of bytes written.
  virtual unsigned int toStream(OutStream& out) const = 0;
  // Reads getTypeSize() bytes of binary encoding.
  virtual void fromBinary(const void* binary) = 0;

  virtual size_t getTypeSize() const;
  virtual BinaryDataType getBinaryType() const;

  // The unit, or the dimensionless "none" when the value was created without one.
  const Unit& getUnit() const;
  const Unit& getBaseUnit() const;
  // Changes the unit only; the held value (already in base units) is kept.
  void setUnit(const Unit& unit) { unit_ = &unit; }
  // Forgets the encoding: the binary type becomes NO_TYPE.
  void clearType() { binaryType_ = NO_TYPE; }

protected:
  DataValue(const Unit* unit, size_t typeSize, BinaryDataType binaryType)
      : unit_(unit), typeSize_(typeSize), binaryType_(binaryType) {}
  DataValue(const DataValue&) = default;
  DataValue& operator=(const DataValue&) = default;

  const Unit* unit_;
  size_t typeSize_;
  BinaryDataType binaryType_;
};
