// The double-precision value family: Double (the full 8-byte encoding) and its narrower log
// encodings Double4 (a float, narrowed by DoubleToFloat) and Double6 (the 6 most significant bytes
// of the double). All three hold a double in the base unit of their unit and compute in double
// precision; they differ only in how they encode, decode and judge whether two values store alike.
// The family's objects are recycled through one pool (see ValuePool); subclasses must not add data.
#pragma once

#include "data/DataValue.h"
#include "data/ValuePool.h"

class Double : public DataValue {
public:
  // No unit, NaN.
  Double();
  // Decodes the 8 bytes of a double.
  Double(const Unit& unit, const void* binary);
  // Holds unit.getSI(value) when `scaleValue`, else `value` as given.
  Double(const Unit& unit, double value, bool scaleValue);
  ~Double() override;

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
  int compare(const DataValue& other) const override;

  bool equals(const Unit& unit, const bool& x) const override;
  bool equals(const Unit& unit, const unsigned char& x) const override;
  bool equals(const Unit& unit, const double& x) const override;
  bool equals(const Unit& unit, const float& x) const override;
  bool equals(const Unit& unit, const int& x) const override;
  bool equals(const DataValue& other) const override;

  bool isNaN() const override;

  bool setFrom(const Unit& unit, bool x) override;
  bool setFrom(const Unit& unit, unsigned char x) override;
  bool setFrom(const Unit& unit, double x) override;
  bool setFrom(const Unit& unit, float x) override;
  bool setFrom(const Unit& unit, int x) override;
  bool setFrom(const DataValue& other) override;

  // The value in `unit` with 6 decimals, converted in double precision.
  Str toString(const Unit& unit) const override;
  using DataValue::toString;
  void appendText(TextBuffer& text, const Unit& unit) const override;

  unsigned int toStream(OutStream& out) const override;
  void fromBinary(const void* binary) override;

  // As copyTo(unit, out); the index is ignored (a scalar has one element).
  virtual bool copyTo(const Unit& unit, double& out, unsigned int index) const;
  // Whether `x` would be encoded exactly as the held value (or both are NaN).
  virtual bool equalsForStorage(const double& x) const;

  // Family pool; a request for any other size than sizeof(Double) aborts the process.
  static void* operator new(size_t size);
  static void operator delete(void* block);

protected:
  Double(const Unit* unit, size_t typeSize, BinaryDataType binaryType, double value);

  double value_;

private:
  static RingBufferVoid* MallocRing_;
  static Mutex Mutex_;
  static ValuePool::StaticDestructor StaticDestructor_;
  static thread_local void* Spare_;   // this thread's spare block (ValuePool)
  static thread_local bool SpareKnown_;
  // Release without the spare.
  static void ReleaseToPool(void* block);
};

class Double4 : public Double {
public:
  Double4();
  // Decodes a 4-byte float and widens it.
  Double4(const Unit& unit, const void* binary);
  Double4(const Unit& unit, double value, bool scaleValue);

  DataValue* copy() const override;
  unsigned int toStream(OutStream& out) const override;
  void fromBinary(const void* binary) override;
  // Compares the narrowed floats.
  bool equalsForStorage(const double& x) const override;

  // NaN stays NaN; beyond the largest float becomes an infinity of the same sign; a non-zero
  // magnitude below the smallest normal float becomes +0.0; anything else rounds to nearest.
  static float DoubleToFloat(double x);
};

class Double6 : public Double {
public:
  Double6();
  // Decodes the 6 most significant bytes; the 2 low bytes are zero.
  Double6(const Unit& unit, const void* binary);
  Double6(const Unit& unit, double value, bool scaleValue);

  DataValue* copy() const override;
  unsigned int toStream(OutStream& out) const override;
  void fromBinary(const void* binary) override;
  // Compares the 6 kept bytes only.
  bool equalsForStorage(const double& x) const override;
};
