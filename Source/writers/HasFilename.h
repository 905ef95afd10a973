// HasFilename: mix-in of the writers that own a named output file, so that the driver can find
// the finished file by name, rename it, and learn whether it could be created and written. It is
// the second base of those writers.
//
// A writer whose file cannot be created or written calls ReportFailure(); the failure stays
// visible through hasFailed() on the writer and, for the whole run (also after the writer is
// gone), through AnyFailed(), so that the run can end with a failure status.
#pragma once

class Str;

class HasFilename {
public:
  // The file's current name; empty when there is none.
  virtual const Str& getFilename() const = 0;
  virtual ~HasFilename() = default;
  // The current (or last) file could not be created or written completely.
  virtual bool hasFailed() const { return false; }
  // What the file holds of the run, for the run's summary: the number of log records written
  // into it, or of rows for a table; recordsName() says which ("records" or "rows").
  virtual unsigned long recordsWritten() const { return 0; }
  virtual const char* recordsName() const { return "records"; }

  // Some file of this process has failed since the last ClearAnyFailed().
  static bool AnyFailed() { return AnyFailed_; }
  static void ClearAnyFailed() { AnyFailed_ = false; }

protected:
  // Records that a file of this process has failed.
  static void ReportFailure() { AnyFailed_ = true; }

private:
  inline static bool AnyFailed_ = false;  // some file of the process has failed
};
