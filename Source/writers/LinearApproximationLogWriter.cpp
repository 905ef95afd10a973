#include "writers/LinearApproximationLogWriter.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "data/DataAccess.h"
#include "data/DataValue.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "format/DataEntry.h"
#include "format/DirectoryEntry.h"
#include "io/CodedStr.h"
#include "utils/Str.h"
#include "utils/Timespan.h"

namespace {

const float NO_ERROR = std::numeric_limits<float>::quiet_NaN();
const double NO_VALUE = std::numeric_limits<double>::quiet_NaN();
// Name codes whose directory entry can be marked as written.
constexpr size_t NAME_SLOTS = 16384;

// The value of `entry` in `unit`, when it reads as a number.
bool ReadNumber(const DataEntry* entry, const Unit& unit, double& number) {
  const DataValue* value = entry->getDataValue();
  return value != nullptr && value->copyTo(unit, number);
}

}  // namespace

// The approximation state of one variable: the open segment from its start point, the window of
// slopes that a line from the start may take to pass within the error of every point since, and
// the output record (a copy of the variable's first entry) whose value and time are overwritten
// before each output. All arithmetic is in the SI base unit of the value's unit.
class LinearApproximationLogWriter::VarData {
public:
  // The state of a variable whose first entry is `entry`; the segment is closed at once, so that
  // the first point is output.
  VarData(const DataEntry* entry, float approxError)
      : dataEntry_(new DataEntry(entry)), dataValue_(dataEntry_->getDataValue()),
        unit_(dataValue_ != nullptr ? &dataValue_->getBaseUnit() : nullptr),
        approxError_(approxError), minUpperSlope_(NO_ERROR), maxLowerSlope_(NO_ERROR),
        startValue_(NO_VALUE), ready_(true), wasNaN_(false) {
    if (unit_ != nullptr) ReadNumber(entry, *unit_, startValue_);
    endValue_ = nextValue_ = startValue_;
    startTime_ = endTime_ = nextTime_ = entry->getTimestamp();
  }
  ~VarData() { delete dataEntry_; }
  VarData(const VarData&) = delete;
  VarData& operator=(const VarData&) = delete;

  // Whether `entry` holds a number this state can approximate.
  bool isNumeric(const DataEntry* entry) const {
    double number;
    return unit_ != nullptr && ReadNumber(entry, *unit_, number);
  }

  // Examines the next point; true when the segment is closed and its end must be output.
  bool checkNextEntry(const DataEntry* entry) {
    ReadNumber(entry, *unit_, nextValue_);  // a value that does not convert leaves it as it was
    nextTime_ = entry->getTimestamp();
    const float dt = getDeltaT();
    ready_ = false;
    wasNaN_ = std::isnan(nextValue_);
    if (wasNaN_) {
      ready_ = true;
    } else if (std::isnan(startValue_)) {
      // The segment started at a NaN: it restarts here.
      startValue_ = endValue_ = nextValue_;
      startTime_ = endTime_ = nextTime_;
      ready_ = true;
    } else {
      narrow(dt);
    }
    dataEntry_->setDataAccess(entry->getDataAccess());
    return ready_;
  }

  // Sets the record to the segment's end and starts the next segment there.
  void advance() {
    if (dataValue_ != nullptr) dataValue_->setFrom(*unit_, endValue_);
    dataEntry_->setTimestamp(endTime_);
    startValue_ = endValue_;
    startTime_ = endTime_;
    endValue_ = nextValue_;
    endTime_ = nextTime_;
    minUpperSlope_ = maxLowerSlope_ = NO_ERROR;
  }

  // Makes the record the point itself, for a value that is no number; the segment is left
  // without a start, so that the next number starts afresh.
  void takeAsIs(const DataEntry* entry) {
    if (dataValue_ != nullptr && entry->getDataValue() != nullptr) {
      dataValue_->setFrom(*entry->getDataValue());
    }
    dataEntry_->setDataAccess(entry->getDataAccess());
    startValue_ = endValue_ = nextValue_ = NO_VALUE;
    startTime_ = endTime_ = nextTime_ = entry->getTimestamp();
    dataEntry_->setTimestamp(endTime_);
    minUpperSlope_ = maxLowerSlope_ = NO_ERROR;
  }

  DataEntry& record() { return *dataEntry_; }
  bool wasNaN() const { return wasNaN_; }

private:
  // Seconds from the segment's start to the examined point, in single precision.
  float getDeltaT() const { return static_cast<float>((nextTime_ - startTime_).asDouble()); }

  // A point after the start: narrows the window by its band, or closes the segment when the
  // slope to it leaves the window.
  void narrow(float dt) {
    float upper = NO_ERROR;
    float lower = NO_ERROR;
    if (dt != 0) {
      const double d = nextValue_ - startValue_;
      upper = static_cast<float>((d + approxError_) / dt);
      lower = static_cast<float>((d - approxError_) / dt);
    }
    if (std::isnan(maxLowerSlope_)) {
      minUpperSlope_ = upper;
      maxLowerSlope_ = lower;
      moveEnd();
      return;
    }
    const float mid = (upper + lower) * 0.5f;
    if (maxLowerSlope_ > mid || mid > minUpperSlope_ || approxError_ == 0) {
      ready_ = true;
      return;
    }
    if (upper < minUpperSlope_) minUpperSlope_ = upper;
    if (lower > maxLowerSlope_) maxLowerSlope_ = lower;
    moveEnd();
  }

  void moveEnd() {
    endValue_ = nextValue_;
    endTime_ = nextTime_;
  }

  DataEntry* dataEntry_;      // the output record, owned
  DataValue* dataValue_;      // the value inside dataEntry_, or null
  const Unit* unit_;          // the base unit of that value's unit, or null
  float approxError_;         // NaN for none
  float minUpperSlope_;       // the slope window of the open segment; NaN while unset
  float maxLowerSlope_;
  double startValue_;         // values at the segment's start and end and of the examined point
  double endValue_;
  double nextValue_;
  Timestamp startTime_;       // their times
  Timestamp endTime_;
  Timestamp nextTime_;
  bool ready_;                // the segment is closed: its end must be output
  bool wasNaN_;               // the examined point is NaN
};

LinearApproximationLogWriter::LinearApproximationLogWriter(LogWriter* outputTo, int varCount,
                                                           char** varList, char** unitList,
                                                           float* approxErrors,
                                                           bool sendAtStartCycle,
                                                           bool makeDirEntries)
    : TableLogWriter(outputTo, varCount, varList, unitList, false), approxErrors_(approxErrors),
      sendAtStartCycle_(sendAtStartCycle), makeDirEntries_(makeDirEntries),
      varData_(static_cast<size_t>(varCount_), nullptr), nameWrites_(NAME_SLOTS, false),
      dataAccesses_(static_cast<size_t>(varCount_), nullptr), recentOutput_(false),
      cycleStartEntry_(EventEntry::START_CYCLE) {}

LinearApproximationLogWriter::~LinearApproximationLogWriter() {
  writeFooter();
  // The output writer goes first: its footer may still render records bound to the accessors.
  if (outputTo_ != nullptr) {
    outputTo_->writeFooter();
    LogWriter::Release(outputTo_);
    outputTo_ = nullptr;
  }
  for (VarData* state : varData_) delete state;
  for (DataAccess* access : dataAccesses_) delete access;
}

void LinearApproximationLogWriter::endCycle() {
  if (outputTo_ != nullptr) outputTo_->endCycle();
}

unsigned LinearApproximationLogWriter::writeFooter() {
  if (wroteFooter_) return 0;
  wroteFooter_ = true;
  unsigned bytes = 0;
  for (int column = 0; column < varCount_; ++column) {
    VarData* state = varData_[static_cast<size_t>(column)];
    if (state == nullptr) continue;
    state->advance();
    bytes += sendOutput(column);
    recentOutput_ = true;
  }
  return bytes + writeRow();
}

void LinearApproximationLogWriter::config(Logger& logger) {
  if (outputTo_ != nullptr) outputTo_->config(logger);
}

void LinearApproximationLogWriter::resetInputs() {
  // Left to the next input's first cycle start, the row would carry points bound to accessors
  // of a directory that is gone by then, which the receiving writer can no longer place.
  writeRow();
  TableLogWriter::resetInputs();
}

unsigned LinearApproximationLogWriter::writeRow() {
  if (!sendAtStartCycle_ || !recentOutput_) return 0;
  unsigned bytes = 0;
  for (int column = 0; column < varCount_; ++column) bytes += writeToColumn(nullptr, column);
  cycleStartEntry_.setTimestamp(lastTime_);
  bytes += forward(&cycleStartEntry_);
  recentOutput_ = false;
  return bytes;
}

unsigned LinearApproximationLogWriter::writeToColumn(const DataEntry* entry, int column) {
  if (column < 0 || column >= varCount_) return 0;
  VarData*& state = varData_[static_cast<size_t>(column)];
  if (entry == nullptr) {
    if (state == nullptr) return 0;
    state->advance();  // a forced flush: the most recent point
  } else if (state == nullptr) {
    state = new VarData(entry, approxError(column));
  } else if (!state->isNumeric(entry)) {
    state->takeAsIs(entry);
  } else {
    if (!state->checkNextEntry(entry)) return 0;
    state->advance();
    if (state->wasNaN()) {
      // The last good point, then the NaN point itself.
      const unsigned bytes = sendOutput(column);
      state->advance();
      recentOutput_ = true;
      return bytes + sendOutput(column);
    }
  }
  recentOutput_ = true;
  return sendOutput(column);
}

unsigned LinearApproximationLogWriter::sendOutput(int column) {
  DataEntry& record = varData_[static_cast<size_t>(column)]->record();
  unsigned bytes = 0;
  if (makeDirEntries_) {
    DataAccess*& access = dataAccesses_[static_cast<size_t>(column)];
    if (access == nullptr && uriCodes_[column] != ElementURI::NO_CODE &&
        record.getDataAccess() != nullptr) {
      bytes += writeDirectory(column, record);
    }
    // Once described, every record of the column carries the writer's own accessor, also after
    // the input's directory is gone.
    if (access != nullptr) record.setDataAccess(access);
  }
  return bytes + forward(&record);
}

unsigned LinearApproximationLogWriter::writeDirectory(int column, const DataEntry& record) {
  unsigned bytes = 0;
  unsigned short owner = ElementURI::NO_CODE;
  const char* name = varList_[column];
  const char* dot = name != nullptr ? std::strchr(name, '.') : nullptr;
  if (dot != nullptr && dot != name) {
    CodedStr* component = Slate::FindCodedName(Str(name, static_cast<size_t>(dot - name)));
    if (component != nullptr && component->getCode() < NAME_SLOTS - 1) {
      owner = component->getCode();
      if (!nameWrites_[owner]) {
        nameWrites_[owner] = true;
        DirectoryEntry nameEntry(component);
        bytes += forward(&nameEntry);
      }
    }
  }
  const unsigned short code = uriCodes_[column];
  if (ElementURI* uri = Slate::GetElementURI(code)) {
    DirectoryEntry elementEntry(uri);
    bytes += forward(&elementEntry);
  }
  const DataAccess* current = record.getDataAccess();
  const unsigned short universal =
      current->getUniversalCode() == code ? code : ElementURI::NO_CODE;
  DataAccess* access =
      new DataAccess(owner, code, universal, current->getUnit(), current->getBinaryType(),
                     current->getTypeSize(), current->getAccessorType(),
                     static_cast<unsigned short>(column), std::isnan(approxError(column)),
                     Logger::TIME_PRECISION_MILLIS);
  dataAccesses_[static_cast<size_t>(column)] = access;
  DirectoryEntry accessEntry(access);
  return bytes + forward(&accessEntry);
}

unsigned LinearApproximationLogWriter::forward(const LogEntry* entry) {
  return outputTo_ != nullptr ? outputTo_->write(entry, nullptr) : 0;
}

float LinearApproximationLogWriter::approxError(int column) const {
  return approxErrors_ != nullptr ? approxErrors_[column] : NO_ERROR;
}
