// OutputFactories: one factory per kind of output (the "create" column of OutputKinds). Each
// builds the chain of writers of one planned output, from the writer the output engine calls down
// to the format writer, associates it with its routing rule, and registers the writer that owns
// the file for renaming.
#pragma once

#include "driver/RunPlan.h"

class OutputWiring;

class OutputFactories {
public:
  // -b: the binary log, all records or the chosen variables with the directory and cycle starts.
  static void Binary(OutputWiring& wiring, const RunPlan::PlannedOutput& planned);
  // -d: the directory dump; not renamed.
  static void Directory(OutputWiring& wiring, const RunPlan::PlannedOutput& planned);
  // -l: the syslog text at or above the chosen severity.
  static void Syslog(OutputWiring& wiring, const RunPlan::PlannedOutput& planned);
  // -a: the full text rendering, or the data records of the chosen variables.
  static void Text(OutputWiring& wiring, const RunPlan::PlannedOutput& planned);
  // -H, -m: the HDF5 file of the variables and attribute elements, Matlab-readable with -m; it
  // owns its file (no file writer, never standard output).
  static void HDF5(OutputWiring& wiring, const RunPlan::PlannedOutput& planned);
};
