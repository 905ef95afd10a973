// ProcessState: what a fuzz target does around each input so that every input meets the process
// as the converter's main meets it. Prepare (once, from LLVMFuzzerInitialize) records the
// process-wide values a log can change and sends the converter's standard output to /dev/null
// (set KROVNAL_FUZZ_VERBOSE to keep it, e.g. when replaying a reproducer); Reset (after every
// input) empties the slate directory and takes its codes back, drains and deletes the process-wide
// log queue (which returns its entries to their pools), releases what the directory keeps for the
// later inputs of a run (retired access records and names: no logger or entry of the finished
// run is left), closes the HDF5 library (which keeps what it learnt of every file's types) and
// restores the recorded values.
#pragma once

class ProcessState {
public:
  static void Prepare();
  static void Reset();
};
