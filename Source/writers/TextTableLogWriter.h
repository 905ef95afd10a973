// TextTableLogWriter: the comma-separated table of the -c option, a TableLogWriter renderer. The
// header names the columns ("Timestamp", "EpochSeconds", then every variable as given); each row
// is the row time as UTC text and as seconds since the epoch, both with 3 decimals, then every
// column's current text: the value in the column's unit (its own unit when none was resolved)
// followed by a blank and the unit's abbreviation unless units are hidden, "NULL" for an entry
// without a value and "nan" before a column's first value. A column that receives nothing for a
// row repeats its previous text. Texts are written as they are, except that a field holding the
// separator, a double quote or a line break (a text or the raw bytes of a value) is quoted, its
// double quotes doubled, so that every row keeps its fields for the programs that read it.
//
// A FileLogWriter gives it its stream; nothing is written while the stream is not writable.
#pragma once

#include <string>
#include <vector>

#include "utils/Str.h"
#include "writers/CountsRows.h"
#include "writers/TableLogWriter.h"

class TextTableLogWriter : public TableLogWriter, public CountsRows {
public:
  // `separator` stands between the fields (the driver passes ","); `hideUnits` leaves the unit
  // abbreviations out of the cells (-h).
  TextTableLogWriter(const char* separator, int varCount, char** varList, char** unitList,
                     bool hideUnits, bool interpolate);

  // The header line; the bytes written.
  unsigned writeHeader() override;
  // Once: the pending rows, then a last row (the last cycle's, or a repetition of the last
  // interpolated row) when a row time is known. The bytes written.
  unsigned writeFooter() override;
  // The line of the current row; the bytes written.
  unsigned writeRow() override;
  // Takes the cell's text for the next rows ("nan" for null); writes nothing.
  unsigned writeToColumn(const DataEntry* entry, int column) override;
  unsigned long rowsWritten() const override { return rowsWritten_; }

private:
  // Appends the separator and one field to line_, quoted when it must be.
  void appendField(const char* text, size_t length);
  // Writes `line` when the stream is writable; the bytes written.
  unsigned writeLine(const std::string& line);

  Str separator_;
  bool hideUnits_;                 // -h
  std::vector<Str> valueStrings_;  // the current text of every column
  std::string line_;               // scratch for one line, kept to reuse its storage
  char buf_[80];                   // the row time as text
  unsigned long rowsWritten_ = 0;  // rows written, the header not counted
};
