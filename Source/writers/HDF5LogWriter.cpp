/*
 * Turns the data entries chosen by the filter into rows of paired value and time datasets in a
 * tree of HDF5 groups. Setup is driven by the entries themselves: write resolves the names, has
 * writeHeader define the datasets, and only then lets the base class dispatch to writeData or
 * writeAtt. Variables and attributes share one index range, so vars_ and timeVars_ serve both, and
 * a null slot means that the index has no datasets. writeFooter closes the file at most once, and
 * the destructor calls it when the file has not been closed.
 */
#include "writers/HDF5LogWriter.h"

#include <cstring>

#include "data/DataAccess.h"
#include "data/DataValue.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "dispatch/Logger.h"
#include "format/DataEntry.h"
#include "layers/HDF5Dataset.h"
#include "layers/HDF5File.h"
#include "layers/HDF5Group.h"
#include "layers/HDF5Print.h"
#include "units/Units.h"

namespace {

// The facility of the writer's own messages.
const char* const FACILITY = "krovnal";

// The number of extra dimensions of an element's values: three, two or one array dimension, or
// none for a scalar.
int ExtraDimensions(const ElementURI& identifier) {
  // The highest dimension that is set decides, so the tests must run from the third down: sizes 4
  // and 3 with no third give 2. A blob without a fixed first dimension still counts as one array
  // dimension.
  if (identifier.getDimension3() != 0) return 3;
  if (identifier.getDimension2() != 0) return 2;
  if (identifier.getBlobType() != NOT_BLOB || identifier.getDimension1() != 0) return 1;
  return 0;
}

}  // namespace

// The base class is built first, so varCount_ and attCount_ are already set when indexCount_ adds
// them. The trailing parentheses zero both arrays, which the "null means undefined" rule depends
// on.
HDF5LogWriter::HDF5LogWriter(const Str& filename, bool matlab, int varCount, char** varList,
                             char** unitList, int attCount, char** attList)
    : FilterLogWriter(nullptr, varCount, varList, unitList, false, attCount, attList),
      filename_(filename),
      hdf5File_(new HDF5File(filename, matlab)),
      hdf5LogWriterInitialized_(false),
      finalized_(false),
      indexCount_(varCount_ + attCount_),
      vars_(new HDF5Dataset*[indexCount_ > 0 ? indexCount_ : 1]()),
      timeVars_(new HDF5Dataset*[indexCount_ > 0 ? indexCount_ : 1]()),
      failed_(false) {
  // The writer stays usable after a failed creation: write, writeHeader and writeFooter each test
  // isCreated() and do nothing, so the error is reported just once.
  if (!hdf5File_->isCreated()) {
    Str message("Could not create output file ");
    message << hdf5File_->getTempFilename() << ": " << std::strerror(hdf5File_->getCreateError());
    reportFailure(message);
  }
}

HDF5LogWriter::~HDF5LogWriter() {
  // After a footer whose closing failed, this call returns at once because wroteFooter_ is set, so
  // the closing is not tried again.
  if (!finalized_) writeFooter();
  // Only the pointer arrays go here. The datasets belong to the tree, and two slots may hold the
  // same one.
  delete[] vars_;
  delete[] timeVars_;
  delete hdf5File_;
}

unsigned HDF5LogWriter::write(const LogEntry* entry, const Unit* unit) {
  if (entry == nullptr || wroteFooter_ || !hdf5File_->isCreated()) return 0;
  if (!initializedFilterLogWriter_) {
    // The names are looked up again only when the slate's element count has changed, which spares
    // a look-up for each entry while nothing new is known.
    if (Slate::GetElementURICount() != slateElementURICount_) initializeFilterLogWriter();
    if (!initializedFilterLogWriter_) return 0;
  }
  if (!hdf5LogWriterInitialized_) {
    writeHeader();
    if (!hdf5LogWriterInitialized_) return 0;
  }
  return FilterLogWriter::write(entry, unit);
}

unsigned HDF5LogWriter::writeHeader() {
  if (hdf5LogWriterInitialized_ || !hdf5File_->isCreated()) return 0;
  // An incomplete definition leaves the flag unset, so the next entry tries again; indices that
  // already have datasets are skipped then.
  if (!initializeHDF5LogWriter()) return 0;
  hdf5File_->writeHeader();
  hdf5LogWriterInitialized_ = true;
  return 0;
}

bool HDF5LogWriter::initializeHDF5LogWriter() {
  bool complete = true;
  for (int index = 0; index < indexCount_; ++index) {
    // Sharing must be tried before the directory: addVar refuses a group that already holds a
    // "value", so a repeated name would otherwise be left without datasets.
    if (vars_[index] != nullptr || shareDatasets(index) || defineFromDirectory(index)) continue;
    const bool column = index < varCount_;
    if (column && units_[index] != nullptr) {
      // Not in the directory: a variable of the requested unit under the name as given.
      const ElementURI identifier = ElementURI::Create(Str(), Str(varList_[index]));
      addVar(index, identifier, units_[index]->getDefaultDataType(), *units_[index], true);
    } else if (!Slate::DirectoryRead_) {
      // A name without a requested unit can wait only while the directory is unread. Afterwards
      // its slot stays null and no longer holds up the others.
      complete = false;
    }
  }
  if (complete) {
    hdf5File_->addAttribute("Conventions", Str("CF-1.4"));
    hdf5File_->addAttribute("CF:featureType", Str("trajectory"));
  }
  return complete;
}

bool HDF5LogWriter::shareDatasets(int index) {
  const bool column = index < varCount_;
  const int first = column ? 0 : varCount_;
  const unsigned short code = codeOf(index);
  // Unresolved names all carry NO_CODE and would otherwise pass for the same element.
  if (code == ElementURI::NO_CODE) return false;
  for (int earlier = first; earlier < index; ++earlier) {
    if (vars_[earlier] == nullptr || codeOf(earlier) != code) continue;
    // A universal and a plain element select their directory records by different codes, so equal
    // numbers alone do not make them one variable.
    if (column && isUniversal_[earlier] != isUniversal_[index]) continue;
    vars_[index] = vars_[earlier];
    timeVars_[index] = timeVars_[earlier];
    return true;
  }
  return false;
}

unsigned short HDF5LogWriter::codeOf(int index) const {
  return index < varCount_ ? uriCodes_[index] : attUriCodes_[index - varCount_];
}

bool HDF5LogWriter::defineFromDirectory(int index) {
  const bool column = index < varCount_;
  const unsigned short code = codeOf(index);
  const ElementURI* identifier = Slate::GetElementURI(code);
  if (code == ElementURI::NO_CODE || identifier == nullptr) return false;
  const bool universal = column && isUniversal_[index];
  for (unsigned short accessCode = 0; accessCode < Slate::NextDataAccessCode_; ++accessCode) {
    const DataAccess* access = Slate::GetDataAccess(accessCode);
    if (access == nullptr || access->getBinaryType() == NO_TYPE) continue;
    const unsigned short accessed =
        universal ? access->getUniversalCode() : access->getElementCode();
    if (accessed != code) continue;
    // Only columns can ask for a unit; attributes keep the recorded one and are stored
    // uncompressed. The first matching record ends the search, even when addVar defines nothing.
    const Unit* unit = column && units_[index] != nullptr ? units_[index] : access->getUnit();
    return addVar(index, *identifier, access->getBinaryType(), *unit, column);
  }
  return false;
}

bool HDF5LogWriter::addVar(int index, const ElementURI& identifier, BinaryDataType binaryType,
                           const Unit& unit, bool compress) {
  HDF5Group* group = addGroups(identifier);
  // A second name for the same element is not written twice.
  if (group == nullptr || group->findDataset(Str("value")) != nullptr) return false;
  const bool matlab = hdf5File_->isMatlab();
  const Str abbreviation(unit.getAbbreviation());
  // The rank counts the growing row dimension too, so an element of 4 by 3 values gets a dataset
  // of rank 3.
  HDF5Dataset* value =
      group->addDataset(Str("value"), binaryType, unit, compress, identifier.getBlobType(),
                        1 + ExtraDimensions(identifier), identifier.getDimension1(),
                        identifier.getDimension2(), identifier.getDimension3());
  if (value == nullptr) return false;
  value->addAttribute("units", abbreviation);
  if (matlab) {
    group->addScalarDataset(Str("units"), abbreviation.data(), abbreviation.length(), Units::NONE);
  }
  const Unit& timeUnit = matlab ? Units::MATLAB_TIME : Units::EPOCH_SECOND;
  HDF5Dataset* time = group->addDataset(Str("time"), DOUBLE8, timeUnit, compress, NOT_BLOB, 1);
  if (time == nullptr) return false;
  time->addAttribute("units", Str(timeUnit.getAbbreviation()));
  // Both slots are filled only once both datasets exist, which is why writeData can test vars_
  // alone before it uses timeVars_.
  vars_[index] = value;
  timeVars_[index] = time;
  return true;
}

HDF5Group* HDF5LogWriter::addGroups(const Str& name) {
  HDF5Group* group = hdf5File_;
  size_t start = 0;
  // The loop runs one step past the last character so that the final component is closed like the
  // others: "A.B.c" yields groups at positions 1, 3 and 5.
  for (size_t i = 0; i <= name.length(); ++i) {
    const char c = name[i];
    if (i < name.length() && c != '.' && c != ':' && c != '/') continue;
    // An empty component (two separators in a row) names no group.
    if (i > start) group = group->addGroup(Str(name.data() + start, i - start), true);
    if (group == nullptr) return nullptr;
    start = i + 1;
  }
  // An empty name, or one of separators only, never leaves the root; null keeps its datasets from
  // landing there.
  return group == hdf5File_ ? nullptr : group;
}

unsigned HDF5LogWriter::writeData(const DataEntry* entry, int index, const Unit*) {
  if (index < 0 || index >= indexCount_ || vars_[index] == nullptr || wroteFooter_) return 0;
  const DataValue* value = entry->getDataValue();
  DataValue* holder = vars_[index]->getDataValue();
  DataValue* time = timeVars_[index]->getDataValue();
  // Everything is checked before either dataset is touched, so that row n of "time" stays the time
  // of row n of "value". The unit argument is ignored because the dataset's unit was fixed at its
  // definition.
  if (value == nullptr || holder == nullptr || time == nullptr) return 0;
  value->copyTo(*holder);
  time->setFrom(Units::SECOND, entry->getTimestamp().asDouble());
  vars_[index]->writeDataValue();
  timeVars_[index]->writeDataValue();
  ++recordsWritten_;
  return static_cast<unsigned>(holder->getTypeSize() + time->getTypeSize());
}

unsigned HDF5LogWriter::writeAtt(const DataEntry* entry, int index, const Unit* unit) {
  // With 3 variables, attribute 1 is index 4.
  return writeData(entry, varCount_ + index, unit);
}

unsigned HDF5LogWriter::writeFooter() {
  if (wroteFooter_) return 0;
  wroteFooter_ = true;
  if (!hdf5LogWriterInitialized_) {
    if (!hdf5File_->isCreated()) return 0;
    HDF5Print("No HDF5 file written\n");
    for (int i = 0; i < varCount_; ++i) {
      if (uriCodes_[i] == ElementURI::NO_CODE) {
        HDF5Print("Could not find variable \"%s\"\n", varList_[i]);
      }
    }
    // Unless the names were resolved, this loop is skipped, since a missing dataset then says
    // nothing about the variable itself.
    for (int i = 0; initializedFilterLogWriter_ && i < varCount_; ++i) {
      if (vars_[i] == nullptr) HDF5Print("Never ran writer for variable \"%s\"\n", varList_[i]);
    }
    return 0;
  }
  finalized_ = hdf5File_->finalize();
  if (!finalized_) {
    Str message;
    if (hdf5File_->keptTemporaryFile()) {
      message << "Could not create output file " << filename_ << "; its data is kept in "
              << hdf5File_->getTempFilename();
    } else {
      message << "Could not write output file " << hdf5File_->getTempFilename()
              << ": the HDF5 library could not close it";
    }
    reportFailure(message);
  }
  return 0;
}

void HDF5LogWriter::reportFailure(const Str& message) {
  failed_ = true;
  ReportFailure();
  Logger(FACILITY).syslog(message, Syslog::ERROR);
}
