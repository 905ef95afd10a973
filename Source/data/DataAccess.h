// DataAccess: one record of the slate directory describing one accessor, that is which component
// (owner name code) reads or writes which element (element code), for which universal, in which
// unit, value encoding, encoded size and time precision. Data records of the binary log carry the
// record's own code (the access code) instead of all this. Its one-line text form (write / Read)
// is the body of an accessor directory record; asString gives the rendering of the text output
// and, without the code and unit, the key under which the slate shares equal records.
//
// A record made from a unit name the unit registry does not know keeps the name and resolves it
// on the first getUnit(), so that units registered later are still found.
#pragma once

#include "data/DataAccessor.h"
#include "dispatch/Logger.h"
#include "units/BinaryDataType.h"
#include "io/CodedStr.h"
#include "utils/Str.h"

class InStream;
class OutStream;
class Unit;

class DataAccess {
public:
  static constexpr unsigned short NO_CODE = CodedStr::NO_CODE;

  // Bits of the flag byte of the text form.
  static constexpr unsigned char WRITER_FLAG = 1;      // accessor type DATA_WRITER
  static constexpr unsigned char NO_INTERP_FLAG = 2;   // values must not be interpolated
  static constexpr unsigned char MILLIS_FLAG = 4;      // TIME_PRECISION_MILLIS

  // With a unit; a null unit reads as Units::NONE.
  DataAccess(unsigned short ownerCode, unsigned short elementCode, unsigned short universalCode,
             const Unit* unit, BinaryDataType binaryType, unsigned short typeSize,
             DataAccessor::AccessorType accessorType, unsigned short code = NO_CODE,
             bool noInterpFlag = false,
             Logger::TimePrecisionType timePrecision = Logger::TIME_PRECISION_MICROS);
  // With a unit name, looked up in the unit registry now and, when not found, again on the first
  // getUnit().
  DataAccess(unsigned short ownerCode, unsigned short elementCode, unsigned short universalCode,
             const Str& unitName, BinaryDataType binaryType, unsigned short typeSize,
             DataAccessor::AccessorType accessorType, unsigned short code = NO_CODE,
             bool noInterpFlag = false,
             Logger::TimePrecisionType timePrecision = Logger::TIME_PRECISION_MICROS);
  // Releases the unresolved unit name.
  virtual ~DataAccess();
  DataAccess(const DataAccess&) = delete;
  DataAccess& operator=(const DataAccess&) = delete;

  unsigned short getOwnerCode() const { return ownerCode_; }
  unsigned short getElementCode() const { return elementCode_; }
  unsigned short getUniversalCode() const { return universalCode_; }
  // The unit, never null: resolved from the kept unit name on the first call (Units::NONE when
  // the registry does not know it, nor when the record was made without a unit).
  const Unit* getUnit() const;
  BinaryDataType getBinaryType() const { return binaryType_; }
  unsigned short getTypeSize() const { return typeSize_; }
  DataAccessor::AccessorType getAccessorType() const { return accessorType_; }
  unsigned short getCode() const { return code_; }
  void setCode(unsigned short code) { code_ = code; }
  bool getNoInterpFlag() const { return noInterpFlag_; }
  void setNoInterpFlag(bool noInterpFlag) { noInterpFlag_ = noInterpFlag; }
  Logger::TimePrecisionType getTimePrecision() const { return timePrecision_; }

  // Takes the unit (resolved), binary type and type size of `other`, for records announced
  // without them.
  void copyUnitsTypeAndSizeFrom(const DataAccess& other);

  // Writes the text form; returns the bytes written (0 when the stream is not writable).
  unsigned int write(OutStream& out) const;
  // Reads one text form (" fl=" or the older " rw=" before the flag byte): a new record owned by
  // the caller, or null when a field name does not match, a field comes up short or the unit name
  // is not closed, with the stream left where reading stopped. The hexadecimal fields are the
  // base-16 text value of their characters (InStream::readUShortHex), as in every text form.
  static DataAccess* Read(InStream& in);

  // "owner=XXXX element=XXXX universal=XXXX type=XX size=XXXX rw=XX" (accessor type as the rw
  // byte): the key of equal records. With `withCodeAndUnit`, preceded by "<a code=XXXX " and with
  // unitName="..." and a blank before "type=". At most 1023 characters.
  Str asString(bool withCodeAndUnit) const;

private:
  // The name of the unit for the text forms: "none" when there is none.
  const char* unitName() const;

  unsigned short ownerCode_;
  unsigned short elementCode_;
  unsigned short universalCode_;
  mutable const Unit* unit_;  // resolved lazily by getUnit(); not owned
  BinaryDataType binaryType_;
  unsigned short typeSize_;
  DataAccessor::AccessorType accessorType_;
  unsigned short code_;
  mutable Str* tempUnitName_;  // owned; the unit name until getUnit() resolves it
  bool noInterpFlag_;
  Logger::TimePrecisionType timePrecision_;
};
