/*
 * Builds the chain of writers behind each kind of output and tells the wiring which log entries go
 * into it. A factory makes the format writer, wraps it through newFileWriter or, after checkNamed,
 * gives it the file name directly, may put a filter or an approximation writer in front, and
 * associates the front with a rule. Entries thus run from the rule through the front writer to the
 * file. Approximates is the shared test for thinning by the plan's variables, and Approximated
 * hands the writer back untouched when it fails. Registered outputs are the ones that can later
 * get dated names.
 */
#include "driver/OutputFactories.h"

#include "dispatch/CompositeRules.h"
#include "dispatch/EntryRules.h"
#include "dispatch/SyslogRules.h"
#include "driver/OutputKinds.h"
#include "driver/OutputWiring.h"
#include "format/BinaryLogWriter.h"
#include "format/DirectoryLogWriter.h"
#include "format/EventEntry.h"
#include "format/LogEntry.h"
#include "writers/DeclaringLogWriter.h"
#include "writers/FileLogWriter.h"
#include "writers/FilterLogWriter.h"
#include "writers/HDF5LogWriter.h"
#include "writers/JsonLogWriter.h"
#include "writers/KmlLogWriter.h"
#include "writers/LinearApproximationLogWriter.h"
#include "writers/NetCdfLogWriter.h"
#include "writers/NetCdfTableLogWriter.h"
#include "writers/TableLogWriter.h"
#include "writers/TextLogWriter.h"
#include "writers/TextTableLogWriter.h"

namespace {

// A filter of the plan's variables in front of `file`.
FilterLogWriter* NewFilter(RunPlan& plan, LogWriter* file, bool passCycleStarts) {
  return new FilterLogWriter(file, plan.varCount(), plan.varList.array(), plan.unitList.array(),
                             passCycleStarts);
}

// The rule of the tabular and scientific outputs: data entries and cycle starts.
Rule* DataAndCycleStarts() {
  // A cycle start is an event, not a data entry, so the type rule alone would miss it.
  return new OrRule(new TypeRule(LogEntry::DATA_LOG_ENTRY),
                    new EventTypeRule(EventEntry::START_CYCLE));
}

// The selection of the simple track: its data and cycle starts, messages from `severity` up and
// mission starts, less the noisy ones.
Rule* SimpleKmlRule(Syslog::Severity severity) {
  // An entry needs one of the first four rules and must escape all the exclusions: "Started
  // mission Default" gets in by the fourth rule and is thrown out by the first NotRule, whatever
  // its severity.
  return new AndRule(new OrRule(new TypeRule(LogEntry::DATA_LOG_ENTRY),
                                new EventTypeRule(EventEntry::START_CYCLE),
                                new SyslogSeverityRule(severity, true),
                                new SyslogStartRule(Str("Started mission"))),
                     new NotRule(new SyslogStartRule(Str("Started mission Default"))),
                     new NotRule(new SyslogStartRule(Str("Started mission Startup"))),
                     new NotRule(new SyslogStartRule(Str("SBIT Failed"))),
                     new NotRule(new SyslogStartRule(Str("Failed to parse uplink"))),
                     new NotRule(new SyslogStartRule(Str("Packet size is not"))));
}

}  // namespace

void OutputFactories::Binary(OutputWiring& wiring, const RunPlan::PlannedOutput& planned) {
  const bool approximated = Approximates(wiring, planned);
  // A thinned log describes its variables itself: like any log, it opens with the version record.
  // Otherwise every record is preceded by the directory records it needs, so that it reads alone.
  LogWriter* format =
      approximated ? static_cast<LogWriter*>(new BinaryLogWriter(true, false))
                   : new DeclaringLogWriter(new BinaryLogWriter(false, false), wiring.inputTimeBase());
  FileLogWriter* file = wiring.newFileWriter(planned, format);
  wiring.registerFilename(file);
  // Approximation needs variables, so `approximated` is false on this path and the format is the
  // declaring writer.
  if (wiring.plan().varCount() == 0) {
    wiring.associate(file, nullptr);
    return;
  }
  if (approximated) {
    // sendAtStartCycle is false since the file gets the cycle starts from its own association
    // below; makeDirEntries is true since no directory entries are associated with the file
    // itself.
    wiring.associate(Approximated(wiring, planned, file, false, true),
                     new NotRule(new TypeRule(LogEntry::SYSLOG_LOG_ENTRY)));
    // The thinned points are coded against the cycle starts, which carry the time base; without
    // them the file could not be read back.
    wiring.associate(file, new EventTypeRule(EventEntry::START_CYCLE));
    return;
  }
  // Cycle starts satisfy this rule as well, so the filter is told not to pass them: the
  // association below brings them, and both routes together would write each one twice.
  wiring.associate(NewFilter(wiring.plan(), file, false),
                   new NotRule(new TypeRule(LogEntry::SYSLOG_LOG_ENTRY)));
  // The filter passes data only; without the directory and the cycle starts, which carry the time
  // base, the file could not be read back.
  wiring.associate(file, new OrRule(new TypeRule(LogEntry::DIRECTORY_LOG_ENTRY),
                                    new EventTypeRule(EventEntry::START_CYCLE)));
}

void OutputFactories::Directory(OutputWiring& wiring, const RunPlan::PlannedOutput& planned) {
  FileLogWriter* file = wiring.newFileWriter(planned, new DirectoryLogWriter(true));
  // The file is not registered, so the dating step at the end of the run leaves its name alone.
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
  // The approximation writer takes the filter's place rather than standing before it, as it is
  // given the same variable and unit lists.
  LogWriter* front = Approximates(wiring, planned)
                         ? Approximated(wiring, planned, file, false, false)
                         : NewFilter(wiring.plan(), file, true);
  wiring.associate(front, new TypeRule(LogEntry::DATA_LOG_ENTRY));
}

void OutputFactories::Csv(OutputWiring& wiring, const RunPlan::PlannedOutput& planned) {
  RunPlan& plan = wiring.plan();
  // The table is given the variable list itself, so there is no filter in front of it, with or
  // without thinning.
  TextTableLogWriter* table =
      new TextTableLogWriter(",", plan.varCount(), plan.varList.array(), plan.unitList.array(),
                             plan.hideUnits, plan.doInterp);
  // The approximation writer ends each row with a cycle start carrying the row's time.
  table->setRowsAtCycleStarts(Approximates(wiring, planned));
  FileLogWriter* file = wiring.newFileWriter(planned, table);
  wiring.registerFilename(file);
  // Cycle starts are let in along with the data because a thinned row is closed by one, which is
  // why sendAtStartCycle is true; unthinned, the file itself is associated here.
  wiring.associate(Approximated(wiring, planned, file, true, false),
                   new OrRule(new TypeRule(LogEntry::DATA_LOG_ENTRY),
                              new EventTypeRule(EventEntry::START_CYCLE)));
}

bool OutputFactories::Approximates(OutputWiring& wiring, const RunPlan::PlannedOutput& planned) {
  const RunPlan& plan = wiring.plan();
  // All three must hold: with an approximation asked for but no variables listed, the entries are
  // written unthinned.
  return plan.approxCount > 0 && plan.varCount() > 0 &&
         OutputKinds::Of(planned.output).takesApproximation;
}

LogWriter* OutputFactories::Approximated(OutputWiring& wiring,
                                         const RunPlan::PlannedOutput& planned, LogWriter* writer,
                                         bool sendAtStartCycle, bool makeDirEntries) {
  // Handing back the writer itself lets callers associate the result without asking first whether
  // thinning applies.
  if (!Approximates(wiring, planned)) return writer;
  RunPlan& plan = wiring.plan();
  return new LinearApproximationLogWriter(writer, plan.varCount(), plan.varList.array(),
                                          plan.unitList.array(), plan.approxErrorArray(),
                                          sendAtStartCycle, makeDirEntries);
}

void OutputFactories::Json(OutputWiring& wiring, const RunPlan::PlannedOutput& planned) {
  RunPlan& plan = wiring.plan();
  JsonLogWriter* json = new JsonLogWriter(plan.doJsonFmt, plan.varCount(), plan.varList.array(),
                                          plan.unitList.array(), plan.attCount(),
                                          plan.attList.array());
  FileLogWriter* file = wiring.newFileWriter(planned, json);
  wiring.registerFilename(file);
  // The rule lets no cycle starts through, so sendAtStartCycle is false.
  wiring.associate(Approximated(wiring, planned, file, false, false),
                   new TypeRule(LogEntry::DATA_LOG_ENTRY));
}

void OutputFactories::Kml(OutputWiring& wiring, const RunPlan::PlannedOutput& planned) {
  RunPlan& plan = wiring.plan();
  const bool simple = plan.doKmlSimple;
  KmlLogWriter* kml = new KmlLogWriter(plan.vehicleName, !simple, !simple);
  if (plan.hasColor) kml->setColor(plan.color.cStr());
  FileLogWriter* file = wiring.newFileWriter(planned, kml);
  wiring.registerFilename(file);
  // The simple track has no depth: its tables start at the latitude.
  const int count = simple ? 2 : 3;
  // Names, units and, further down, errors are tables chosen by the same `simple`; `count` must
  // agree with them, because it is the only length the thinning writers are given.
  char** names = KmlLogWriter::GetKmlArgs(simple);
  char** units = KmlLogWriter::GetKmlUnits(simple);
  LogWriter* thinning = nullptr;
  // The track does not ask Approximates: it is interpolated with doInterp and thinned otherwise,
  // in both cases by the track's own variables and not by the plan's list.
  if (plan.doInterp) {
    thinning = new TableLogWriter(file, count, names, units, true);
  } else {
    thinning = new LinearApproximationLogWriter(file, count, names, units,
                                                KmlLogWriter::GetKmlErrors(simple), true, false);
  }
  Rule* rule = simple ? SimpleKmlRule(plan.kmlSimpleSeverity)
                      : new OrRule(new TypeRule(LogEntry::DATA_LOG_ENTRY),
                                   new EventTypeRule(EventEntry::START_CYCLE),
                                   new SyslogSeverityRule(plan.kmlSeverity, true));
  // Messages chosen by the rule go in through the thinning writer too, as the file has no
  // association of its own.
  wiring.associate(thinning, rule);
}

void OutputFactories::NetCdfTable(OutputWiring& wiring, const RunPlan::PlannedOutput& planned) {
  // The NetCDF writer takes the file name itself instead of going through newFileWriter, so the
  // name must be checked first; when it is refused, no writer is created, registered or
  // associated.
  if (!wiring.checkNamed(planned)) return;
  RunPlan& plan = wiring.plan();
  // Thinned, the table interpolates the kept points and carries no attributes.
  const bool thinned = Approximates(wiring, planned);
  NetCdfTableLogWriter* netCdf = new NetCdfTableLogWriter(
      planned.filename, false, plan.varCount(), plan.varList.array(), plan.unitList.array(),
      thinned || plan.doInterp, thinned ? 0 : plan.attCount(),
      thinned ? nullptr : plan.attList.array());
  wiring.registerFilename(netCdf);
  wiring.associate(Approximated(wiring, planned, netCdf, true, false), DataAndCycleStarts());
}

void OutputFactories::NetCdfGroups(OutputWiring& wiring, const RunPlan::PlannedOutput& planned) {
  if (!wiring.checkNamed(planned)) return;
  RunPlan& plan = wiring.plan();
  // The attributes are passed whether or not the output is thinned, unlike in the table form.
  NetCdfLogWriter* netCdf =
      new NetCdfLogWriter(planned.filename, true, plan.varCount(), plan.varList.array(),
                          plan.unitList.array(), plan.attCount(), plan.attList.array());
  wiring.registerFilename(netCdf);
  wiring.associate(Approximated(wiring, planned, netCdf, true, false), DataAndCycleStarts());
}

void OutputFactories::HDF5(OutputWiring& wiring, const RunPlan::PlannedOutput& planned) {
  if (!wiring.checkNamed(planned)) return;
  RunPlan& plan = wiring.plan();
  HDF5LogWriter* writer =
      new HDF5LogWriter(planned.filename, plan.doMatlab, plan.varCount(), plan.varList.array(),
                        plan.unitList.array(), plan.attCount(), plan.attList.array());
  wiring.registerFilename(writer);
  // Only data entries are admitted, so unlike in the two NetCDF outputs no cycle starts come in,
  // and sendAtStartCycle is false.
  wiring.associate(Approximated(wiring, planned, writer, false, false),
                   new TypeRule(LogEntry::DATA_LOG_ENTRY));
}
