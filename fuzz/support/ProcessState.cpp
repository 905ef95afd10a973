#include "support/ProcessState.h"

#include <cstdio>
#include <cstdlib>

#include <hdf5.h>

#include "data/Slate.h"
#include "dispatch/LogQueue.h"
#include "dispatch/Logger.h"
#include "format/DirectoryEntry.h"
#include "format/DirectoryLogWriter.h"
#include "format/FileLogReader.h"
#include "writers/HasFilename.h"
#include "utils/Timespan.h"
#include "utils/Timestamp.h"

namespace {

// The values as the process started.
struct Recorded {
  int logVersion;
  Timespan timeOffset;
  bool directoryInitialized;
  bool directoryRestarted;
};

Recorded& Start() {
  static Recorded recorded{DirectoryEntry::CurrentLogVersion_, Timestamp::TimeOffset_,
                           DirectoryLogWriter::Initialized_, DirectoryLogWriter::Restarted_};
  return recorded;
}

}  // namespace

void ProcessState::Prepare() {
  Start();
  if (std::getenv("KROVNAL_FUZZ_VERBOSE") == nullptr) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::perror("krovnal fuzz: stdout");
  }
}

void ProcessState::Reset() {
  Slate::ClearDirectory();
  Slate::Uninitialize();
  LogQueue::FlushQueues(true);
  // What the slate keeps for later inputs of a run would pile up over the fuzzing inputs.
  Slate::ReleaseRetiredDataAccesses();
  Slate::ReleaseRetiredNames();
  DirectoryEntry::ReleaseElementStore();
  const Recorded& start = Start();
  DirectoryEntry::CurrentLogVersion_ = start.logVersion;
  Timestamp::TimeOffset_ = start.timeOffset;
  DirectoryLogWriter::Initialized_ = start.directoryInitialized;
  DirectoryLogWriter::Restarted_ = start.directoryRestarted;
  Logger::ClearCrtiticalErrorReceived();
  FileLogReader::SetPriorityList(nullptr);
  HasFilename::ClearAnyFailed();
  // The HDF5 library keeps what it learnt about the types of every file (conversion paths, free
  // lists) until it is closed; with types that vary with the input, that grows by some hundred
  // kilobytes per input. Closed now, it opens itself again at the next call.
  H5close();
}
