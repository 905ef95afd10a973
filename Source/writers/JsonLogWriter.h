// JsonLogWriter: the JSON output (-j compact, -J formatted). It collects the values of the chosen
// variables and attributes into one JSON document held in memory and prints it when the output
// is finished, which is why the usage marks the option "for small logs only".
//
// The document is a tree of objects after the dotted element names (":" and "/" count as "."):
// Nav.depth is the member depth of the object Nav, and names that differ only in case share
// their objects (the first one made). Each variable's own object holds "value" (one element per
// value written: a number, a text, or for an array element one nested array in row-major order),
// "units" (the abbreviation of the unit of the values) and "time" (milliseconds since the epoch).
//
// It is a FilterLogWriter without an output writer: the filter maps each data entry to its
// variable or attribute index and calls writeData / writeAtt here. The wrapping FileLogWriter
// gives it the stream the document is printed to, in its footer. The document is built with
// cJSON and printed by JsonPrinter.
#pragma once

#include "units/BinaryDataType.h"
#include "writers/FilterLogWriter.h"

struct cJSON;
class DataAccess;
class DataValue;
class ElementURI;
class Str;

class JsonLogWriter : public FilterLogWriter {
public:
  // `formatted` selects the tab-indented form. The lists are not copied (see FilterLogWriter).
  JsonLogWriter(bool formatted, int varCount, char** varList, char** unitList, int attCount,
                char** attList);
  // Prints the document if the footer has not been written yet, then releases it.
  ~JsonLogWriter() override;

  // Nothing comes before the document: 0.
  unsigned writeHeader() override;
  // Files the values of a data entry once the variables are known; 0 (the document is printed by
  // the footer).
  unsigned write(const LogEntry* entry, const Unit* unit) override;
  // Prints the document once; when it was never started (no data entry reached the writer),
  // prints "No Json file written" and the variables it could not place on standard output
  // instead, and writes nothing. The bytes written.
  unsigned writeFooter() override;
  // Keeps the document; variables still without a place in it are looked for again in the next
  // input's directory.
  void resetInputs() override;
  // Appends the entry's time and value to variable `index`; `unit` is not used (the variable's
  // own unit is). 0.
  unsigned writeData(const DataEntry* entry, int index, const Unit* unit) override;
  // writeData for attribute `attIndex`.
  unsigned writeAtt(const DataEntry* entry, int attIndex, const Unit* unit) override;

private:
  // Places every variable and attribute not yet in the document, from the slate's access records.
  void initializeJsonLogWriter();
  // Places variable or attribute `index`, if the slate describes it; true when placed.
  bool placeFromSlate(int index);
  // The first access record of a known type for the element `code` (for a universal variable,
  // the first that feeds it), or null.
  static const DataAccess* FindAccess(unsigned short code, bool byUniversal);
  // Adds the variable's object under the path of `name`, with its "value", "units" and "time".
  void addVar(int index, const char* name, const ElementURI& uri, const Unit* unit);
  // The object of the path of `name` but its last part (made where missing); `last` receives the
  // last part.
  cJSON* parentObject(const char* name, Str& last);
  // Appends a blob value to variable `index` as one nested array of `dimensions` levels.
  void appendBlob(int index, const DataValue* value, int dimensions);
  // The number of dimensions of variable `index`'s values (0 for scalars).
  int dimensionsOf(int index) const;
  // Prints the messages of a document that was never started.
  void reportNothingWritten() const;

  cJSON* json_;                     // the root object, owned
  bool jsonLogWriterInitialized_;   // the variables have been placed
  bool finalized_;                  // never set: the destructor writes the footer
  bool formatted_;                  // the tab-indented form
  int entryCount_;                  // variables and attributes together
  cJSON** vars_;                    // per index, its "value" array, or null while not placed
  cJSON** timeVars_;                // per index, its "time" array
  const Unit** units_;              // per index, the unit the values are given in
  ElementURI** uris_;               // per index, its description (dimensions), owned
};
