// Abstract byte sink of every log writer, with the system's fixed binary encodings on top of one
// primitive `write`: little-endian integers and floats, truncated floats, 24-bit integers,
// upper-case hexadecimal text, the two compact variable-length integers of the binary log, and
// number text.
//
// Every operation returns the stream so calls chain; `bytesWritten()` is the number of bytes the
// last operation wrote (each encoding is handed to `write` in one call). A derived class that
// overrides `write(bytes, count)` should say `using OutStream::write;` so that `write(text)` stays
// visible. Not thread-safe as a whole: implementations lock per primitive.
#pragma once

#include <cstddef>

class Str;

class OutStream {
public:
  // The digits of the hexadecimal forms.
  static const char HEX_CHARS[];

  OutStream() = default;
  OutStream(const OutStream&) = delete;
  OutStream& operator=(const OutStream&) = delete;
  virtual ~OutStream() = default;

  // Writes `count` bytes; `bytesWritten()` becomes the number written.
  virtual OutStream& write(const char* bytes, size_t count) = 0;
  // Writes every byte as two upper-case hexadecimal digits, high nibble first; `bytesWritten()`
  // is the number of digits written. Nothing happens when the stream is not writable.
  virtual OutStream& writeHex(const char* bytes, size_t count);
  // Whether bytes can be written (an open file, a buffer).
  virtual bool isWritable() const = 0;
  // Writes zero-terminated text without its terminator (nothing for null).
  virtual OutStream& write(const char* text);
  // Writes zero-terminated text as hexadecimal digits, two per byte.
  virtual OutStream& writeHex(const char* text);

  size_t bytesWritten() const { return lastWritten_; }

  // Fixed little-endian forms.
  OutStream& writeChar(signed char value);
  OutStream& writeShort(short value);
  // The low 3 bytes.
  OutStream& writeInt24(int value);
  OutStream& writeInt(int value);
  OutStream& writeLongLong(long long value);
  OutStream& writeFloat(float value);
  OutStream& writeDouble(double value);

  // Truncated floats: the 2 or 3 most significant bytes of the float, the 6 most significant
  // bytes of the double, low byte first; the dropped bytes are cut off, not rounded.
  OutStream& writeFloat2(float value);
  OutStream& writeFloat3(float value);
  OutStream& writeDouble6(double value);

  // Two or four upper-case hexadecimal digits, most significant first.
  OutStream& writeCharHex(signed char value);
  OutStream& writeUCharHex(unsigned char value);
  OutStream& writeShortHex(short value);
  OutStream& writeUShortHex(unsigned short value);

  // Compact forms of the binary log: the shortest form that holds the value (1 to 3 bytes for the
  // unsigned 16-bit form, 1 to 9 for the signed 64-bit form).
  OutStream& writeUShortCompact(const unsigned short& value);
  OutStream& writeLongLongCompact(const long long& value);

  // The integer's text in `radix` (0 means 10, 1 means 2), as `Str::IntToAscii` makes it.
  OutStream& writeInteger(int number, unsigned radix = 10);

  // Text of strings (all their bytes), C text, single characters and decimal integers.
  OutStream& operator<<(const Str& text);
  OutStream& operator<<(const char* text);
  OutStream& operator<<(char c);
  OutStream& operator<<(int number);

protected:
  size_t lastWritten_ = 0;  // bytes written by the last write operation
};
