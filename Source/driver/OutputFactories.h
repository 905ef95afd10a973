// OutputFactories: one factory per kind of output (the "create" column of OutputKinds). Each
// builds the chain of writers of one planned output, from the writer the output engine calls down
// to the format writer, associates it with its routing rule, and registers the writer that owns
// the file for renaming.
//
// When the command line gives approximation errors, the outputs that take them (the
// takesApproximation column of OutputKinds) put an approximation writer in front of their chain:
// a factory passes its outermost writer through Approximated().
#pragma once

#include "driver/RunPlan.h"

class LogWriter;
class OutputWiring;

class OutputFactories {
public:
  // -b: the binary log, all records or the chosen variables with the directory and cycle starts;
  // it declares the directory records its records use, so that it reads alone.
  static void Binary(OutputWiring& wiring, const RunPlan::PlannedOutput& planned);
  // -d: the directory dump; not renamed.
  static void Directory(OutputWiring& wiring, const RunPlan::PlannedOutput& planned);
  // -l: the syslog text at or above the chosen severity.
  static void Syslog(OutputWiring& wiring, const RunPlan::PlannedOutput& planned);
  // -a: the full text rendering, or the data records of the chosen variables.
  static void Text(OutputWiring& wiring, const RunPlan::PlannedOutput& planned);
  // -c: the CSV table of the variables, per cycle or interpolated (-i), units hidden with -h.
  static void Csv(OutputWiring& wiring, const RunPlan::PlannedOutput& planned);
  // -j, -J: the JSON document of the variables and attributes, compact or tab-indented.
  static void Json(OutputWiring& wiring, const RunPlan::PlannedOutput& planned);
  // -k, -K: the track for map viewers, its positions interpolated (-i) or thinned in front of it;
  // -k packs it beside itself.
  static void Kml(OutputWiring& wiring, const RunPlan::PlannedOutput& planned);

  // -H, -m: the HDF5 file of the variables and attribute elements, Matlab-readable with -m; it
  // writes its file itself.
  static void HDF5(OutputWiring& wiring, const RunPlan::PlannedOutput& planned);
  // -n: the NetCDF classic table; it writes its file itself.
  static void NetCdfTable(OutputWiring& wiring, const RunPlan::PlannedOutput& planned);
  // -N: the NetCDF-4 file with a group per component; it writes its file itself.
  static void NetCdfGroups(OutputWiring& wiring, const RunPlan::PlannedOutput& planned);

  // Whether the planned output is thinned: the command line gives approximation errors and the
  // output takes them.
  static bool Approximates(OutputWiring& wiring, const RunPlan::PlannedOutput& planned);
  // `writer` behind a LinearApproximationLogWriter of the plan's variables and errors when the
  // planned output is thinned (see the writer for the two flags), else `writer` itself.
  static LogWriter* Approximated(OutputWiring& wiring, const RunPlan::PlannedOutput& planned,
                                 LogWriter* writer, bool sendAtStartCycle, bool makeDirEntries);
};
