// NetCdfLogWriter: the NetCDF-4 output (".nc4"). Every requested variable and attribute element
// gets a variable of its own with its own time axis, placed in a root group named after the
// component before the last part of its name, and one record per data entry logged for it; array
// (blob) values fill further dimensions. The file follows the CF conventions for a trajectory.
//
// As a FilterLogWriter it resolves the names to element codes and receives each matching data
// entry with its variable index (writeData, writeAtt); it writes its file itself through the
// NetCDF layer, and the driver renames the finished file through HasFilename. Variables are
// defined once the names resolve and the directory tells their types; entries that come earlier
// are ignored.
#pragma once

#include "layers/NetCdf.h"
#include "units/BinaryDataType.h"
#include "utils/Str.h"
#include "writers/FilterLogWriter.h"
#include "writers/HasFilename.h"

class DataAccess;
class DataValue;
class ElementURI;
class NetCdfWriter;
class Unit;

class NetCdfLogWriter : public FilterLogWriter, public HasFilename {
public:
  // Creates the file at `filename` (NetCDF-4 with `version4`) for the `varCount` names of
  // `varList` (each in the unit `unitList` names, or its own) and the `attCount` attribute
  // elements of `attList`. The lists are not copied and must outlive the writer.
  NetCdfLogWriter(const Str& filename, bool version4, int varCount, char** varList,
                  char** unitList, int attCount, char** attList);
  // Writes the footer unless done, and closes the file.
  ~NetCdfLogWriter() override;

  // Nothing: the file is defined once the variables resolve.
  unsigned writeHeader() override { return 0; }
  // Defines the file when it can, then dispatches the entry by its variable.
  unsigned write(const LogEntry* entry, const Unit* unit) override;
  // Closes the file; or, when it was never defined, prints which variables were missing.
  unsigned writeFooter() override;
  // Appends the entry's value and time to variable `index`.
  unsigned writeData(const DataEntry* entry, int index, const Unit* unit) override;
  // Appends to the variable of attribute element `index`.
  unsigned writeAtt(const DataEntry* entry, int index, const Unit* unit) override;
  const Str& getFilename() const override { return filename_; }
  // The file could not be created, or the library refused a definition or a write.
  bool hasFailed() const override;
  // The values written, each with its time, into the variables of the groups.
  unsigned long recordsWritten() const override { return recordsWritten_; }

private:
  // Defines the variables that can be defined now; false while some still wait for the
  // directory.
  bool netCdfInitialize();
  // Defines index `index` from the directory, or from its requested unit; false while it waits.
  bool defineIndex(int index);
  // The first directory record with a binary type whose element code (universal code with
  // `byUniversal`) is `code`; null when none.
  static const DataAccess* FindAccess(unsigned short code, bool byUniversal);
  // Defines variable `index` from `uri` with the given type, unit and universal code.
  void addVar(int index, const ElementURI& uri, BinaryDataType binaryType, const Unit& unit,
              unsigned short universalCode);
  // The group that takes a variable of `name` (its components), made as needed; this writer's
  // root for a name without "."; null after the failure message.
  NetCdfWriter* groupFor(const Str& name, int index);
  // The variable's type, or NC_ABSENT_TYPE after the message for an unsupported one.
  static NetCdf::NetCdfType TypeOf(const ElementURI& uri, BinaryDataType binaryType);
  // The value holder of a variable of `type` for `uri`.
  static DataValue* NewHolder(NetCdf::NetCdfType type, const ElementURI& uri,
                              BinaryDataType binaryType, const Unit& unit);
  void addAttributes(NetCdfWriter& group, NetCdf::NetCdfVar& var, int index, const Unit& unit,
                     const ElementURI& uri, unsigned short universalCode);
  bool addTimeVar(NetCdfWriter& group, int index, const char* shortName,
                  const NetCdf::NetCdfDim& timeDim);
  // The name the command line gave index `index`.
  const char* requestedName(int index) const;
  // The code index `index` resolved to; NO_CODE when it did not.
  unsigned short codeOf(int index) const;
  int indexCount() const { return varCount_ + attCount_; }
  void printMissing() const;
  // Notes a failure of the file once, for the run's status.
  void noteFailure();

  Str filename_;                   // output path
  NetCdfWriter* netCdfWriter_;     // owned; the file, or null when it could not be made
  bool netCdfInitialized_;         // all definitions made and define mode left
  bool finalized_;                 // the file has been closed
  NetCdf::NetCdfVar** vars_;       // per index, the data variable, or null
  ElementURI** varUris_;           // per index, owned copies of the identifiers, or null
  NetCdf::NetCdfVar** timeVars_;   // per index, the variable's time variable, or null
  NetCdfWriter** groups_;          // per index, the group (or root) holding the variable
  bool failed_;                    // the failure has been noted
  unsigned long recordsWritten_ = 0;  // values written with their times
};
