// NetCdfTableLogWriter: the NetCDF classic output (".nc"): the table of TableLogWriter as one
// record along the unlimited dimension "Time" per row and one variable per column, and the
// latest values of the configuration elements (the attribute elements) as global attributes,
// following the CF conventions for a trajectory.
//
// It is a TableLogWriter renderer that writes its file itself through the NetCDF layer (no file
// writer), and a HasFilename so that the driver can rename the finished file. The file is
// defined once the columns resolve and the directory tells their types; entries that come
// earlier are ignored. A column keeps its value from row to row until a new one arrives.
#pragma once

#include "layers/NetCdf.h"
#include "units/BinaryDataType.h"
#include "utils/Str.h"
#include "writers/HasFilename.h"
#include "writers/TableLogWriter.h"

class DataEntry;
class DataValue;
class ElementURI;
class NetCdfWriter;
class Unit;

class NetCdfTableLogWriter : public TableLogWriter, public HasFilename {
public:
  // Creates the file at `filename` (NetCDF-4 with `version4`, classic otherwise) for the
  // `varCount` columns of `varList` (each in the unit `unitList` names, or its own), interpolated
  // or per cycle, with the `attCount` attribute elements of `attList`. The lists are not copied
  // and must outlive the writer.
  NetCdfTableLogWriter(const Str& filename, bool version4, int varCount, char** varList,
                       char** unitList, bool interpolate, int attCount, char** attList);
  // Writes the footer unless the file is closed, and releases the file.
  ~NetCdfTableLogWriter() override;

  // Defines what can be defined and leaves define mode once everything is.
  unsigned writeHeader() override;
  // Defines the file when it can; an attribute element's entry sets its attribute, any other
  // entry goes to the table.
  unsigned write(const LogEntry* entry, const Unit* unit) override;
  // The pending rows and a final record, then the file is closed; or, when it was never
  // defined, what was missing is printed.
  unsigned writeFooter() override;
  // Element codes belong to one input's directory: the attribute elements are looked up afresh.
  void resetInputs() override;
  // Nothing: a column keeps its last value.
  void clearRow() override;
  // One record: the row time and every column's current value.
  unsigned writeRow() override;
  // The entry's value becomes the column's current value (NaN for an empty reader cell).
  unsigned writeToColumn(const DataEntry* entry, int column) override;
  const Str& getFilename() const override { return filename_; }
  // The file could not be created, or the library refused a definition or a write.
  bool hasFailed() const override { return failed_; }
  // The records written along the time dimension: the table's rows.
  unsigned long recordsWritten() const override { return rowsWritten_; }
  const char* recordsName() const override { return "rows"; }

private:
  // Defines what is still missing; false while something waits for the directory.
  bool netCdfInitialize();
  // Defines the global attribute of attribute element `index`; false while it waits.
  bool defineAttribute(int index);
  // The global attribute for a value of `binaryType`, with its initial value; null after the
  // message for a type outside the table.
  NetCdf::NetCdfAtt* addTypedAtt(const char* name, BinaryDataType binaryType,
                                 const ElementURI& uri);
  // Defines the variable of `column`; false while it waits.
  bool defineColumn(int column);
  void addVar(int column, const ElementURI& uri, BinaryDataType binaryType, const Unit& unit,
              unsigned short universalCode);
  void addAttributes(NetCdf::NetCdfVar& var, int column, const Unit& unit, const ElementURI& uri,
                     unsigned short universalCode);
  // Sets attribute `index` from the entry's value, and its "_units" partner.
  void setAttValue(const DataEntry& entry, int index);
  // Looks the attribute elements up again (after resetInputs).
  void resolveAttributeCodes();
  void printMissing() const;
  void noteFailure();

  Str filename_;                  // output path
  int attCount_;                  // attribute elements
  char** attList_;                // their names; not owned
  unsigned short* attUriCodes_;   // per attribute element its code; NO_CODE until resolved
  int* attCodeLookup_;            // per element code the attribute element, -1 where none
  NetCdfWriter* netCdfWriter_;    // owned; the file, or null when it could not be made
  bool netCdfInitialized_;        // definitions complete and define mode left
  bool finalized_;                // the file has been closed
  NetCdf::NetCdfAtt** atts_;      // per attribute element the attribute with its value, or null
  NetCdf::NetCdfAtt** attUnits_;  // per attribute element its "_units" attribute, or null
  NetCdf::NetCdfVar** vars_;      // per column its variable, or null
  bool attCodesStale_;            // the attribute codes belong to an earlier input
  bool failed_;                   // the failure has been noted
  unsigned long rowsWritten_ = 0;  // records handed to the file along the time dimension
};
