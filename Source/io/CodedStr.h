// CodedStr: a name paired with its 16-bit code, as the slate directory keeps element, accessor and
// component names. Its one-line text form (` code=XXXX name="..."` and a line end) is what the
// directory records of the binary log carry; write and Read convert between the two.
#pragma once

#include "utils/Str.h"

class InStream;
class OutStream;

class CodedStr : public Str {
public:
  // The code of a name that has none.
  static constexpr unsigned short NO_CODE = 16383;

  CodedStr(const Str& name, unsigned short code);

  unsigned short getCode() const { return code_; }
  void setCode(unsigned short code) { code_ = code; }

  // Writes the text form (the name up to its first 0 byte); returns the number of bytes written,
  // 0 when the stream is not writable.
  unsigned int write(OutStream& os) const;
  // Reads one text form; a new CodedStr owned by the caller, or null (nothing created) when the
  // input is short or malformed. The stream is left wherever reading stopped.
  static CodedStr* Read(InStream& is);

private:
  unsigned short code_;
};
