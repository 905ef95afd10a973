#include "driver/OutputFactories.h"

#include "dispatch/CompositeRules.h"
#include "dispatch/EntryRules.h"
#include "dispatch/SyslogRules.h"
#include "driver/OutputWiring.h"
#include "format/BinaryLogWriter.h"
#include "format/DirectoryLogWriter.h"
#include "format/EventEntry.h"
#include "format/LogEntry.h"
#include "writers/FileLogWriter.h"
#include "writers/FilterLogWriter.h"
#include "writers/HDF5LogWriter.h"
#include "writers/TextLogWriter.h"

namespace {

// A filter of the plan's variables in front of `file`.
FilterLogWriter* NewFilter(RunPlan& plan, LogWriter* file, bool passCycleStarts) {
  return new FilterLogWriter(file, plan.varCount(), plan.varList.array(), plan.unitList.array(),
                             passCycleStarts);
}

}  // namespace

void OutputFactories::Binary(OutputWiring& wiring, const RunPlan::PlannedOutput& planned) {
  FileLogWriter* file = wiring.newFileWriter(planned, new BinaryLogWriter(false, false));
  wiring.registerFilename(file);
  if (wiring.plan().varCount() == 0) {
    wiring.associate(file, nullptr);
    return;
  }
  wiring.associate(NewFilter(wiring.plan(), file, false),
                   new NotRule(new TypeRule(LogEntry::SYSLOG_LOG_ENTRY)));
  // The filter passes data only; without the directory and the cycle starts, which carry the time
  // base, the file could not be read back.
  wiring.associate(file, new OrRule(new TypeRule(LogEntry::DIRECTORY_LOG_ENTRY),
                                    new EventTypeRule(EventEntry::START_CYCLE)));
}

void OutputFactories::Directory(OutputWiring& wiring, const RunPlan::PlannedOutput& planned) {
  FileLogWriter* file = wiring.newFileWriter(planned, new DirectoryLogWriter(true));
  wiring.associate(file, new TypeRule(LogEntry::DIRECTORY_LOG_ENTRY));
}

void OutputFactories::Syslog(OutputWiring& wiring, const RunPlan::PlannedOutput& planned) {
  FileLogWriter* file = wiring.newFileWriter(planned, new TextLogWriter(false));
  wiring.registerFilename(file);
  wiring.associate(file, new SyslogSeverityRule(wiring.plan().syslogSeverity, true));
}

void OutputFactories::Text(OutputWiring& wiring, const RunPlan::PlannedOutput& planned) {
  FileLogWriter* file = wiring.newFileWriter(planned, new TextLogWriter(false));
  wiring.registerFilename(file);
  if (wiring.plan().varCount() == 0) {
    wiring.associate(file, nullptr);
    return;
  }
  wiring.associate(NewFilter(wiring.plan(), file, true), new TypeRule(LogEntry::DATA_LOG_ENTRY));
}

void OutputFactories::HDF5(OutputWiring& wiring, const RunPlan::PlannedOutput& planned) {
  if (!wiring.checkNamed(planned)) return;
  RunPlan& plan = wiring.plan();
  HDF5LogWriter* writer = new HDF5LogWriter(
      planned.filename, plan.doMatlab, plan.varCount(), plan.varList.array(),
      plan.unitList.array(), plan.attCount(), plan.attList.array());
  wiring.registerFilename(writer);
  wiring.associate(writer, new TypeRule(LogEntry::DATA_LOG_ENTRY));
}
