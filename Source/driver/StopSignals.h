// StopSignals: lets a conversion run stop cleanly on SIGINT or SIGTERM. While an object lives, the
// first of these signals is only noted (a second one ends the process as usual, so that a run
// that does not stop can still be killed); the run asks requested() between records, stops
// reading, closes its outputs as incomplete files and ends with the status of the signal. A
// signal also interrupts a read that waits for data (a pipe), so that the run does not wait on.
// The handlers that were in place are restored when the object goes.
#pragma once

#include <signal.h>

class StopSignals {
public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // A stop was asked for since this object was created.
  bool requested() const { return Caught_ != 0; }
  // The signal that asked for it; 0 when none did.
  int signalNumber() const { return Caught_; }
  // "SIGINT" or "SIGTERM" for the signal that asked; "" when none did.
  const char* signalName() const;
  // The exit status of a run stopped by the signal: 128 plus its number (130, 143).
  int exitStatus() const { return 128 + Caught_; }

private:
  static void Catch(int signalNumber);

  static volatile sig_atomic_t Caught_;  // the signal caught, 0 for none
  struct sigaction previousInterrupt_;   // restored by the destructor
  struct sigaction previousTerminate_;
};
