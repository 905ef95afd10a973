#include "driver/StopSignals.h"

volatile sig_atomic_t StopSignals::Caught_ = 0;

StopSignals::StopSignals() {
  Caught_ = 0;
  struct sigaction action = {};
  action.sa_handler = &StopSignals::Catch;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read that waits on a pipe returns, so the run notices the stop at once.
  // SA_RESETHAND: a second signal is not caught and ends the process.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, &previousInterrupt_);
  sigaction(SIGTERM, &action, &previousTerminate_);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &previousInterrupt_, nullptr);
  sigaction(SIGTERM, &previousTerminate_, nullptr);
}

const char* StopSignals::signalName() const {
  switch (Caught_) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "";
  }
}

void StopSignals::Catch(int signalNumber) {
  if (Caught_ == 0) Caught_ = signalNumber;
}
