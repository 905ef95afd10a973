// JsonPrinter: prints a cJSON document onto an OutStream in the forms of the converter's JSON
// output, which the JSON writer builds with cJSON. The library's own printer writes numbers in
// its shortest round-trip form (2.5, 1e-07); the output keeps fixed forms instead: integral values
// as plain integers, values below 1e-6 or above 1e9 in magnitude as "%e", all others as "%f". A
// number that is not finite prints as null, so that the document stays valid JSON. The layout is
// the library's: formatted, each object member on its own line, tab-indented, as key, ":", a tab,
// value, with array elements separated by ", "; compact, no white space at all.
//
// The text goes out through a fixed buffer as it is made, so that a large document is never held
// twice in memory.
#pragma once

#include <cstddef>

struct cJSON;
class OutStream;

class JsonPrinter {
public:
  JsonPrinter(OutStream& out, bool formatted);
  JsonPrinter(const JsonPrinter&) = delete;
  JsonPrinter& operator=(const JsonPrinter&) = delete;

  // Prints `document` followed by one line feed; the bytes the stream took.
  unsigned print(const cJSON* document);

  // The text of `value` in the forms above into `buffer` of `bufSize` bytes (at least 32),
  // terminated; returns its length.
  static size_t NumberText(double value, char* buffer, size_t bufSize);

private:
  static constexpr size_t BUFFER_SIZE = 65536;

  void printValue(const cJSON* item, int depth);
  void printObject(const cJSON* object, int depth);
  void printArray(const cJSON* array, int depth);
  void printNumber(double value);
  // A JSON string of the zero-terminated `text`, escaped as the library escapes it.
  void printString(const char* text);
  void tabs(int count);
  void put(const char* text, size_t length);
  void put(char c);
  // Hands the buffered text to the stream.
  void flush();

  OutStream& out_;
  bool formatted_;
  unsigned written_;          // bytes the stream took so far
  size_t used_;               // bytes in buffer_
  char buffer_[BUFFER_SIZE];  // text not yet handed to the stream
};
