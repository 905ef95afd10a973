// NetCdf: what the NetCDF layer knows of one file or group: its library id and status, and its
// dimensions, variables and attributes as plain records, kept in creation order (arrays, which own
// the records) and by name (sorted maps, which index them), so that writers can define things
// idempotently and find them again. NetCdfWriter (the layer's writer) builds on it.
#pragma once

#include <cstddef>

#include "utils/FastMap.h"
#include "utils/FlexArray.h"
#include "utils/Str.h"

class DataValue;
class NetCdfRecordBuffer;
class NetCdfWriter;

class NetCdf {
public:
  // The library's type codes.
  enum NetCdfType {
    NC_ABSENT_TYPE = 0,
    NC_BYTE_TYPE = 1,
    NC_CHAR_TYPE = 2,
    NC_SHORT_TYPE = 3,
    NC_INT_TYPE = 4,
    NC_FLOAT_TYPE = 5,
    NC_DOUBLE_TYPE = 6,
    NC_UBYTE_TYPE = 7,
    NC_USHORT_TYPE = 8,
    NC_UINT_TYPE = 9,
    NC_INT64_TYPE = 10,
    NC_UINT64_TYPE = 11,
    NC_STRING_TYPE = 12,
  };

  struct NetCdfDim {
    int dimId_;         // the library's dimension id
    unsigned dimSize_;  // 0: unlimited
  };

  struct NetCdfAtt {
    int attId_;               // always 0
    int varId_;               // the variable's id; -1 for a global attribute
    Str name_;
    NetCdfType netCdfType_;
    unsigned nelems_;         // the text length for text attributes, 1 otherwise
  };

  using NetCdfAtts = FastMap<Str, NetCdfAtt*>;

  struct NetCdfVar {
    NetCdfVar(int nDims, const int* dimIds, bool isRecord, NetCdfType type, int ncId);
    ~NetCdfVar();
    NetCdfVar(const NetCdfVar&) = delete;
    NetCdfVar& operator=(const NetCdfVar&) = delete;

    int varId_;              // -1 until defined
    int nDims_;
    int* dimIds_;            // owned
    NetCdfAtts atts_;        // the variable's attributes by name; they belong to the map
    bool isRecord_;          // the first dimension is a record dimension
    NetCdfType netCdfType_;
    unsigned varIndex_;      // position in the owner's variable array
    DataValue* dataValue_;   // owned; the value the next record writes (set by the writers)
    size_t numRecs_;         // records written to this variable
    int ncId_;               // the file or group that holds the variable
    NetCdfRecordBuffer* buffer_;  // owned; records not yet handed to the library, or null
  };

  using NetCdfDimArray = FlexArray<NetCdfDim*>;
  using NetCdfDims = FastMap<Str, NetCdfDim*>;
  using NetCdfVarArray = FlexArray<NetCdfVar*>;
  using NetCdfVars = FastMap<Str, NetCdfVar*>;
  using NetCdfGroups = FastMap<Str, NetCdfWriter*>;

  NetCdf();
  // Releases every variable (with its attributes, value and buffer), dimension and global
  // attribute, and closes the id if it is still open.
  virtual ~NetCdf();
  NetCdf(const NetCdf&) = delete;
  NetCdf& operator=(const NetCdf&) = delete;

protected:
  int status_;               // the last library status; 0 = success
  int ncId_;                 // -1 when no file or group is open
  NetCdfDimArray dimArray_;  // owns the dimensions, in creation order
  NetCdfDims dims_;          // by name
  NetCdfAtts gatts_;         // global attributes by name; they belong to the map
  NetCdfVarArray varArray_;  // owns the variables, in creation order
  NetCdfVars vars_;          // by name
};
