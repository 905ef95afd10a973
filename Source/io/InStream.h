// Abstract byte source of every log decoder, with the system's fixed binary encodings on top of one
// primitive `read`: little-endian integers and floats, truncated floats, 24-bit integers,
// hexadecimal text and the two compact variable-length integers of the binary log.
//
// Every operation returns the stream so calls chain; success is judged afterwards from
// `bytesRead()` (bytes delivered by the last operation) or `eof()`. A fixed-size read that comes
// up short leaves its target unchanged. Implementations provide `read`, `getName`, `isReadable`
// and `eof`; a derived class that overrides `read` hides nothing else, since every other reading
// operation has its own name. Not thread-safe as a whole: implementations lock per primitive.
#pragma once

#include <sys/single_threaded.h>

#include <cstddef>
#include <cstring>

class Str;

class InStream {
public:
  InStream() = default;
  InStream(const InStream&) = delete;
  InStream& operator=(const InStream&) = delete;
  virtual ~InStream() = default;

  // Reads up to `count` bytes into `buffer`; `bytesRead()` becomes the number obtained, which is
  // also added to the total. Fewer than `count` means the end of the data (or an error).
  virtual InStream& read(char* buffer, size_t count) = 0;
  // A name for messages (a file name, or "unknown").
  virtual const Str& getName() const = 0;
  // Whether there is anything to read from (an open file, a buffer).
  virtual bool isReadable() const = 0;
  // Reads one text line into `buf` (at most `bufSize` - 1 characters, then a 0 byte). A CR or LF
  // ends the line and is consumed but not stored; an LF as the very first byte is skipped (the
  // second half of a CR LF pair). `bytesRead()` is every byte consumed, the skipped LF included.
  virtual InStream& readLine(char* buf, unsigned bufSize);
  // Reads byte by byte into `buf` until `num` bytes are stored, a read fails, or the byte equals
  // `match`; `buf` must hold `num` + 1 bytes and is always terminated after the bytes stored.
  // `bytesRead()` is the number of bytes stored, so after a match the matching byte is the last
  // one counted; a failed read stores and counts nothing.
  virtual InStream& readUntil(char* buf, unsigned num, unsigned char match);
  // True when nothing more can be read: the end of the data was met by a read, or there is no
  // source at all.
  virtual bool eof() = 0;
  // eof(), answered without a call while the read-ahead window holds bytes (a stream with bytes
  // in its window has not met the end). The decoders ask after every field.
  bool atEnd() { return windowHolds(1) ? false : eof(); }
  // read() of exactly `count` bytes taken straight from the read-ahead window when it holds them
  // all; false, having read nothing, when it does not (the caller then uses read()).
  bool readFromWindow(void* buffer, size_t count) {
    if (!windowHolds(count)) return false;
    std::memcpy(buffer, window_, count);
    window_ += count;
    lastRead_ = count;
    totalBytesRead_ += count;
    return true;
  }

  size_t bytesRead() const { return lastRead_; }
  size_t getTotalBytesRead() const { return totalBytesRead_; }
  void zeroBytesRead() { lastRead_ = 0; }
  void zeroTotalBytesRead() { totalBytesRead_ = 0; }
  void incBytesRead(size_t count = 1) { lastRead_ += count; }
  void setBytesRead(size_t count) { lastRead_ = count; }

  // Fixed little-endian forms.
  InStream& readChar(signed char& value);
  InStream& readChar(unsigned char& value);
  InStream& readShort(short& value);
  InStream& readShort(unsigned short& value);
  // 3 bytes, sign-extended from bit 23.
  InStream& readInt24(int& value);
  InStream& readInt(int& value);
  InStream& readLongLong(long long& value);
  InStream& readFloat(float& value);
  InStream& readDouble(double& value);

  // Truncated floats: the 2, 3 or 6 most significant bytes, the missing low bytes taken as zero.
  InStream& readFloat2(float& value);
  InStream& readFloat3(float& value);
  InStream& readDouble6(double& value);

  // Hexadecimal text of 2 or 4 characters, either letter case. The characters obtained are
  // converted as base-16 C text (strtol: leading blanks, a sign and "0x" are taken, conversion
  // stops at the first other character) even when fewer arrived; `bytesRead()` is the number of
  // characters obtained, to be compared with 2 or 4.
  InStream& readCharHex(signed char& value);
  InStream& readUCharHex(unsigned char& value);
  InStream& readShortHex(short& value);
  InStream& readUShortHex(unsigned short& value);

  // Compact forms of the binary log (1 to 3 and 1 to 9 bytes). `bytesRead()` is the number of
  // bytes of the form obtained; a short read shows through `eof()`. If the first byte is missing
  // the value is unchanged; if a later byte is missing the value is decoded from what arrived.
  InStream& readUShortCompact(unsigned short& value);
  InStream& readLongLongCompact(long long& value);

protected:
  // Reads one field of a compact form into `bytes`: its first byte, then the `restLength(first)`
  // bytes (at most 8) that follow. `bytesRead()` and the total count as for `read`; returns the
  // bytes obtained, 0 when not even the first arrived. A step of its own so that a file stream
  // can read a whole field under one lock (the decoders read one or two per record); this one
  // makes two reads.
  virtual size_t readCompactField(unsigned char* bytes, unsigned (*restLength)(unsigned char));
  // Reads exactly `count` bytes into `bytes`; false (with `bytesRead()` the bytes obtained) when
  // fewer arrived, or when the stream delivered nothing at all (an unreadable stream keeps its
  // counts, so `bytesRead()` alone could still show a previous read of the same size).
  bool readFull(void* bytes, size_t count);
  // Reads `count` (at most 4) hexadecimal characters and returns their value.
  unsigned readHexDigits(unsigned count);

  size_t lastRead_ = 0;        // bytes delivered by the last read operation
  size_t totalBytesRead_ = 0;  // bytes delivered since the count was last zeroed
  // The bytes a buffered stream has read ahead and not yet delivered, [window_, windowEnd_); empty
  // for other streams. The decoders read two compact fields per record, so while the process has
  // one thread these decode straight from the window, without a call to the stream. A stream that
  // has a window keeps it in step with its own position, and its eof() is false while the window
  // holds bytes.
  const unsigned char* window_ = nullptr;
  const unsigned char* windowEnd_ = nullptr;

private:
  // Whether the window holds `count` bytes that this thread may take without the stream's lock.
  bool windowHolds(size_t count) const {
    return __libc_single_threaded && window_ != nullptr &&
           static_cast<size_t>(windowEnd_ - window_) >= count;
  }
  // Decodes a compact form whose bytes all lie in the window and moves past them; false when the
  // longest field does not fit in the window (or other threads may use the stream).
  bool ushortFromWindow(unsigned short& value);
  bool longLongFromWindow(long long& value);
};
