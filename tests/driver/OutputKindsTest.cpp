#include "driver/OutputKinds.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Every output of a plan has its row, once, in the order the outputs are created.
TEST(OutputKindsTest, EveryOutputHasOneRowInCreationOrder) {
  std::set<int> seen;
  int previous = -1;
  for (const OutputKind* kind = OutputKinds::Begin(); kind != OutputKinds::End(); ++kind) {
    EXPECT_GT(static_cast<int>(kind->output), previous);
    previous = static_cast<int>(kind->output);
    EXPECT_TRUE(seen.insert(kind->output).second);
    EXPECT_EQ(kind, &OutputKinds::Of(kind->output));
  }
  EXPECT_EQ(static_cast<size_t>(RunPlan::NETCDF_OUTPUT) + 1, seen.size());
}

struct NeedRow {
  void (*ask)(RunPlan& plan);
  bool needsVariables;
};

// The outputs that tabulate variables need the variable list; the others do not.
TEST(OutputKindsTest, TabularOutputsNeedTheVariableList) {
  const NeedRow rows[] = {
      {[](RunPlan& p) { p.doAsc = true; }, false},
      {[](RunPlan& p) { p.doBin = p.doDir = p.doSyslog = true; }, false},
      {[](RunPlan& p) { p.doKml = true; }, false},
      {[](RunPlan& p) { p.doCsv = true; }, true},
      {[](RunPlan& p) { p.doMatlab = true; }, true},
      {[](RunPlan& p) { p.doHDF5 = true; }, true},
      {[](RunPlan& p) { p.doJson = true; }, true},
      {[](RunPlan& p) { p.doNetCdf = true; }, true},
      {[](RunPlan& p) { p.doNetCdfTable = true; }, true},
  };
  for (const NeedRow& row : rows) {
    RunPlan plan;
    row.ask(plan);
    EXPECT_EQ(row.needsVariables, OutputKinds::NeedVariables(plan));
  }
}

}  // namespace
