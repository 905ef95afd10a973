#include "driver/RunPlan.h"

namespace {

const char* const DEFAULT_INPUT = "Logs/latest/slate";
const char* const DEFAULT_VEHICLE = "VANTU";
const char* const STDOUT_NAME = "stdout";
// A numbered series may be named by its first file; the reader adds the numbers itself.
const char* const FIRST_FILE_NUMBER = "0000";

}  // namespace

RunPlan::RunPlan()
    : doAsc(false),
      doBin(false),
      doCsv(false),
      doDir(false),
      doSyslog(false),
      doHDF5(false),
      doMatlab(false),
      doJson(false),
      doJsonFmt(false),
      doKml(false),
      doKmlSimple(false),
      doNetCdfTable(false),
      doNetCdf(false),
      doInterp(false),
      hideUnits(false),
      doLocalTime(false),
      doDateInName(true),
      doSymlink(false),
      quiet(false),
      toOutput(false),
      toStdOut(false),
      outputName(""),
      inputSet(false),
      inputFilenames(DEFAULT_INPUT),
      startTime(Timestamp::NOT_SET_TIME),
      endTime(Timestamp::NOT_SET_TIME),
      whileRunningName(""),
      vehicleName(DEFAULT_VEHICLE),
      color(""),
      hasColor(false),
      priorityListSet(false),
      syslogSeverity(Syslog::DEBUG),
      kmlSeverity(Syslog::ERROR),
      kmlSimpleSeverity(Syslog::CRITICAL),
      approxCount(0),
      doDirOnly(false),
      numInputs(0) {}

bool RunPlan::lacksOutputName() const {
  return outputName.length() == 0 &&
         (inputFilenames.find(';') != Str::NO_POS || inputFilenames.find('\n') != Str::NO_POS);
}

void RunPlan::complete() {
  applyDefaultOutput();
  splitInputs();
  planOutputs();
}

bool RunPlan::hasClashingFiles() const {
  for (size_t i = 0; i < outputs.size(); ++i) {
    // Outputs on standard output and outputs without a name create no file.
    if (outputs[i].toStdOut || outputs[i].filename.length() == 0) continue;
    for (size_t j = i + 1; j < outputs.size(); ++j) {
      if (!outputs[j].toStdOut && outputs[j].filename == outputs[i].filename) return true;
    }
  }
  return false;
}

const RunPlan::PlannedOutput* RunPlan::find(Output output) const {
  for (const PlannedOutput& planned : outputs) {
    if (planned.output == output) return &planned;
  }
  return nullptr;
}

void RunPlan::applyDefaultOutput() {
  bool othersThanDir = doAsc || doSyslog || doJson || doKml || doKmlSimple || doHDF5 || doMatlab ||
                       doNetCdf || doNetCdfTable || doBin || doCsv;
  // A bare invocation writes the full text rendering, which holds every kind of record.
  if (!othersThanDir && !doDir) doAsc = true;
  doDirOnly = doDir && !othersThanDir;
}

void RunPlan::splitInputs() {
  const char* separator = inputFilenames.find('\n') != Str::NO_POS ? "\n" : ";";
  int count = 0;
  Str* parts = inputFilenames.split(count, separator);
  inputParts.clear();
  inputParts.reserve(count);
  for (int i = 0; i < count; ++i) {
    Str& part = parts[i];
    size_t length = part.length();
    if (length >= 4 && part.findLastOf(FIRST_FILE_NUMBER) == length - 4) {
      inputParts.push_back(Str(part, 0, length - 4));
    } else {
      inputParts.push_back(part);
    }
  }
  delete[] parts;
  numInputs = count;
}

void RunPlan::planOutputs() {
  outputs.clear();
  if (doBin) planOutput(BIN_OUTPUT, ".bin", true, false);
  if (doCsv) planOutput(CSV_OUTPUT, ".csv", true, false);
  if (doDir) planOutput(DIR_OUTPUT, ".dir", true, false);
  if (doSyslog) planOutput(SYSLOG_OUTPUT, ".log", true, false);
  if (doAsc) planOutput(ASC_OUTPUT, ".asc", true, false);
  // -H and -m together give one Matlab-readable file.
  if (doHDF5 || doMatlab) planOutput(HDF5_OUTPUT, doMatlab ? ".mat" : ".h5", false, false);
  if (doJson) planOutput(JSON_OUTPUT, ".js", true, false);
  // -k and -K together give the simple KML alone, which is never packed.
  if (doKml || doKmlSimple) planOutput(KML_OUTPUT, ".kml", true, !doKmlSimple);
  if (doNetCdfTable) planOutput(NETCDF_TABLE_OUTPUT, ".nc", false, false);
  if (doNetCdf) planOutput(NETCDF_OUTPUT, ".nc4", false, false);
}

void RunPlan::planOutput(Output output, const char* extension, bool stdOutPossible, bool packed) {
  bool onStdOut = toStdOut && stdOutPossible;
  // An -o without a name leaves every name empty: such outputs open no file.
  Str filename = toOutput ? outputName : inputFilenames + Str(extension);
  if (onStdOut) filename = STDOUT_NAME;
  outputs.push_back(PlannedOutput{output, filename, onStdOut, packed && !onStdOut});
}
