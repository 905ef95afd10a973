// DamageCountingReader: a decoder in front of the binary log decoder that tallies, per file, the
// bytes the file reader cannot make records of. After a record that does not frame the file reader
// steps one byte past its start and tries again, so each such attempt skips one byte; an attempt
// that ends at the end of the file without a record (a log cut inside a record) skips what it
// read. The run reports the tally at the end and ends with the damaged-input status when it is
// not empty. Everything else is the wrapped decoder's.
#pragma once

#include <cstddef>
#include <vector>

#include "format/LogReader.h"
#include "utils/Str.h"

class DamageCountingReader : public LogReader {
public:
  // The bytes skipped in one file.
  struct SkippedFile {
    Str file;
    size_t bytes;
  };

  // Decodes with `decoder`, which it owns from now on, adding what is skipped to `tally` (one
  // item per file, in the order the files are met), which must outlive this reader.
  DamageCountingReader(LogReader* decoder, std::vector<SkippedFile>& tally);
  ~DamageCountingReader() override;

  void setInStream(InStream& stream) override;
  bool isValid() override;
  bool hasError() override;
  void setError(bool error) override;
  // The decoder's read(), noting what it leaves to be skipped.
  unsigned read() override;

private:
  void add(const Str& file, size_t bytes);

  LogReader* decoder_;  // owned
  std::vector<SkippedFile>& tally_;
};
