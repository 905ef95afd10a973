// The integer value family: Int (a 32-bit integer) and the narrower log encodings Short (signed
// 16-bit), UShort (unsigned 16-bit) and UChar (unsigned 8-bit). All four hold a 32-bit int in the
// base unit of their unit; unit conversions go through double and truncate toward zero (so an
// integer in a scaled unit loses its fraction), and the narrow classes encode the low bytes of the
// held int. The family's objects are recycled through one pool (see ValuePool); subclasses must
// not add data.
#pragma once

#include "data/DataValue.h"
#include "data/ValuePool.h"

class Int : public DataValue {
public:
  // No unit, 0.
  Int();
  // Decodes a 4-byte little-endian int.
  Int(const Unit& unit, const void* binary);
  // Holds unit.getSI(value) (truncated) when `scaleValue`, else `value` as given.
  Int(const Unit& unit, int value, bool scaleValue);
  ~Int() override;

  DataValue* copy() const override;
  void minus(const DataValue* other, DataValue* result) const override;
  void times(double factor, DataValue* result) const override;
  // The 32-bit difference (wrapping), then its magnitude; NaN when `other` holds no number.
  double absDiff(const DataValue* other) const override;

  bool copyTo(const Unit& unit, bool& out) const override;
  bool copyTo(const Unit& unit, unsigned char& out) const override;
  bool copyTo(const Unit& unit, double& out) const override;
  bool copyTo(const Unit& unit, float& out) const override;
  bool copyTo(const Unit& unit, int& out) const override;
  bool copyTo(DataValue& other) const override;

  // Held minus the number (truncated to int, converted to the base unit), not only its sign;
  // limited to -2147483647 .. 2147483647 so that the sign is always right.
  int compare(const Unit& unit, const bool& x) const override;
  int compare(const Unit& unit, const unsigned char& x) const override;
  int compare(const Unit& unit, const double& x) const override;
  int compare(const Unit& unit, const float& x) const override;
  int compare(const Unit& unit, const int& x) const override;
  int compare(const DataValue& other) const override;

  // A double or float argument is converted in its own precision and compared with the held int
  // widened to that precision.
  bool equals(const Unit& unit, const bool& x) const override;
  bool equals(const Unit& unit, const unsigned char& x) const override;
  bool equals(const Unit& unit, const double& x) const override;
  bool equals(const Unit& unit, const float& x) const override;
  bool equals(const Unit& unit, const int& x) const override;
  bool equals(const DataValue& other) const override;

  // Never: integers have no NaN.
  bool isNaN() const override;

  // A double or float argument is truncated to int before the conversion to the base unit.
  bool setFrom(const Unit& unit, bool x) override;
  bool setFrom(const Unit& unit, unsigned char x) override;
  bool setFrom(const Unit& unit, double x) override;
  bool setFrom(const Unit& unit, float x) override;
  bool setFrom(const Unit& unit, int x) override;
  bool setFrom(const DataValue& other) override;

  // The value in `unit` (converted through the truncating int conversion) as a decimal integer.
  Str toString(const Unit& unit) const override;
  using DataValue::toString;
  void appendText(TextBuffer& text, const Unit& unit) const override;

  unsigned int toStream(OutStream& out) const override;
  void fromBinary(const void* binary) override;

  // As copyTo(unit, out); the index is ignored (a scalar has one element).
  virtual bool copyTo(const Unit& unit, double& out, unsigned int index) const;

  // Family pool; a request for any other size than sizeof(Int) aborts the process.
  static void* operator new(size_t size);
  static void operator delete(void* block);

protected:
  Int(const Unit* unit, size_t typeSize, BinaryDataType binaryType, int value);

private:
  // Whether `x` would be encoded as the held value: the same low typeSize_ bytes.
  bool sameEncoding(int x) const;

protected:
  int value_;

private:
  static RingBufferVoid* MallocRing_;
  static Mutex Mutex_;
  static ValuePool::StaticDestructor StaticDestructor_;
  static thread_local void* Spare_;   // this thread's spare block (ValuePool)
  static thread_local bool SpareKnown_;
  // Release without the spare.
  static void ReleaseToPool(void* block);
};

class Short : public Int {
public:
  Short();
  // Decodes 2 bytes, sign-extended.
  Short(const Unit& unit, const void* binary);
  Short(const Unit& unit, int value, bool scaleValue);

  DataValue* copy() const override;
  unsigned int toStream(OutStream& out) const override;
  void fromBinary(const void* binary) override;
};

class UShort : public Int {
public:
  UShort();
  // Decodes 2 bytes, zero-extended (0 .. 65535).
  UShort(const Unit& unit, const void* binary);
  UShort(const Unit& unit, int value, bool scaleValue);

  DataValue* copy() const override;
  unsigned int toStream(OutStream& out) const override;
  void fromBinary(const void* binary) override;
};

class UChar : public Int {
public:
  UChar();
  // Decodes 1 byte, zero-extended (0 .. 255).
  UChar(const Unit& unit, const void* binary);
  UChar(const Unit& unit, int value, bool scaleValue);

  DataValue* copy() const override;
  unsigned int toStream(OutStream& out) const override;
  void fromBinary(const void* binary) override;
};
