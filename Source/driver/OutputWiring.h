// OutputWiring: what a conversion run offers the factories of its outputs (OutputKinds) to build
// one output's chain of writers: the plan, file writers over the planned file or standard output,
// the association of the outermost writer with its routing rule, and the registration of the
// writers that own a named file, for renaming and failure reporting.
#pragma once

#include "driver/RunPlan.h"

class FileEncoder;
class FileLogWriter;
class HasFilename;
class LogWriter;
class Rule;

class OutputWiring {
public:
  virtual ~OutputWiring() = default;

  virtual RunPlan& plan() = 0;
  // A file writer over the planned file (with `encoder`, owned by the writer from now on, or the
  // planned output's own: a ".kmz" packer when it is packed), or over standard output when the
  // output goes there, wrapping `format`.
  virtual FileLogWriter* newFileWriter(const RunPlan::PlannedOutput& planned, LogWriter* format) = 0;
  // Whether the planned output has a file name; when it has none (-o without a value) the run
  // reports it and ends with the output-failure status. Outputs that own their file without a
  // file writer ask this before creating it.
  virtual bool checkNamed(const RunPlan::PlannedOutput& planned) = 0;
  // Associates `writer` (the outermost of the chain) with the output engine under `rule` (owned
  // by the association; null passes every entry).
  virtual void associate(LogWriter* writer, Rule* rule) = 0;
  // The file of `file` is renamed with the data's times at the end, when it was created.
  virtual void registerFilename(HasFilename* file) = 0;
};
