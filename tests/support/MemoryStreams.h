// In-memory streams for tests of decoders and writers: MemoryInStream reads from a byte buffer,
// MemoryOutStream collects what is written into one.
//
// MemoryInStream behaves like a stdio file: a read that comes up short (asks for more than is
// left) delivers what is left and sets the end-of-data flag, so eof() turns true only after a
// read has met the end, never merely because the position reached it. seek() and clearErr()
// clear the flag. setReadable(false) makes it act like a stream without a file: reads deliver
// nothing, counts stay unchanged, eof() is true.
//
// MemoryOutStream appends every write to bytes(). setCapacity(n) makes later writes stop once n
// bytes are held (a full disk: the write reports the bytes it stored); setWritable(false) makes
// it act like a stream without a file (nothing written, bytesWritten() unchanged).
//
//   MemoryOutStream out;
//   out.writeLongLongCompact(64);        // out.bytes() == "\x01\x01"
//   MemoryInStream in(out.bytes());
//   long long v; in.readLongLongCompact(v);
//
// FromHex and ToHex convert between bytes and readable hexadecimal text ("01 7F"), so that tests
// can state expected bytes plainly.
#pragma once

#include <cstddef>
#include <string>

#include "io/InStream.h"
#include "io/OutStream.h"
#include "utils/Str.h"

namespace testing_support {

class MemoryInStream : public InStream {
public:
  explicit MemoryInStream(std::string bytes = std::string(), const char* name = "memory");

  InStream& read(char* buffer, size_t count) override;
  const Str& getName() const override { return name_; }
  bool isReadable() const override { return readable_; }
  bool eof() override { return !readable_ || atEnd_; }

  // Replaces the data, rewinds and clears the end flag and both counts.
  void setData(std::string bytes);
  void setReadable(bool readable) { readable_ = readable; }
  // Moves to `offset` (false past the end) and clears the end flag.
  bool seek(size_t offset);
  size_t tell() const { return position_; }
  void clearErr() { atEnd_ = false; }
  // Bytes not read yet.
  size_t remaining() const { return bytes_.size() - position_; }

private:
  std::string bytes_;
  size_t position_ = 0;
  bool atEnd_ = false;    // a read met the end of the data
  bool readable_ = true;
  Str name_;
};

class MemoryOutStream : public OutStream {
public:
  explicit MemoryOutStream(const char* name = "memory");

  using OutStream::write;
  using OutStream::writeHex;
  OutStream& write(const char* bytes, size_t count) override;
  bool isWritable() const override { return writable_; }

  // Everything written so far.
  const std::string& bytes() const { return bytes_; }
  const Str& getName() const { return name_; }
  // Forgets what was written (the capacity stays).
  void clear() { bytes_.clear(); }
  void setWritable(bool writable) { writable_ = writable; }
  // The most bytes the stream will hold; writes beyond it are cut short.
  void setCapacity(size_t capacity) { capacity_ = capacity; }

private:
  std::string bytes_;
  size_t capacity_ = static_cast<size_t>(-1);
  bool writable_ = true;
  Str name_;
};

// The bytes written as pairs of hexadecimal digits, blanks ignored: FromHex("01 7f") == "\x01\x7F".
std::string FromHex(const char* hexText);
// The bytes as upper-case digit pairs separated by blanks: "01 7F".
std::string ToHex(const std::string& bytes);

}  // namespace testing_support
