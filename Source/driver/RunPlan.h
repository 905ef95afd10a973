// The run plan: everything one conversion run is asked to do, settled from the command line before
// any file is touched. CommandLine fills in the settings; complete() derives the default output,
// the input list and the planned output files, which the conversion run then carries out.
#pragma once

#include <vector>

#include "dispatch/Syslog.h"
#include "driver/TextList.h"
#include "utils/Str.h"
#include "utils/Timestamp.h"

class RunPlan {
public:
  // The outputs, in the order the conversion run creates them.
  enum Output {
    BIN_OUTPUT,            // -b: re-serialised binary log
    CSV_OUTPUT,            // -c: CSV table
    DIR_OUTPUT,            // -d: directory dump
    SYSLOG_OUTPUT,         // -l: syslog text
    ASC_OUTPUT,            // -a or the default: full text rendering
    HDF5_OUTPUT,           // -H, -m: HDF5, Matlab-readable with -m
    JSON_OUTPUT,           // -j, -J
    KML_OUTPUT,            // -k, -K: the simple form with -K
    NETCDF_TABLE_OUTPUT,   // -n: NetCDF v3 single table
    NETCDF_OUTPUT,         // -N: NetCDF v4 groups
  };

  // One requested output and where it goes.
  struct PlannedOutput {
    Output output;
    // The file the output creates; also set (to the output name) when it goes to standard output.
    Str filename;
    // The output is written to standard output and creates no file.
    bool toStdOut;
    // The file is packed into a ".kmz" archive beside it when it is closed (zipped KML only).
    bool packed;
  };

  // The extension of the archive a packed output is packed into, beside its file.
  static constexpr const char* PACKED_EXTENSION = ".kmz";

  // Whether several inputs were named without an output name; such a run cannot name its outputs.
  bool lacksOutputName() const;

  // Derives what the settings imply: the default text output, doDirOnly, the input parts and the
  // planned outputs with their file names. Called once, after the command line has been read.
  void complete();

  // Whether two planned outputs would create the same file (several file outputs under one output
  // name), so that they would overwrite one another. Empty names create no file and never clash.
  bool hasClashingFiles() const;

  // The planned output of the given kind, or null when it is not requested.
  const PlannedOutput* find(Output output) const;

  int varCount() const { return varList.count(); }
  int attCount() const { return attList.count(); }
  // The approximation errors as the array the writers take, or null when there are no variables.
  float* approxErrorArray() { return approxErrors.empty() ? nullptr : approxErrors.data(); }

  // Outputs.
  bool doAsc = false;
  bool doBin = false;
  bool doCsv = false;
  bool doDir = false;
  bool doSyslog = false;
  bool doHDF5 = false;
  bool doMatlab = false;
  bool doJson = false;
  bool doJsonFmt = false;
  bool doKml = false;
  bool doKmlSimple = false;
  bool doNetCdfTable = false;
  bool doNetCdf = false;
  // Rendering and naming.
  bool doInterp = false;
  bool hideUnits = false;
  bool doLocalTime = false;
  bool doDateInName = true;
  bool doSymlink = false;
  bool quiet = false;
  bool toOutput = false;
  bool toStdOut = false;
  Str outputName = "";
  // Inputs and selection.
  bool inputSet = false;
  Str inputFilenames = "Logs/latest/slate";
  Timestamp startTime = Timestamp::NOT_SET_TIME;
  Timestamp endTime = Timestamp::NOT_SET_TIME;
  Str whileRunningName = "";
  Str vehicleName = "VANTU";
  // KML line colour; meaningful only when hasColor is set (-C with a value).
  Str color = "";
  bool hasColor = false;
  TextList parentList;
  // Alternative stems for missing numbered files; priorityListSet tells that -P was met with a
  // value, so that the file reader is to be pointed at the list.
  std::vector<const char*> priorityList;
  bool priorityListSet = false;
  Syslog::Severity syslogSeverity = Syslog::DEBUG;
  Syslog::Severity kmlSeverity = Syslog::ERROR;
  Syslog::Severity kmlSimpleSeverity = Syslog::CRITICAL;
  // Variables: names, requested units (absent: the variable keeps its own) and approximation errors
  // (NaN: not approximated), in parallel; approxCount counts the errors given.
  TextList varList;
  TextList unitList;
  std::vector<float> approxErrors;
  int approxCount = 0;
  TextList attList;
  // Why the command line cannot mean what was typed (a time that does not parse, a unit the
  // registry does not know), as the line to print; empty when it can. Set while it is read.
  Str argumentError = "";
  // The warning line that names the unknown option letters the command line held (they are
  // ignored); empty when there were none. Set while it is read.
  Str ignoredLetters = "";
  // Derived by complete().
  bool doDirOnly = false;
  int numInputs = 0;
  std::vector<Str> inputParts;
  std::vector<PlannedOutput> outputs;

private:
  void applyDefaultOutput();
  void splitInputs();
  void planOutputs();
  void planOutput(Output output, const char* extension, bool stdOutPossible, bool packed);
};
