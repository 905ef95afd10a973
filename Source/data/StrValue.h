// StrValue: the slate value for text, a byte string held as it is. In a log record it is encoded
// as a 16-bit little-endian byte count and the bytes; its type size is the byte count. It holds no
// number: the numeric read-outs, comparisons and settings refuse (false, -1 or NaN), and the
// arithmetic leaves its result alone. It is also the base of BlobValue, which reads the same bytes
// as an array of numbers. String values come from the general allocator (no pool).
#pragma once

#include <cstddef>

#include "data/DataValue.h"
#include "units/Units.h"
#include "utils/Str.h"

class StrValue : public DataValue {
public:
  // Empty text in unit "none".
  StrValue();
  // The text, in unit "none".
  explicit StrValue(Str value);
  // `length` bytes of `chars` (its zero-terminated length with NO_POS) in `unit`.
  StrValue(const char* chars, size_t length = Str::NO_POS, const Unit& unit = Units::NONE);
  ~StrValue() override;

  // A new StrValue with the same bytes, in unit "none".
  DataValue* copy() const override;
  void minus(const DataValue* other, DataValue* result) const override;
  void times(double factor, DataValue* result) const override;
  double absDiff(const DataValue* other) const override;

  bool copyTo(const Unit& unit, bool& out) const override;
  bool copyTo(const Unit& unit, unsigned char& out) const override;
  bool copyTo(const Unit& unit, double& out) const override;
  bool copyTo(const Unit& unit, float& out) const override;
  bool copyTo(const Unit& unit, int& out) const override;
  bool copyTo(DataValue& other) const override;

  int compare(const Unit& unit, const bool& x) const override;
  int compare(const Unit& unit, const unsigned char& x) const override;
  int compare(const Unit& unit, const double& x) const override;
  int compare(const Unit& unit, const float& x) const override;
  int compare(const Unit& unit, const int& x) const override;
  // -1 when the other's binary type differs (or it is no string value), else the byte order of
  // the two strings (Str::compare).
  int compare(const DataValue& other) const override;

  bool equals(const Unit& unit, const bool& x) const override;
  bool equals(const Unit& unit, const unsigned char& x) const override;
  bool equals(const Unit& unit, const double& x) const override;
  bool equals(const Unit& unit, const float& x) const override;
  bool equals(const Unit& unit, const int& x) const override;
  // The same type size, binary type and bytes.
  bool equals(const DataValue& other) const override;

  bool isNaN() const override;

  bool setFrom(const Unit& unit, bool x) override;
  bool setFrom(const Unit& unit, unsigned char x) override;
  bool setFrom(const Unit& unit, double x) override;
  bool setFrom(const Unit& unit, float x) override;
  bool setFrom(const Unit& unit, int x) override;
  // True without change when `other` equals this value. A numeric value's text (its toString(),
  // with the unit abbreviation) or another string value's bytes replace the bytes, and true is
  // returned; anything else returns false. The type size follows the new length.
  bool setFrom(const DataValue& other) override;

  // The bytes as they are, whatever the unit.
  Str toString(const Unit& unit) const override;
  Str toString() const override;

  // The low 16 bits of the length, little-endian, then that many bytes; returns the bytes
  // written, the count included.
  unsigned int toStream(OutStream& out) const override;
  // Copies getTypeSize() bytes.
  void fromBinary(const void* binary) override;

  // The byte at `index` as a signed 8-bit number; 0.0 and false when `index` is not below the
  // length.
  virtual bool copyTo(const Unit& unit, double& out, unsigned int index) const;
  // The held bytes.
  virtual const Str& asString() const;
  // `length` becomes the type size and that many bytes are copied (zeros for null `bytes`).
  virtual void fromBinary(const void* bytes, unsigned short length);

  // Replaces the bytes; the type size follows.
  void setString(const Str& value);

protected:
  // Replaces the bytes with `length` bytes of `bytes` (zeros for null); the type size follows.
  void setBytes(const char* bytes, size_t length);

  Str value_;
};
