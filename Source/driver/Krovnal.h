// The converter's driver: turns the command line into a run plan and carries the run out.
// `main` only forwards to `Run`, whose result is the process exit status.
#pragma once

class Krovnal {
public:
  // Runs the converter. Returns 0 after a run, and after printing the usage for --help or the
  // version line for --version; 4 after a run in which bytes of an input did not
  // decode and were skipped; 2 after a run in which an input could not be opened; 3 after a run in
  // which an output file could not be created, written or was refused (3 wins over 2, 2 over 4);
  // 130 or 143 after a run stopped by SIGINT or SIGTERM (winning over all others); -1 (exit status
  // 255) after printing the version line and the usage for an empty command line; -2 (exit status
  // 254) for several inputs without an output name; -3 (exit status 253) when several file outputs
  // would share one output name; -4 (exit status 252) when an output asked for has no writer in
  // this version; -5 (exit status 251) when an argument cannot mean what was typed (a time that
  // does not parse, an unknown unit, a directory dump of several inputs). The last four print
  // their message on standard error and create nothing. Unknown option letters are named in one
  // warning line on standard error, and the run goes on without them.
  static int Run(int argc, char** argv);
};
