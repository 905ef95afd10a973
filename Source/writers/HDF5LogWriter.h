// HDF5LogWriter: the HDF5 output (".h5") and its Matlab-readable form (".mat"). Every requested
// variable, and every attribute element (configuration and setting), becomes a group holding a
// "value" dataset and a "time" dataset that grow by one row per data entry; the groups nest
// after the components of the variable's name, "A.B.c" giving /A/B/c, so that Matlab reads each
// variable as a struct with the fields value, units and time. It writes through the HDF5 object
// layer (HDF5File) and is not wrapped in a file writer.
//
// The filter it derives from resolves the names and dispatches each data entry with the index of
// its variable: index i below varCount_ is column i, varCount_ + j attribute element j. The
// datasets are defined once every name has found its directory record, and the file's header is
// written then; entries before that are ignored.
//
// A file that cannot be created, closed or (in Matlab mode) made from its temporary file is
// reported as an ERROR message naming the file; hasFailed() and HasFilename::AnyFailed() keep it
// for the run's exit status. When the Matlab file cannot be made, the temporary file is kept,
// since it holds the only copy of the data, and the message says where it is.
#pragma once

#include "units/BinaryDataType.h"
#include "utils/Str.h"
#include "writers/FilterLogWriter.h"
#include "writers/HasFilename.h"

class DataEntry;
class ElementURI;
class HDF5Dataset;
class HDF5File;
class HDF5Group;
class Unit;

class HDF5LogWriter : public FilterLogWriter, public HasFilename {
public:
  // Creates the file `filename` (Matlab-readable with `matlab`) for the `varCount` variables of
  // `varList`, in the units of `unitList` (null, or null items: their own), and the `attCount`
  // attribute elements of `attList`. The lists are not copied and must outlive the writer.
  HDF5LogWriter(const Str& filename, bool matlab, int varCount, char** varList, char** unitList,
                int attCount, char** attList);
  // Finishes the file when the footer has not, then releases the tree.
  ~HDF5LogWriter() override;

  // Defines the datasets of every variable once all can be defined, then writes the header
  // (the pending attributes); 0.
  unsigned writeHeader() override;
  // Ignores the entry until the names are resolved and the datasets defined, then dispatches it.
  unsigned write(const LogEntry* entry, const Unit* unit) override;
  // Closes the file (making the Matlab file); without a definition, says why nothing was written.
  unsigned writeFooter() override;
  // One row of "value" and of "time" of variable `index`; the bytes of the two rows.
  unsigned writeData(const DataEntry* entry, int index, const Unit* unit) override;
  // The same for attribute element `index`.
  unsigned writeAtt(const DataEntry* entry, int index, const Unit* unit) override;
  const Str& getFilename() const override { return filename_; }

  // This writer's file could not be created, closed or made.
  bool hasFailed() const override { return failed_; }
  // The values written with their times, for the run's summary.
  unsigned long recordsWritten() const override { return recordsWritten_; }

private:
  // Defines the datasets of every index that has none yet; false when some still wait for the
  // directory.
  bool initializeHDF5LogWriter();
  // A name listed a second time (of the same kind, for the same element) shares the datasets of
  // the first: the filter hands the element's entries to one of the two indices only, and the
  // rows must not be lost whichever it is. False when there is no earlier name.
  bool shareDatasets(int index);
  // The element code of an index; NO_CODE while its name is unresolved.
  unsigned short codeOf(int index) const;
  // Defines index `index` from its directory record; false when there is none.
  bool defineFromDirectory(int index);
  // The groups of `identifier`, then its "value", "units" (Matlab mode) and "time" datasets;
  // false, defining nothing, when the last group already holds a "value".
  bool addVar(int index, const ElementURI& identifier, BinaryDataType binaryType, const Unit& unit,
              bool compress);
  // The innermost group of the name's components ("A.B.c", ":" and "/" count as "."), each
  // created with metadata; null when there is none.
  HDF5Group* addGroups(const Str& name);
  // Reports `message` at ERROR and marks the writer failed.
  void reportFailure(const Str& message);

  Str filename_;                   // the output path
  HDF5File* hdf5File_;             // owned
  bool hdf5LogWriterInitialized_;  // every variable is defined and the header written
  bool finalized_;                 // the file has been closed
  int indexCount_;                 // varCount_ + attCount_
  HDF5Dataset** vars_;             // per index, the "value" dataset (owned by the tree) or null
  HDF5Dataset** timeVars_;         // per index, the "time" dataset or null
  bool failed_;                    // the file could not be created, closed or made
  unsigned long recordsWritten_ = 0;  // values written with their times
};
