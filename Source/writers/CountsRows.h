// CountsRows: mix-in of the format writers that write the rows of a table rather than one record
// per log record they are given (the CSV table), so that the file writer around one can tell the
// run's summary what its file holds.
#pragma once

class CountsRows {
public:
  virtual ~CountsRows() = default;
  // The rows written so far, the header not counted.
  virtual unsigned long rowsWritten() const = 0;
};
