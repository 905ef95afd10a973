/*
 * Keeps one current text per column and joins them into a line whenever the base class ends a row.
 * writeToColumn only replaces a text, and writeRow does the output, so cells must arrive before
 * their row ends. The texts are not cleared between rows, which is how a silent column repeats its
 * value.
 */
#include "writers/TextTableLogWriter.h"

#include <cstring>
#include <string_view>

#include "format/DataEntry.h"
#include "io/OutStream.h"
#include "utils/Timestamp.h"

namespace {

const char* const NAN_TEXT = "nan";
// Decimals of both row times.
const int TIME_DECIMALS = 3;

// Whether a field must be quoted to stay one field: it holds the separator, a double quote or a
// line break (a text or raw bytes of a value).
bool NeedsQuotes(std::string_view text, std::string_view separator) {
  // For an empty or longer separator the double quote stands in, which the loop tests anyway. A
  // longer separator is searched for as a whole below.
  const char single = separator.size() == 1 ? separator[0] : '"';
  for (const char c : text) {
    if (c == '"' || c == '\n' || c == '\r' || c == single) return true;
  }
  return separator.size() > 1 && text.find(separator) != std::string_view::npos;
}

}  // namespace

TextTableLogWriter::TextTableLogWriter(const char* separator, int varCount, char** varList,
                                       char** unitList, bool hideUnits, bool interpolate)
    : TableLogWriter(varCount, varList, unitList, interpolate),
      separator_(separator != nullptr ? separator : ""), hideUnits_(hideUnits),
      valueStrings_(static_cast<size_t>(varCount_), Str(NAN_TEXT)) {
  buf_[0] = '\0';
}

unsigned TextTableLogWriter::writeHeader() {
  if (!isValid()) return 0;
  line_ = "Timestamp";
  line_.append(separator_.data(), separator_.length());
  line_ += "EpochSeconds";
  for (int column = 0; column < varCount_; ++column) {
    const char* name = varList_[column] != nullptr ? varList_[column] : "";
    appendField(name, std::strlen(name));
  }
  line_ += '\n';
  return writeLine(line_);
}

unsigned TextTableLogWriter::writeFooter() {
  // Makes repeated footer calls harmless, including the one from a forwarder's destructor.
  if (wroteFooter_) return 0;
  unsigned bytes = TableLogWriter::writeFooter();
  wroteFooter_ = true;
  // Asked after the base footer, because writing the pending rows can set lastTime_. Without
  // interpolation, this row holds the last cycle, which no later cycle start closes.
  if (footerRowWanted()) bytes += writeRow();
  return bytes;
}

unsigned TextTableLogWriter::writeRow() {
  if (!isValid()) return 0;
  const int length = lastTime_.toString(buf_, sizeof buf_, TIME_DECIMALS);
  Str seconds;
  seconds.intoString(lastTime_.asDouble(), TIME_DECIMALS);
  line_.assign(buf_, static_cast<size_t>(length));
  line_.append(separator_.data(), separator_.length());
  line_.append(seconds.data(), seconds.length());
  for (const Str& text : valueStrings_) appendField(text.data(), text.length());
  line_ += '\n';
  ++rowsWritten_;
  return writeLine(line_);
}

unsigned TextTableLogWriter::writeToColumn(const DataEntry* entry, int column) {
  if (column < 0 || column >= varCount_) return 0;
  Str& text = valueStrings_[static_cast<size_t>(column)];
  if (entry == nullptr) {
    text = NAN_TEXT;
  } else {
    text = entry->getDataValueString(units_[column], hideUnits_);
  }
  // The bytes are counted when writeRow puts the text into a line.
  return 0;
}

void TextTableLogWriter::appendField(const char* text, size_t length) {
  line_.append(separator_.data(), separator_.length());
  const std::string_view field(text, length);
  if (!NeedsQuotes(field, std::string_view(separator_.data(), separator_.length()))) {
    line_.append(text, length);
    return;
  }
  line_ += '"';
  // With a comma as separator, the text a"b,c becomes "a""b,c" and stays one field.
  for (char c : field) {
    if (c == '"') line_ += '"';
    line_ += c;
  }
  line_ += '"';
}

unsigned TextTableLogWriter::writeLine(const std::string& line) {
  if (!isValid()) return 0;
  return static_cast<unsigned>(logStream_->write(line.data(), line.size()).bytesWritten());
}
