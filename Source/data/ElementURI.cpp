/*
 * Builds full element names, turns identifiers into their one-line text form and back, and keeps
 * the hooks through which identifiers reach a directory. The constructors funnel into the one that
 * takes a code and Str names, which ends in buildURI. Read consumes fields in the order write
 * emits them, so the two must change together; it then picks the class to create by whether the
 * name has a dot. Lookups go to the attached find hook, or to the registered universals while
 * there is none.
 */
#include "data/ElementURI.h"

#include <cstring>
#include <utility>

#include "data/UniversalURI.h"
#include "io/InStream.h"
#include "io/OutStream.h"

// Identifiers keep only the address of their unit, so this object has to outlive those created
// with the default.
const Unit ElementURI::UNSPECIFIED_UNIT("unspecified", "_", NO_TYPE, Unit::UNREGISTERED);

// Null pointers are constant-initialized, before any constructor of a static object runs. A
// universal built during start-up in another source file therefore sees null here and not an
// undefined value.
ElementURI::CodifyFunction ElementURI::Codify_ = nullptr;
ElementURI::FindFunction ElementURI::Find_ = nullptr;
ElementURI::ForgetFunction ElementURI::Forget_ = nullptr;

namespace {

const char CODE_FIELD[] = " code=";                // 6 bytes
const char NAME_FIELD[] = " elementURI=\"";        // 13 bytes
const char TYPE_FIELD[] = "type=";                 // 5 bytes, after the blank already read
const char BLOB_TYPE_FIELD[] = " blobType=";       // 10 bytes
const char FIXED_SIZE_FIELD[] = " fixedSize=";     // 11 bytes
// readUntil limit: with the closing quote a name may take at most 254 counted bytes.
const unsigned NAME_LIMIT = 255;

// Whether the next bytes of the stream are exactly `field`.
bool ReadField(InStream& in, const char* field) {
  // Must hold the longest field name passed in, at present the 13 bytes of NAME_FIELD; the length
  // is not checked against the buffer.
  char buffer[16];
  size_t length = strlen(field);
  in.read(buffer, length);
  return in.bytesRead() == length && memcmp(buffer, field, length) == 0;
}

// `count` (2 or 4) characters converted as base-16 text, like every hexadecimal field of the
// directory records; false only when fewer characters arrive.
bool ReadHex(InStream& in, unsigned count, unsigned& value) {
  // Any count other than 2 takes the four-character path. On failure value is left as it was.
  if (count == 2) {
    unsigned char digits = 0;
    in.readUCharHex(digits);
    if (in.bytesRead() != 2) return false;
    value = digits;
    return true;
  }
  unsigned short digits = 0;
  in.readUShortHex(digits);
  if (in.bytesRead() != 4) return false;
  value = digits;
  return true;
}

bool ReadHex16(InStream& in, unsigned short& value) {
  unsigned v = 0;
  if (!ReadHex(in, 4, v)) return false;
  // Four hexadecimal digits give at most 65535, so the narrowing loses nothing.
  value = static_cast<unsigned short>(v);
  return true;
}

bool ReadByte(InStream& in, char& c) {
  in.read(&c, 1);
  return in.bytesRead() == 1;
}

// The array part after an element type with the blob flag: blob type (when present) and one to
// three dimensions, then the line end. False when a piece is missing or malformed.
bool ReadArrayShape(InStream& in, unsigned char& blobType, unsigned short dimensions[3]) {
  char field[10];
  in.read(field, sizeof field);
  if (in.bytesRead() != sizeof field) return false;
  if (memcmp(field, BLOB_TYPE_FIELD, sizeof field) == 0) {
    unsigned v = 0;
    if (!ReadHex(in, 2, v)) return false;
    blobType = static_cast<unsigned char>(v);
  }
  if (!ReadField(in, FIXED_SIZE_FIELD) || !ReadHex16(in, dimensions[0])) return false;
  char c = 0;
  if (!ReadByte(in, c)) return false;
  // Any byte other than a comma ends the list and is consumed, which leaves the stream at the
  // start of the next line.
  if (c != ',') return true;  // the line end
  if (!ReadHex16(in, dimensions[1]) || !ReadByte(in, c)) return false;
  if (c != ',') return true;
  // After the third dimension one more byte must arrive, since the line end belongs to the record.
  return ReadHex16(in, dimensions[2]) && ReadByte(in, c);
}

}  // namespace

ElementURI::ElementURI(const Str& owner, const Str& name, ElementType elementType,
                       const Unit& unit, BinaryDataType binaryType, BlobType blobType,
                       unsigned short dimension1, unsigned short dimension2,
                       unsigned short dimension3)
    : ElementURI(NO_CODE, owner, name, elementType, unit, binaryType, blobType, dimension1,
                 dimension2, dimension3) {}

ElementURI::ElementURI(const Str& owner, const char* name, ElementType elementType,
                       const Unit& unit, BinaryDataType binaryType, BlobType blobType,
                       unsigned short dimension1, unsigned short dimension2,
                       unsigned short dimension3)
    : ElementURI(NO_CODE, owner, Str(name), elementType, unit, binaryType, blobType, dimension1,
                 dimension2, dimension3) {}

ElementURI::ElementURI(const char* owner, const char* name, ElementType elementType,
                       const Unit& unit, BinaryDataType binaryType, BlobType blobType,
                       unsigned short dimension1, unsigned short dimension2,
                       unsigned short dimension3)
    : ElementURI(NO_CODE, owner, name, elementType, unit, binaryType, blobType, dimension1,
                 dimension2, dimension3) {}

// The description parameter is unnamed because it is dropped; it only selects this overload.
ElementURI::ElementURI(const char* owner, const char* name, const Str& /*description*/,
                       ElementType elementType, const Unit& unit, BinaryDataType binaryType,
                       BlobType blobType, unsigned short dimension1, unsigned short dimension2,
                       unsigned short dimension3)
    : ElementURI(NO_CODE, owner, name, elementType, unit, binaryType, blobType, dimension1,
                 dimension2, dimension3) {}

ElementURI::ElementURI(unsigned short code, const Str& owner, const Str& name,
                       ElementType elementType, const Unit& unit, BinaryDataType binaryType,
                       BlobType blobType, unsigned short dimension1, unsigned short dimension2,
                       unsigned short dimension3)
    : elementType_(elementType), unit_(&unit), binaryType_(binaryType), code_(code),
      blobType_(blobType), dimension1_(dimension1), dimension2_(dimension2),
      dimension3_(dimension3) {
  // The string part is still empty at this point and gets its text here, after the other members
  // are set.
  buildURI(owner, name);
}

ElementURI::ElementURI(unsigned short code, const char* owner, const char* name,
                       ElementType elementType, const Unit& unit, BinaryDataType binaryType,
                       BlobType blobType, unsigned short dimension1, unsigned short dimension2,
                       unsigned short dimension3)
    : ElementURI(code, Str(owner), Str(name), elementType, unit, binaryType, blobType, dimension1,
                 dimension2, dimension3) {}

ElementURI::~ElementURI() = default;

ElementURI ElementURI::Create(const Str& owner, const Str& name) { return ElementURI(owner, name); }

ElementURI ElementURI::Create(const char* owner, const char* name) {
  return ElementURI(owner, name);
}

// Owner CTD with name temperature gives CTD.temperature, and so does the name .temperature, whose
// own dot is used. With an empty owner the name is taken unchanged, so a full dotted name can be
// passed as it is.
void ElementURI::buildURI(const Str& owner, const Str& name) {
  // Either argument may be this identifier itself, so the name is assembled aside.
  Str full(owner);
  if (owner.length() == 0) {
    full = name;
  } else {
    if (name[0] != '.') full += ".";
    full += name;
  }
  // The qualified call replaces only the text; code, unit, type and dimensions stay as they are.
  Str::operator=(std::move(full));
}

void ElementURI::buildURI(const Str& owner, const char* name) { buildURI(owner, Str(name)); }

void ElementURI::buildURI(const char* owner, const char* name) {
  buildURI(Str(owner), Str(name));
}

// An element with code 18 and type DATA_ELEMENT gives a line such as code=0012
// elementURI="CTD.temperature" type=02, with a leading blank. Unit and binary type are not
// written, so Read cannot restore them.
unsigned int ElementURI::write(OutStream& out) const {
  if (!out.isWritable()) return 0;
  size_t total = out.write(CODE_FIELD).bytesWritten();
  total += out.writeShortHex(static_cast<short>(code_)).bytesWritten();
  total += out.write(NAME_FIELD).bytesWritten();
  total += out.write(data(), length()).bytesWritten();
  total += out.write("\" type=").bytesWritten();
  const bool isArray = blobType_ != NOT_BLOB;
  // The flag tells Read that a shape follows: a data element array has type 2 | 16 = 18, written
  // as hexadecimal 12.
  const int type = isArray ? (elementType_ | BLOB_VALUE_FLAG) : elementType_;
  total += out.writeCharHex(static_cast<signed char>(type)).bytesWritten();
  if (isArray) {
    total += out.write(BLOB_TYPE_FIELD).bytesWritten();
    total += out.writeUCharHex(blobType_).bytesWritten();
    total += out.write(FIXED_SIZE_FIELD).bytesWritten();
    total += out.writeUShortHex(dimension1_).bytesWritten();
    // A zero second dimension is still written when there is a third, because Read assigns
    // dimensions by position: 5, 0, 3 becomes 0005,0000,0003.
    if (dimension2_ != 0 || dimension3_ != 0) {
      total += out.write(",").bytesWritten();
      total += out.writeUShortHex(dimension2_).bytesWritten();
    }
    if (dimension3_ != 0) {
      total += out.write(",").bytesWritten();
      total += out.writeUShortHex(dimension3_).bytesWritten();
    }
  }
  total += out.write("\n").bytesWritten();
  return static_cast<unsigned int>(total);
}

// Pieces are consumed strictly left to right, and nothing is allocated until the whole line has
// been accepted, so the early returns leak nothing.
ElementURI* ElementURI::Read(InStream& in) {
  unsigned short code = NO_CODE;
  if (!ReadField(in, CODE_FIELD) || !ReadHex16(in, code) || !ReadField(in, NAME_FIELD)) {
    return nullptr;
  }
  char nameBuffer[NAME_LIMIT + 1];
  in.readUntil(nameBuffer, NAME_LIMIT, '"');
  const size_t count = in.bytesRead();
  // The count includes the closing quote; input that ends before it is no name.
  if (count < 1 || count >= NAME_LIMIT || nameBuffer[count - 1] != '"') return nullptr;
  const Str name(nameBuffer, count - 1);

  unsigned char blobType = NOT_BLOB;
  unsigned short dimensions[3] = {0, 0, 0};
  char next = 0;
  if (!ReadByte(in, next)) return nullptr;
  // A line may also end right after the name; the byte just read is then its end, and the
  // identifier gets no array shape.
  if (next == ' ') {
    unsigned type = 0;
    if (!ReadField(in, TYPE_FIELD) || !ReadHex(in, 2, type)) return nullptr;
    // Only the array flag of the type is used. The element kind in the lower bits is not passed
    // on: a dotted name yields a BASE_ELEMENT whatever its line says.
    if ((type & BLOB_VALUE_FLAG) != 0) {
      if (!ReadArrayShape(in, blobType, dimensions)) return nullptr;
    } else if (!ReadByte(in, next)) {
      return nullptr;
    }
  }

  const BlobType blob = static_cast<BlobType>(blobType);
  if (name.find('.') != Str::NO_POS) {
    // The name already contains its owner, so an empty owner is passed to keep buildURI from
    // adding a prefix.
    return new ElementURI(code, Str(), name, BASE_ELEMENT, UNSPECIFIED_UNIT, NO_TYPE, blob,
                          dimensions[0], dimensions[1], dimensions[2]);
  }
  if (blob != NOT_BLOB) {
    return new UniversalBlobURI(code, name, UNSPECIFIED_UNIT, blob, dimensions[0], dimensions[1],
                                dimensions[2]);
  }
  return new UniversalURI(code, name, UNSPECIFIED_UNIT, NO_TYPE);
}

ElementURI* ElementURI::FindURI(const Str& name) {
  // An attached hook has the final word: when it finds nothing, the registered universals are not
  // searched as well.
  if (Find_ != nullptr) return Find_(name);
  return UniversalURI::FindRegistered(name);
}

ElementURI* ElementURI::FindURI(const char* name) { return FindURI(Str(name)); }

// Both hooks are stored before the universals are handed over, so a codify function that calls
// FindURI already reaches the new directory.
void ElementURI::AttachDirectory(CodifyFunction codify, FindFunction find) {
  Codify_ = codify;
  Find_ = find;
  if (codify != nullptr) UniversalURI::CodifyRegistered(codify);
}

void ElementURI::AttachDirectory(CodifyFunction codify, FindFunction find,
                                 ForgetFunction forget) {
  // Set before delegating, so that the forget hook is in place while the registered universals are
  // being codified.
  Forget_ = forget;
  AttachDirectory(codify, find);
}

// Differs from AttachDirectory only in not handing over the registered universals, so putting
// saved hooks back does not register them a second time.
void ElementURI::RestoreDirectory(CodifyFunction codify, FindFunction find) {
  Codify_ = codify;
  Find_ = find;
}

void ElementURI::RestoreDirectory(CodifyFunction codify, FindFunction find,
                                  ForgetFunction forget) {
  // To bring back an earlier state completely, save all three functions beforehand; the
  // two-argument form would leave the current forget hook in force.
  Forget_ = forget;
  RestoreDirectory(codify, find);
}
