/*
 * Walks a cJSON tree depth first and turns it into text, collected in buffer_ and handed to the
 * stream in blocks. print resets the counters and starts printValue, which picks a printer by item
 * type; the object and array printers call printValue again for their children, one level deeper.
 * The text passes through the two put overloads, and flush is the single place that touches the
 * stream and counts bytes, so the total is right only after the last flush.
 */
#include "writers/JsonPrinter.h"

#include <cjson/cJSON.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "io/OutStream.h"
#include "utils/FixedText.h"

namespace {

// The magnitude up to which integral values print without an exponent.
constexpr double LARGEST_PLAIN_INTEGRAL = 1.0e60;
// Outside this band other values print in exponent form.
constexpr double SMALLEST_FIXED = 1.0e-6;
constexpr double LARGEST_FIXED = 1.0e9;
// Decimals of the fixed form.
constexpr unsigned FIXED_DECIMALS = 6;

const char HEX_DIGITS[] = "0123456789abcdef";

}  // namespace

JsonPrinter::JsonPrinter(OutStream& out, bool formatted)
    : out_(out), formatted_(formatted), written_(0), used_(0) {}

// Both counters start at zero, so one printer can print several documents. The final flush has to
// come before the return, as written_ grows only there.
unsigned JsonPrinter::print(const cJSON* document) {
  written_ = 0;
  used_ = 0;
  printValue(document, 0);
  put('\n');
  flush();
  return written_;
}

// The order of the tests matters: infinity equals its own floor and NaN fails every comparison, so
// both must leave first. Then 3.0 gives "3", 3e9 is integral but above INT_MAX and gets plain
// digits, 1e60 falls through to "%e", and 2.5 gets six decimals.
size_t JsonPrinter::NumberText(double value, char* buffer, size_t bufSize) {
  int length = 0;
  const double magnitude = std::fabs(value);
  if (!std::isfinite(value)) {
    length = std::snprintf(buffer, bufSize, "null");
  } else if (value == std::floor(value) && value >= INT_MIN && value <= INT_MAX) {
    // The range test above keeps this cast defined; it also turns negative zero into "0".
    length = std::snprintf(buffer, bufSize, "%d", static_cast<int>(value));
  } else if (value == std::floor(value) && magnitude < LARGEST_PLAIN_INTEGRAL) {
    return FixedText::Format(value, 0, buffer, bufSize);
  } else if (magnitude < SMALLEST_FIXED || magnitude > LARGEST_FIXED) {
    length = std::snprintf(buffer, bufSize, "%e", value);
  } else {
    return FixedText::Format(value, FIXED_DECIMALS, buffer, bufSize);
  }
  // snprintf reports failure as a negative number, which becomes length 0 here.
  return length > 0 ? static_cast<size_t>(length) : 0;
}

void JsonPrinter::printValue(const cJSON* item, int depth) {
  if (item == nullptr) {
    put("null", 4);
    return;
  }
  // The mask drops the flag bits cJSON keeps above the type byte, such as the one for references.
  // Null and unlisted types share the default.
  switch (item->type & 0xFF) {
    case cJSON_Object: printObject(item, depth); break;
    case cJSON_Array: printArray(item, depth); break;
    case cJSON_Number: printNumber(item->valuedouble); break;
    case cJSON_String: printString(item->valuestring); break;
    case cJSON_True: put("true", 4); break;
    case cJSON_False: put("false", 5); break;
    default: put("null", 4); break;
  }
}

void JsonPrinter::printObject(const cJSON* object, int depth) {
  put('{');
  if (formatted_) put('\n');
  for (const cJSON* member = object->child; member != nullptr; member = member->next) {
    if (formatted_) tabs(depth + 1);
    printString(member->string);
    put(':');
    if (formatted_) put('\t');
    printValue(member, depth + 1);
    // The comma depends on a following sibling, so none trails the last member.
    if (member->next != nullptr) put(',');
    if (formatted_) put('\n');
  }
  if (formatted_) tabs(depth);
  put('}');
}

void JsonPrinter::printArray(const cJSON* array, int depth) {
  put('[');
  for (const cJSON* element = array->child; element != nullptr; element = element->next) {
    // Elements stay on one line, but the depth still grows: an object in an array at depth 1
    // indents its members by three tabs and its closing brace by two.
    printValue(element, depth + 1);
    if (element->next != nullptr) {
      put(',');
      if (formatted_) put(' ');
    }
  }
  put(']');
}

void JsonPrinter::printNumber(double value) {
  // An integral value below 1e60 has at most 60 digits; with sign and terminator that is 62 bytes.
  char text[64];
  put(text, NumberText(value, text, sizeof text));
}

void JsonPrinter::printString(const char* text) {
  put('"');
  const char* bytes = text != nullptr ? text : "";
  // Read as unsigned, bytes of 128 and more are not below 32, so UTF-8 sequences pass unescaped.
  for (const unsigned char* at = reinterpret_cast<const unsigned char*>(bytes); *at != 0; ++at) {
    const unsigned char c = *at;
    switch (c) {
      case '"': put("\\\"", 2); break;
      case '\\': put("\\\\", 2); break;
      case '\b': put("\\b", 2); break;
      case '\f': put("\\f", 2); break;
      case '\n': put("\\n", 2); break;
      case '\r': put("\\r", 2); break;
      case '\t': put("\\t", 2); break;
      default:
        if (c < 32) {
          const char escape[6] = {'\\', 'u', '0', '0', HEX_DIGITS[c >> 4], HEX_DIGITS[c & 15]};
          put(escape, sizeof escape);
        } else {
          put(static_cast<char>(c));
        }
    }
  }
  put('"');
}

void JsonPrinter::tabs(int count) {
  for (int i = 0; i < count; ++i) put('\t');
}

void JsonPrinter::put(const char* text, size_t length) {
  while (length > 0) {
    // Flushing a full buffer first leaves room for at least one byte, so each round advances. With
    // 65530 bytes used, a text of 10 goes in as 6 and then 4.
    if (used_ == BUFFER_SIZE) flush();
    const size_t room = BUFFER_SIZE - used_;
    const size_t part = length < room ? length : room;
    std::memcpy(buffer_ + used_, text, part);
    used_ += part;
    text += part;
    length -= part;
  }
}

void JsonPrinter::put(char c) {
  if (used_ == BUFFER_SIZE) flush();
  buffer_[used_++] = c;
}

void JsonPrinter::flush() {
  if (used_ == 0) return;
  if (out_.isWritable()) {
    out_.write(buffer_, used_);
    written_ += static_cast<unsigned>(out_.bytesWritten());
  }
  // Reset even when the stream is not writable: that text is dropped uncounted, and put can go on.
  used_ = 0;
}
