/*
 * Draws one status line over itself with carriage returns. startInput() sets what is followed,
 * update() decides by the clock whether a redraw is due, Text() composes the line and draw()
 * prints it. shownLength_ ties them together: it tells whether a line is on screen and how many
 * columns clear() must blank.
 */
#include "driver/ProgressLine.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>

namespace {

const double BYTES_PER_MB = 1e6;
const char* const ELLIPSIS = "...";

// "12.3" for 12.34; one decimal.
Str OneDecimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return Str(text);
}

}  // namespace

bool ProgressLine::Wanted(bool quiet, bool outputToStdOut) {
  if (quiet || !::isatty(STDERR_FILENO)) return false;
  // Standard output sent to a file or pipe does not prevent the line, since the two then do not
  // share a screen.
  return !(outputToStdOut && ::isatty(STDOUT_FILENO));
}

double ProgressLine::MonotonicSeconds() {
  using std::chrono::duration;
  using std::chrono::steady_clock;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

ProgressLine::ProgressLine(FILE* out, bool enabled, Clock clock, size_t width)
    : out_(out), enabled_(enabled), clock_(std::move(clock)), width_(width), runStart_(0),
      inputStart_(0), lastDraw_(0), lead_(READING), totalBytes_(0), shownLength_(0) {
  // A disabled line never reads the clock or asks the terminal; startInput() and update() return
  // early too.
  if (!enabled_) return;
  runStart_ = inputStart_ = clock_();
  if (width_ == 0) {
    struct winsize size;
    const bool known = ::ioctl(::fileno(out_), TIOCGWINSZ, &size) == 0 && size.ws_col > 0;
    width_ = known ? size.ws_col : DEFAULT_WIDTH;
  }
}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::startInput(const Str& name, off_t totalBytes, const char* lead) {
  if (!enabled_) return;
  name_ = name;
  lead_ = lead;
  totalBytes_ = totalBytes;
  inputStart_ = clock_();
}

void ProgressLine::update(size_t bytesRead) {
  if (!enabled_) return;
  const double now = clock_();
  // An input just started has no rate worth showing yet.
  if (now - runStart_ < MIN_SECONDS || now - inputStart_ < REDRAW_SECONDS ||
      (shown() && now - lastDraw_ < REDRAW_SECONDS)) {
    return;
  }
  lastDraw_ = now;
  draw(Text(name_, bytesRead, totalBytes_, now - inputStart_, width_, lead_));
}

void ProgressLine::clear() {
  if (!shown()) return;
  const std::string blanks(shownLength_, ' ');
  // The second carriage return leaves the cursor in the first column, ready for a message.
  std::fprintf(out_, "\r%s\r", blanks.c_str());
  std::fflush(out_);
  shownLength_ = 0;
}

void ProgressLine::draw(const Str& text) {
  // Blanks cover what a longer line before it left.
  const size_t padding = shownLength_ > text.length() ? shownLength_ - text.length() : 0;
  const std::string blanks(padding, ' ');
  std::fprintf(out_, "\r%s%s", text.cStr(), blanks.c_str());
  std::fflush(out_);
  shownLength_ = text.length() + padding;
}

Str ProgressLine::Text(const Str& name, size_t bytesRead, off_t totalBytes, double seconds,
                       size_t width, const char* lead) {
  Str figures(": ");
  if (totalBytes > 0) {
    // Capped because an input may yield more bytes than the size given, as when a file grows while
    // it is read.
    const double share = std::min(1.0, double(bytesRead) / double(totalBytes));
    figures << int(share * 100) << "% of " << OneDecimal(double(totalBytes) / BYTES_PER_MB) << " MB";
  } else {
    figures << OneDecimal(double(bytesRead) / BYTES_PER_MB) << " MB";
  }
  if (seconds > 0) figures << ", " << OneDecimal(double(bytesRead) / BYTES_PER_MB / seconds) << " MB/s";
  // One column stays free so that the line does not wrap, as a carriage return could not go back
  // over two rows.
  const size_t room = width > 0 ? width - 1 : 0;
  Str shownName = name;
  const size_t fixed = std::strlen(lead) + figures.length();
  if (fixed + shownName.length() > room) {
    // The comparison comes first because the unsigned subtraction would wrap around. With width
    // 50, room is 49; a lead of 8 and figures of 28 make 36, so 10 characters are kept and
    // "Logs/latest/slate" becomes "...test/slate".
    const size_t keep = room > fixed + std::strlen(ELLIPSIS) ? room - fixed - std::strlen(ELLIPSIS) : 0;
    shownName = Str(ELLIPSIS) + name.substr(name.length() - std::min(keep, name.length()));
  }
  Str text = Str(lead) + shownName + figures;
  // On a very narrow terminal the lead and figures alone can exceed the room, so the whole line is
  // cut.
  return text.length() > room ? text.substr(0, room) : text;
}
