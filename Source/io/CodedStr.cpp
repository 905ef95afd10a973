#include "io/CodedStr.h"

#include <cstring>

#include "io/InStream.h"
#include "io/OutStream.h"

namespace {

const char CODE_FIELD[] = " code=";   // 6 bytes
const char NAME_FIELD[] = " name=\"";  // 7 bytes
const size_t CODE_DIGITS = 4;
// readUntil limit: with the closing quote a name may take at most 254 counted bytes.
const unsigned NAME_LIMIT = 255;
const size_t MAX_NAME_COUNT = 254;

// Whether the next bytes of the stream are exactly `field`.
bool ReadField(InStream& is, const char* field) {
  char buffer[8];
  size_t length = strlen(field);
  is.read(buffer, length);
  return is.bytesRead() == length && memcmp(buffer, field, length) == 0;
}

// Four characters of hexadecimal text; false when fewer than 4 arrived.
bool ReadCode(InStream& is, unsigned short& code) {
  is.readUShortHex(code);
  return is.bytesRead() == CODE_DIGITS;
}

}  // namespace

CodedStr::CodedStr(const Str& name, unsigned short code) : Str(name), code_(code) {}

unsigned int CodedStr::write(OutStream& os) const {
  if (!os.isWritable()) return 0;
  size_t total = os.write(CODE_FIELD).bytesWritten();
  total += os.writeShortHex(static_cast<short>(code_)).bytesWritten();
  total += os.write(NAME_FIELD).bytesWritten();
  total += os.write(cStr()).bytesWritten();
  total += os.write("\"\n").bytesWritten();
  return static_cast<unsigned int>(total);
}

CodedStr* CodedStr::Read(InStream& is) {
  unsigned short code = 0;
  if (!ReadField(is, CODE_FIELD) || !ReadCode(is, code) || !ReadField(is, NAME_FIELD)) {
    return nullptr;
  }
  char name[NAME_LIMIT + 1];
  is.readUntil(name, NAME_LIMIT, '"');
  size_t count = is.bytesRead();
  // The count includes the closing quote; input that ends before it is not a name.
  if (count < 1 || count > MAX_NAME_COUNT || name[count - 1] != '"') return nullptr;
  signed char lineEnd;
  is.readChar(lineEnd);  // consumed, not checked
  return new CodedStr(Str(name, count - 1), code);
}
