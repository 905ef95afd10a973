// DamageCountingReader: a decoder in front of the binary log decoder that tallies, per file, the
// bytes the file reader cannot make records of. After a record that does not frame the file reader
// steps one byte past its start and tries again, so each such attempt skips one byte; an attempt
// that ends at the end of the file without a record (a log cut inside a record) skips what it
// read. The run reports the tally at the end and ends with the damaged-input status when it is
// not empty. It also lists the files it decodes from, in the order they are opened (a numbered
// series is read file after file), for the run's summary, and tells how many bytes it has read
// in all, for the progress line; noticing a new file costs nothing per record, since the file
// reader starts the byte count of every file it opens at zero. Everything else is the wrapped
// decoder's.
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
  // item per file, in the order the files are met) and, when `files` is given, the name of every
  // file it starts to decode to `files`; both must outlive this reader.
  DamageCountingReader(LogReader* decoder, std::vector<SkippedFile>& tally,
                       std::vector<Str>* files = nullptr);
  ~DamageCountingReader() override;

  void setInStream(InStream& stream) override;
  bool isValid() override;
  bool hasError() override;
  void setError(bool error) override;
  // The decoder's read(), noting what it leaves to be skipped.
  unsigned read() override;
  // The bytes read from the files decoded from so far (a re-read after damage counts again).
  size_t bytesRead() const;

private:
  void add(const Str& file, size_t bytes);

  LogReader* decoder_;  // owned
  std::vector<SkippedFile>& tally_;
  std::vector<Str>* files_;  // the files decoded from; null when they are not listed
  size_t earlierBytes_;      // read from the files before the current one
  size_t currentBytes_;      // read from the current file before the last decode
};
