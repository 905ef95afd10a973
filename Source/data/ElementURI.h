// ElementURI: the identity of one slate element. The string itself is the element's full dotted
// name ("CTD.temperature", or a bare universal name such as "depth"); the identifier adds the
// 16-bit directory code that log records use instead of the name, the element's unit and value
// encoding and, for array (blob) elements, the element type and fixed dimensions. Its one-line
// text form (write / Read) is the body of an element directory record of the binary log.
//
// Identifiers reach the slate directory through hooks that the slate installs when it creates its
// registries (AttachDirectory); until then the directory holds nothing but the self-registering
// universals (UniversalURI), and FindURI searches those. A self-registering universal that is
// destroyed while the directory runs (one made in a local scope) tells it through the forget hook,
// so that the directory keeps no pointer to it.
#pragma once

#include <cstddef>

#include "data/BlobType.h"
#include "units/BinaryDataType.h"
#include "units/Unit.h"
#include "io/CodedStr.h"
#include "utils/Str.h"

class InStream;
class OutStream;

class ElementURI : public Str {
public:
  enum ElementType {
    BASE_ELEMENT = 0,
    CONFIG_ELEMENT = 1,
    DATA_ELEMENT = 2,
    SETTING_ELEMENT = 3,
    UNIVERSAL_ELEMENT = 4,
    BLOB_VALUE_FLAG = 16  // or-ed into the type of the text form for array elements
  };

  // NO_CODE means none assigned; codes run from 0 to NUM_CODES - 1 in every code space, every
  // value below NO_CODE.
  static constexpr unsigned short NO_CODE = CodedStr::NO_CODE;
  static constexpr unsigned short NUM_CODES = NO_CODE;
  // The universal code of a universal's own accessor (-1 as a signed 16-bit value).
  static constexpr unsigned short SELF_CODE = 65535;
  // The unit of identifiers created without one: "unspecified", abbreviation "_".
  static const Unit UNSPECIFIED_UNIT;

  // The slate directory's side of identifier handling (see AttachDirectory).
  using CodifyFunction = void (*)(ElementURI* uri);
  using FindFunction = ElementURI* (*)(const Str& name);
  using ForgetFunction = void (*)(ElementURI* uri);

  // The name is built from owner and element name (see buildURI); the code is NO_CODE.
  ElementURI(const Str& owner, const Str& name, ElementType elementType = BASE_ELEMENT,
             const Unit& unit = UNSPECIFIED_UNIT, BinaryDataType binaryType = NO_TYPE,
             BlobType blobType = NOT_BLOB, unsigned short dimension1 = 0,
             unsigned short dimension2 = 0, unsigned short dimension3 = 0);
  ElementURI(const Str& owner, const char* name, ElementType elementType = BASE_ELEMENT,
             const Unit& unit = UNSPECIFIED_UNIT, BinaryDataType binaryType = NO_TYPE,
             BlobType blobType = NOT_BLOB, unsigned short dimension1 = 0,
             unsigned short dimension2 = 0, unsigned short dimension3 = 0);
  ElementURI(const char* owner, const char* name, ElementType elementType = BASE_ELEMENT,
             const Unit& unit = UNSPECIFIED_UNIT, BinaryDataType binaryType = NO_TYPE,
             BlobType blobType = NOT_BLOB, unsigned short dimension1 = 0,
             unsigned short dimension2 = 0, unsigned short dimension3 = 0);
  // The same with a description of the element, which is not kept.
  ElementURI(const char* owner, const char* name, const Str& description,
             ElementType elementType, const Unit& unit, BinaryDataType binaryType = NO_TYPE,
             BlobType blobType = NOT_BLOB, unsigned short dimension1 = 0,
             unsigned short dimension2 = 0, unsigned short dimension3 = 0);
  // With a code that is kept.
  ElementURI(unsigned short code, const Str& owner, const Str& name,
             ElementType elementType = BASE_ELEMENT, const Unit& unit = UNSPECIFIED_UNIT,
             BinaryDataType binaryType = NO_TYPE, BlobType blobType = NOT_BLOB,
             unsigned short dimension1 = 0, unsigned short dimension2 = 0,
             unsigned short dimension3 = 0);
  ElementURI(unsigned short code, const char* owner, const char* name,
             ElementType elementType = BASE_ELEMENT, const Unit& unit = UNSPECIFIED_UNIT,
             BinaryDataType binaryType = NO_TYPE, BlobType blobType = NOT_BLOB,
             unsigned short dimension1 = 0, unsigned short dimension2 = 0,
             unsigned short dimension3 = 0);
  ElementURI(const ElementURI& other) = default;
  ElementURI& operator=(const ElementURI& other) = default;
  ~ElementURI() override;

  // A BASE_ELEMENT identifier with UNSPECIFIED_UNIT, no encoding, no array and no code.
  static ElementURI Create(const Str& owner, const Str& name);
  static ElementURI Create(const char* owner, const char* name);

  // True for universals (owner-less standard names).
  virtual bool isUniversal() const { return false; }

  // This identifier's name becomes the full name of element `name` of `owner`: the element name
  // alone for an empty or null owner, owner + name when the name begins with ".", else
  // owner + "." + name. A null name counts as empty.
  void buildURI(const Str& owner, const Str& name);
  void buildURI(const Str& owner, const char* name);
  void buildURI(const char* owner, const char* name);

  unsigned short getCode() const { return code_; }
  void setCode(unsigned short code) { code_ = code; }
  const Unit& getUnit() const { return *unit_; }
  BinaryDataType getBinaryType() const { return binaryType_; }
  ElementType getElementType() const { return elementType_; }
  BlobType getBlobType() const { return blobType_; }
  unsigned short getDimension1() const { return dimension1_; }
  unsigned short getDimension2() const { return dimension2_; }
  unsigned short getDimension3() const { return dimension3_; }

  // Writes the text form; returns the number of bytes written (0 when the stream is not
  // writable).
  unsigned int write(OutStream& out) const;
  // Reads one text form: a new identifier owned by the caller (an ElementURI for a dotted name,
  // else a UniversalURI or UniversalBlobURI), none of them registered; null when any piece is
  // missing or malformed, with the stream left where reading stopped.
  static ElementURI* Read(InStream& in);

  // The identifier registered in the slate directory under that full name, or null.
  static ElementURI* FindURI(const Str& name);
  static ElementURI* FindURI(const char* name);

  // Connects identifiers to the slate directory; the slate calls it once its registries exist.
  // Every self-registering universal constructed so far is handed to `codify` at once, in order
  // of construction, and every later one as it is constructed; FindURI asks `find` from then on.
  // Null functions detach the directory again. The form with `forget` also sets the function
  // that every self-registering universal passes itself to as it is destroyed (null: none); the
  // forms without it leave that function as it is, since forgetting an object the directory does
  // not hold changes nothing.
  static void AttachDirectory(CodifyFunction codify, FindFunction find);
  static void AttachDirectory(CodifyFunction codify, FindFunction find, ForgetFunction forget);
  // The functions attached (null when none), and putting saved ones back without codifying
  // anything, for code that stands in for the directory for a while (tests).
  static CodifyFunction GetCodifyFunction() { return Codify_; }
  static FindFunction GetFindFunction() { return Find_; }
  static ForgetFunction GetForgetFunction() { return Forget_; }
  static void RestoreDirectory(CodifyFunction codify, FindFunction find);
  static void RestoreDirectory(CodifyFunction codify, FindFunction find, ForgetFunction forget);

protected:
  // The directory's registration and forget hooks, null while no directory is attached.
  static CodifyFunction Codify_;
  static ForgetFunction Forget_;

private:
  static FindFunction Find_;

  ElementType elementType_;
  const Unit* unit_;  // never null; not owned (units live for the whole run)
  BinaryDataType binaryType_;
  unsigned short code_;
  BlobType blobType_;
  unsigned short dimension1_;
  unsigned short dimension2_;
  unsigned short dimension3_;
};
