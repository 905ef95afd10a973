// OutputWiring: what a conversion run offers the factories of its outputs (OutputKinds) to build
// one output's chain of writers: the plan, file writers over the planned file or standard output,
// the association of the outermost writer with its routing rule, and the registration of the
// writers that own a named file, for renaming and failure reporting.
//
// What a factory must do so that its output gets the run's protections:
// - An output written through a file writer gets it from newFileWriter(), which checks the
//   output itself (do not call checkNamed() as well: a refusal would be reported twice).
// - A writer that creates its file itself (NetCDF, HDF5) calls checkNamed() first and, when it
//   returns false, creates no file: it builds no writer, or one without a file. The run refuses
//   an output without a name, and one whose file is an input, a file of an input's numbered
//   series or an existing ".dir" companion of an input (InputGuard); the input is never touched.
// - Every writer that owns a named file is given to registerFilename() as soon as it is made.
//   The run then holds it (through its parent count, when it is a LogWriter) until the output
//   engine has written every footer, so it must close its file in writeFooter() (a file writer
//   is closed by the run) and report a failed creation, write or close through hasFailed() and
//   HasFilename::ReportFailure(). A file that failed, or any file of an interrupted run, is
//   renamed "<name>.partial" and never given a dated name.
#pragma once

#include "driver/RunPlan.h"

class FileEncoder;
class FileLogWriter;
class HasFilename;
class LogWriter;
class Rule;
class Timestamp;

class OutputWiring {
public:
  virtual ~OutputWiring() = default;

  virtual RunPlan& plan() = 0;
  // A file writer over the planned file (with `encoder`, owned by the writer from now on, or the
  // planned output's own: a ".kmz" packer when it is packed), or over standard output when the
  // output goes there, wrapping `format`. When the output is refused (see checkNamed) the file
  // writer writes nowhere.
  virtual FileLogWriter* newFileWriter(const RunPlan::PlannedOutput& planned, LogWriter* format) = 0;
  // Whether the planned output may be created: it has a file name (-o without a value has none)
  // and its file, or standard output, is no file of an input. When it may not, the run reports it
  // and ends with the output-failure status. Outputs that own their file without a file writer
  // ask this before creating it.
  virtual bool checkNamed(const RunPlan::PlannedOutput& planned) = 0;
  // Associates `writer` (the outermost of the chain) with the output engine under `rule` (owned
  // by the association; null passes every entry).
  virtual void associate(LogWriter* writer, Rule* rule) = 0;
  // The file of `file` is renamed with the data's times at the end, when it was created.
  virtual void registerFilename(HasFilename* file) = 0;
  // The time base of the record being converted: the time of the start of the cycle it belongs
  // to, whether that start passed to the outputs or not; NOT_SET_TIME outside the records. Valid
  // for the whole run.
  virtual const Timestamp& inputTimeBase() = 0;
};
