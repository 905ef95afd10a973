/*
 * Holds the table of output kinds and answers questions about a plan by walking it. Each row pairs
 * constant flags with small functions of the plan, because the option letter, the extension and
 * the packing of some kinds depend on which options were combined. Begin() and End() bound the
 * walk that the other methods share, so a new row takes part in all of them.
 */
#include "driver/OutputKinds.h"

#include "driver/OutputFactories.h"
#include "utils/Str.h"

namespace {

// Fills the packed column of the kinds that are not packed under any plan, so that callers can
// call it without a null check.
bool Never(const RunPlan&) { return false; }

// Values follow the field order of OutputKind: after the extension come stdOutPossible, packed,
// needsVariables, takesApproximation and the factory. The flags are adjacent bools, so swapping
// two still compiles. For example, the CSV row reads true, Never, true, true: it may go to
// standard output, is not packed, needs the variable list and takes approximation. Row order is
// also the order of creation.
const OutputKind KINDS[] = {
    {RunPlan::BIN_OUTPUT, [](const RunPlan& p) { return p.doBin; },
     [](const RunPlan&) { return "-b"; }, [](const RunPlan&) { return ".bin"; }, true, Never,
     false, true, OutputFactories::Binary},
    {RunPlan::CSV_OUTPUT, [](const RunPlan& p) { return p.doCsv; },
     [](const RunPlan&) { return "-c"; }, [](const RunPlan&) { return ".csv"; }, true, Never,
     true, true, OutputFactories::Csv},
    {RunPlan::DIR_OUTPUT, [](const RunPlan& p) { return p.doDir; },
     [](const RunPlan&) { return "-d"; }, [](const RunPlan&) { return ".dir"; }, true, Never,
     false, false, OutputFactories::Directory},
    {RunPlan::SYSLOG_OUTPUT, [](const RunPlan& p) { return p.doSyslog; },
     [](const RunPlan&) { return "-l"; }, [](const RunPlan&) { return ".log"; }, true, Never,
     false, false, OutputFactories::Syslog},
    {RunPlan::ASC_OUTPUT, [](const RunPlan& p) { return p.doAsc; },
     [](const RunPlan&) { return "-a"; }, [](const RunPlan&) { return ".asc"; }, true, Never,
     false, true, OutputFactories::Text},
    // -H and -m together give one Matlab-readable file.
    {RunPlan::HDF5_OUTPUT, [](const RunPlan& p) { return p.doHDF5 || p.doMatlab; },
     [](const RunPlan& p) { return p.doMatlab ? "-m" : "-H"; },
     [](const RunPlan& p) { return p.doMatlab ? ".mat" : ".h5"; }, false, Never, true, true,
     OutputFactories::HDF5},
    {RunPlan::JSON_OUTPUT, [](const RunPlan& p) { return p.doJson; },
     [](const RunPlan& p) { return p.doJsonFmt ? "-J" : "-j"; },
     [](const RunPlan&) { return ".js"; }, true, Never, true, true, OutputFactories::Json},
    // -k and -K together give the simple KML alone, which is never packed.
    {RunPlan::KML_OUTPUT, [](const RunPlan& p) { return p.doKml || p.doKmlSimple; },
     [](const RunPlan& p) { return p.doKmlSimple ? "-K" : "-k"; },
     [](const RunPlan&) { return ".kml"; }, true,
     [](const RunPlan& p) { return !p.doKmlSimple; }, false, false, OutputFactories::Kml},
    {RunPlan::NETCDF_TABLE_OUTPUT, [](const RunPlan& p) { return p.doNetCdfTable; },
     [](const RunPlan&) { return "-n"; }, [](const RunPlan&) { return ".nc"; }, false, Never,
     true, true, OutputFactories::NetCdfTable},
    {RunPlan::NETCDF_OUTPUT, [](const RunPlan& p) { return p.doNetCdf; },
     [](const RunPlan&) { return "-N"; }, [](const RunPlan&) { return ".nc4"; }, false, Never,
     true, true, OutputFactories::NetCdfGroups},
};

}  // namespace

const OutputKind* OutputKinds::Begin() { return KINDS; }

// The count comes from the array itself, so adding a row needs no change here.
const OutputKind* OutputKinds::End() { return KINDS + sizeof(KINDS) / sizeof(KINDS[0]); }

const OutputKind& OutputKinds::Of(RunPlan::Output output) {
  for (const OutputKind* kind = Begin(); kind != End(); ++kind) {
    if (kind->output == output) return *kind;
  }
  return KINDS[0];  // not reached: every output has its row
}

bool OutputKinds::CanCarryOut(const RunPlan& plan, Str& refusal) {
  for (const OutputKind* kind = Begin(); kind != End(); ++kind) {
    // Only a requested kind without a factory is refused; when there is none, `refusal` is left as
    // it came.
    if (!kind->requested(plan) || kind->create != nullptr) continue;
    refusal = "Output option ";
    refusal << kind->option(plan) << " is not available in this version.\n";
    return false;
  }
  return true;
}

bool OutputKinds::NeedVariables(const RunPlan& plan) {
  for (const OutputKind* kind = Begin(); kind != End(); ++kind) {
    // A kind that needs the list counts only when the plan asks for it: -b alone gives false, -b
    // with -c gives true.
    if (kind->needsVariables && kind->requested(plan)) return true;
  }
  return false;
}
