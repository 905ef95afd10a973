// NetCdfWriter: one NetCDF file, or one group inside a NetCDF-4 file, written through the NetCDF
// library. Writers define dimensions, variables, attributes and groups by name (a second
// definition under a name returns the first), leave define mode (initialize), write records and
// close the file (finalize). The NetCDF table writer uses it for a classic file with the shared
// record dimension "Time" (writeRecord: one index of every record variable); the NetCDF group
// writer for a NetCDF-4 file with one group per component (writeVarRecord: one index of one
// variable, array values as further dimensions).
//
// The first failure of a library call turns the writer to failure for good: from then on every
// defining or writing call is refused, and status() gives the library's message. Records wait in
// per-variable buffers and reach the library in blocks; finalize, a failure and the destructor
// hand them over. NetCDF-4 record variables are chunked 256 records deep and deflated at level 1
// (string variables, which the library cannot filter, are only chunked).
#pragma once

#include <cstddef>

#include "layers/NetCdf.h"
#include "utils/Str.h"

class ElementURI;
class Timestamp;

// A group of a NetCDF-4 file is written by a writer of its own.
using NetCdfGroup = NetCdfWriter;

class NetCdfWriter : public NetCdf {
public:
  // Creates the file at `path` (an existing file is removed first): NetCDF-4 with `version4`,
  // else classic. With a trajectory name, the trajectory variable and, in a classic file, the
  // record dimension and variable "Time" are defined. Null, after printing "NetCdf error: " and
  // the library's message, when the file cannot be made.
  static NetCdfWriter* NewNetCdfWriter(const char* path, bool version4,
                                       const char* trajectoryName);

  // Destroys the groups, closes the file (handing over every waiting record first) and releases
  // the definitions.
  ~NetCdfWriter() override;

  // A dimension of `size` (0: unlimited); the existing one of that name, unchanged, if any.
  NetCdfDim* addDim(const char* name, unsigned size);
  // A record variable over `dim0` (null: the record dimension "Time", id 0 without one) and the
  // further dimensions given, each counted only when the one before it is; the existing one of
  // that name, unchanged, if any.
  NetCdfVar* addVar(const char* name, NetCdfType type, const NetCdfDim* dim0 = nullptr,
                    const NetCdfDim* dim1 = nullptr, const NetCdfDim* dim2 = nullptr,
                    const NetCdfDim* dim3 = nullptr);
  // A one-dimensional variable over `dim` without a record dimension.
  NetCdfVar* addStaticVar(const char* name, NetCdfType type, const NetCdfDim* dim);
  // A text attribute of `var`; the existing one of that name, value unchanged, if any.
  NetCdfAtt* addVarAtt(NetCdfVar* var, const char* name, const char* text);
  // Global attributes; the existing one of that name, value unchanged, if any. A short is stored
  // as a 32-bit integer attribute.
  NetCdfAtt* addGlobalAtt(const char* name, const char* text);
  // A text attribute of `length` bytes of `text`, zero bytes included.
  NetCdfAtt* addGlobalAtt(const char* name, const char* text, unsigned length);
  NetCdfAtt* addGlobalAtt(const char* name, unsigned char value);
  NetCdfAtt* addGlobalAtt(const char* name, short value);
  NetCdfAtt* addGlobalAtt(const char* name, int value);
  NetCdfAtt* addGlobalAtt(const char* name, float value);
  NetCdfAtt* addGlobalAtt(const char* name, double value);
  // Rewrites an attribute's value. A text is cut or padded with zero bytes to the attribute's
  // first length; a failure prints "Error writing to <name>: <message>".
  void setAttValue(NetCdfAtt* att, const char* text);
  void setAttValue(NetCdfAtt* att, unsigned char value);
  void setAttValue(NetCdfAtt* att, int value);
  void setAttValue(NetCdfAtt* att, float value);
  void setAttValue(NetCdfAtt* att, double value);
  // A NetCDF-4 group of this writer; the existing one of that name, if any. Null, after printing
  // the library's reason, when the library refuses it.
  NetCdfGroup* addGroup(const char* name);
  NetCdfGroup* findGroup(const char* name);

  NetCdfDim* findDim(const char* name);
  NetCdfVar* findVar(const char* name);
  NetCdfAtt* findAtt(const char* name);
  NetCdfAtt* findAtt(NetCdfVar* var, const char* name);

  // Leaves define mode (the groups first) and writes the trajectory name; true at once when done
  // before, false once the writer has failed.
  bool initialize();
  // One record of a classic file: the time in "Time", every other record variable's value
  // (NaN without one). False, after printing the record message, at the first failure.
  bool writeRecord(const Timestamp& time);
  // One record of one record variable: an array value (`uri` with dimensions or a blob type)
  // element by element along the further dimensions, a string, or one number.
  bool writeVarRecord(NetCdfVar* var, const ElementURI* uri);
  // Hands every waiting record over and closes the file; false once failed or closed.
  bool finalize();
  // The library's message for the last status.
  const char* status() const;
  bool isOk() const { return ok_; }
  // Records written by writeRecord.
  unsigned getNumRecs() const { return numRecs_; }

private:
  // A file writer (see NewNetCdfWriter); ok_ tells whether it could be made.
  NetCdfWriter(const char* path, bool version4, const char* trajectoryName);
  // A group writer over the group id `groupId`.
  explicit NetCdfWriter(int groupId);

  void defineTrajectory();
  void defineTime();
  // Keeps a library status: ok_ turns false on a failure. Returns whether it succeeded.
  bool keep(int status);
  NetCdfVar* defineVar(const char* name, NetCdfType type, int nDims, const int* dimIds,
                       bool isRecord);
  bool chunkAndCompress(const NetCdfVar& var);
  // The size of the dimension of id `dimId`; false when this writer does not hold it.
  bool dimSize(int dimId, size_t& size);
  // Gives a record variable its buffer, when its other dimensions are known and fixed.
  void attachBuffer(NetCdfVar& var);
  NetCdfAtt* newAtt(NetCdfAtts& atts, int varId, const char* name, NetCdfType type,
                    unsigned nelems);
  // Records attribute `name` of `var` (null: global) and writes its value.
  NetCdfAtt* addAtt(NetCdfVar* var, const char* name, NetCdfType type, unsigned nelems,
                    const void* value);
  // Rewrites an attribute's value, printing a failure.
  void rewriteAtt(const NetCdfAtt* att, NetCdfType type, const void* value);
  NetCdfAtts* attsOf(NetCdfVar* var);
  // Writes an attribute's value; the library's status.
  int putAtt(const NetCdfAtt& att, NetCdfType type, const void* value);
  // The group writer's message for a refused group.
  static void PrintGroupError(const char* name, int status);

  // The number a record writes for `var`: the time for the classic time variable, else the
  // variable's value in its own unit, NaN without one.
  double recordValue(const NetCdfVar& var, const Timestamp& time) const;
  // Writes `value` as record `record` of `var` (all further indices 0), buffered when possible;
  // the library's status.
  int storeValue(NetCdfVar& var, size_t record, double value);
  // Writes the elements of an array value as record `record` of `var`; the library's status.
  int storeBlob(NetCdfVar& var, size_t record, const ElementURI& uri, double& last);
  int storeString(NetCdfVar& var, size_t record, const Str& text);
  // Hands the waiting records of `var` over, whatever the writer's state; the library's status.
  int flushVar(NetCdfVar& var);
  // The same for every variable of this writer and its groups; the first failing status.
  int flushAll();
  // Whether every record variable of a classic file waits with the same records.
  bool recordsInStep();
  // flushAll, without the library's filling of new records when every value of them waits.
  int flushRecords();
  // One value at `index` through the single-value calls, converted by type; the status.
  int putValue(const NetCdfVar& var, const size_t* index, double value);
  void reportRecordFailure(const NetCdfVar& var, double value);
  void reportVarRecordFailure(const NetCdfVar& var, double value);

  bool ok_;                    // no failure so far
  Str filename_;               // the file's path; empty for a group
  unsigned numRecs_;           // records written by writeRecord
  unsigned blockComplete_;     // records writeRecord still adds before it flushes the buffers
  bool initialized_;           // define mode has been left
  bool finalized_;             // the file has been closed
  char* trajectoryName_;       // owned; the text of the trajectory variable, or null
  bool version4_;              // NetCDF-4 (groups, chunking, compression) rather than classic
  bool isGroup_;               // a group of a NetCDF-4 file, which closes with its file
  NetCdfDim* trajectoryLenDim_;  // the trajectory name's dimension, or null
  NetCdfVar* trajectoryVar_;     // the trajectory variable, or null
  NetCdfDim* timeDim_;         // the record dimension "Time" of a classic file, or null
  NetCdfVar* timeVar_;         // its coordinate variable, or null
  NetCdfGroups groups_;        // subgroups by name, owned
};
