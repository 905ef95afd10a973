/*
 * Turns a stream of log entries into one KML document. Data entries write nothing; they update the
 * current position, its time and the flags for what changed. Cycle starts and syslog messages then
 * use that state: a cycle start appends a point to the open line string, while a message is
 * queued, because its placemark cannot stand inside the line string. Flushing the queue therefore
 * closes the trajectory, writes the message points and, except at the end, opens a new one.
 * writeHeader must come first and writeFooter last; write, writeFooter and resetInputs take
 * writeMutex_ around the shared position state.
 */
#include "writers/KmlLogWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "data/DataAccess.h"
#include "data/DataValue.h"
#include "data/Slate.h"
#include "data/UniversalURI.h"
#include "format/DataEntry.h"
#include "format/EventEntry.h"
#include "format/LogEntry.h"
#include "format/SyslogEntry.h"
#include "io/OutStream.h"
#include "units/Units.h"
#include "utils/Mutex.h"

namespace {

// Stands for "no value yet" in the last latitude and longitude and in the depth; it is tested with
// isnan, since NaN equals nothing.
const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// The smallest change of latitude or longitude, in radians, that adds a point: about 11 cm of
// latitude in the full form, about 22 m in the simple one.
constexpr double FULL_STEP = 1.8e-8;
constexpr double SIMPLE_STEP = 3.5e-6;
// Positions within this many metres of latitude 0, longitude 0 are no fix.
constexpr double NO_FIX_RADIUS = 100.0;
// No line string holds more items than this.
constexpr unsigned LINE_STRING_ITEMS = 10000;
// Pending messages are written out when there are more than this many.
constexpr unsigned MAX_PENDING_ITEMS = 200;
// The buffer of the time text.
constexpr int TIME_TEXT_SIZE = 31;

const char* const DEFAULT_COLOR = "ff0055ff";

// The KML 2.2 namespace, the XML Schema instance namespace and the KML 2.2 schema.
const char* const KML_NAMESPACE = "http://www.opengis.net/kml/2.2";
const char* const XSI_NAMESPACE = "http://www.w3.org/2001/XMLSchema-instance";
const char* const KML_SCHEMA = "http://code.google.com/apis/kml/schema/kml22beta.xsd";
// The public server of the standard placemark icons.
const char* const ICON_HOST = "https://maps.google.com";

struct IconStyle {
  const char* id;
  const char* color;
  const char* iconPath;
};

// The point styles after "line" and "linemap", in the order of the document.
const IconStyle MESSAGE_STYLES[] = {
    {"info", "3fffffff", "/mapfiles/kml/shapes/info.png"},
    {"error", "7fffffff", "/mapfiles/kml/shapes/caution.png"},
    {"important", "ffffffff", "/mapfiles/kml/shapes/flag.png"},
    {"fault", "ffffffff", "/mapfiles/kml/shapes/hospitals.png"},
    {"critical", "ffffffff", "/mapfiles/kml/shapes/firedept.png"},
};
const IconStyle START_STYLE = {"start", "7fffffff", "/mapfiles/kml/paddle/grn-stars.png"};
const IconStyle END_STYLE = {"end", "7fffffff", "/mapfiles/kml/paddle/X.png"};

// The style line of a message point by its severity; null for a severity without one.
const char* StyleLine(Syslog::Severity severity) {
  // The ids must match those in MESSAGE_STYLES, which writeHeader defines in the document. The
  // three mildest cases share "info".
  switch (severity) {
    case Syslog::NONE:
    case Syslog::DEBUG:
    case Syslog::INFO: return "      <styleUrl>#info</styleUrl>\n";
    case Syslog::ERROR: return "      <styleUrl>#error</styleUrl>\n";
    case Syslog::IMPORTANT: return "      <styleUrl>#important</styleUrl>\n";
    case Syslog::CRITICAL: return "      <styleUrl>#critical</styleUrl>\n";
    case Syslog::FAULT: return "      <styleUrl>#fault</styleUrl>\n";
    default: return nullptr;
  }
}

// `text` with the characters XML gives a meaning escaped, for element content.
Str XmlText(const char* text) {
  // A single pass over the input, so the ampersands it inserts are not escaped again. Quotes stay
  // as they are, which is enough for element content but not for attributes.
  Str escaped;
  for (const char* at = text; *at != 0; ++at) {
    switch (*at) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += Str(at, 1);
    }
  }
  return escaped;
}

// A message as character data: every control byte and every byte of 128 or more (each byte that
// is at most 31 as a signed character) becomes "#"; a "]]>" in it, which would end the section,
// is split over two sections so that the text shows unchanged.
Str MessageText(const Str& message) {
  Str text;
  const char* bytes = message.data();
  const size_t length = message.length();
  // Start of the run not yet copied: ordinary bytes only extend the run, and it is appended in one
  // piece when a byte needs replacing or the text ends.
  size_t from = 0;
  for (size_t i = 0; i < length; ++i) {
    if (static_cast<signed char>(bytes[i]) > 31 && bytes[i] != ']') continue;
    if (i > from) text += Str(bytes + from, i - from);
    if (bytes[i] == ']') {
      // Looks ahead from each bracket, so in "]]]>" the first one is copied alone and the second
      // starts the split. The other two characters are then skipped, as the replacement already
      // holds them.
      const bool closes = i + 2 < length && bytes[i + 1] == ']' && bytes[i + 2] == '>';
      text += closes ? "]]]]><![CDATA[>" : "]";
      if (closes) i += 2;
    } else {
      text += "#";
    }
    from = i + 1;
  }
  if (from < length) text += Str(bytes + from, length - from);
  return text;
}

}  // namespace

// The three tables run in parallel, and depth must stay first: the simple form drops it by
// starting one entry later. The casts fit the char** parameters of the thinning writer's
// constructor.
char* KmlLogWriter::KmlArgs_[3] = {const_cast<char*>("depth"), const_cast<char*>("latitude"),
                                   const_cast<char*>("longitude")};
// The names of Units::METER and Units::DEGREE, as literals: the tables are read before main
// may have constructed the units.
char* KmlLogWriter::KmlUnits_[3] = {const_cast<char*>("meter"), const_cast<char*>("degree"),
                                    const_cast<char*>("degree")};
// 5e-6 degree in radians for the coordinates.
float KmlLogWriter::KmlErrors_[3] = {0.5f, 8.7266464e-08f, 8.7266464e-08f};
const Location KmlLogWriter::ZERO_LOCATION(Units::RADIAN, 0.0, 0.0, false);

// For the simple form the result has two entries, latitude and longitude, so the count passed
// along with it must be 2. The units and errors shift in the same way.
char** KmlLogWriter::GetKmlArgs(bool simple) { return simple ? KmlArgs_ + 1 : KmlArgs_; }

char** KmlLogWriter::GetKmlUnits(bool simple) { return simple ? KmlUnits_ + 1 : KmlUnits_; }

float* KmlLogWriter::GetKmlErrors(bool simple) { return simple ? KmlErrors_ + 1 : KmlErrors_; }

KmlLogWriter::SyslogItem::SyslogItem(const Timestamp& timestamp, const char* coordinates,
                                     Syslog::Severity severity, const Str& message)
    : timestamp_(timestamp), coordinates_(coordinates), severity_(severity), message_(message) {}

// The NaN positions make the first latitude and longitude count as changes, and universalsKnown_
// being false forces a code lookup at the first usable data entry.
KmlLogWriter::KmlLogWriter(Str vehicleName, bool emitTimestamps, bool doDepth)
    : vehicleName_(vehicleName), syslogItems_(true), emitTimestamps_(emitTimestamps),
      doDepth_(doDepth), haveFirstLocation_(false), haveFirstDepth_(false),
      haveNewLatitude_(false), haveNewLongitude_(false), haveNewDepth_(false), started_(false),
      lastTimestamp_(Timestamp::NOT_SET_TIME), currentTimestamp_(Timestamp::NOT_SET_TIME),
      lineCount_(0), lastLatitude_(NOT_A_NUMBER), lastLongitude_(NOT_A_NUMBER),
      depth_(NOT_A_NUMBER), color_(DEFAULT_COLOR), latitudeCode_(ElementURI::NO_CODE),
      longitudeCode_(ElementURI::NO_CODE), depthCode_(ElementURI::NO_CODE),
      universalsKnown_(false), slateElementURICount_(0) {}

KmlLogWriter::~KmlLogWriter() = default;

unsigned KmlLogWriter::writeHeader() {
  // Header and footer each clear the other's flag, so the writer can produce another document
  // after a footer. The flags change before the validity test, so an invalid stream also uses up
  // the call.
  if (wroteHeader_) return 0;
  wroteHeader_ = true;
  wroteFooter_ = false;
  if (!isValid()) return 0;
  unsigned bytes = put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  bytes += put(Str("<kml xmlns=\"") << KML_NAMESPACE << "\"\n");
  bytes += put(Str("     xmlns:xsi=\"") << XSI_NAMESPACE << "\"\n");
  bytes += put(Str("     xsi:schemaLocation=\"") << KML_NAMESPACE << " " << KML_SCHEMA
                                                  << "\">\n");
  bytes += put("  <Document>\n");
  bytes += put(Str("   <name>") << XmlText(vehicleName_.cStr()) << " Path</name>\n");
  const IconStyle* styles[] = {&START_STYLE, &END_STYLE};
  for (const IconStyle* style : styles) {
    bytes += put(Str("   <Style id=\"") << style->id << "\">\n");
    bytes += put("    <IconStyle>\n");
    bytes += put(Str("     <color>") << style->color << "</color>\n");
    bytes += put("     <colorMode>normal</colorMode>\n");
    bytes += put(Str("     <Icon><href>") << ICON_HOST << style->iconPath << "</href></Icon>\n");
    bytes += put("    </IconStyle>\n");
    bytes += put("   </Style>\n");
  }
  bytes += put("   <Style id=\"line\">\n");
  bytes += put("    <LineStyle>\n");
  // The colour is escaped because setColor takes whatever text it is given.
  bytes += put(Str("     <color>") << XmlText(color_) << "</color>\n");
  bytes += put("     <width>2.5</width>\n");
  bytes += put("    </LineStyle>\n");
  bytes += put("   </Style>\n");
  bytes += put("   \t<StyleMap id=\"linemap\">\n");
  // Both states of the map point to the same style, so the track looks the same when highlighted.
  for (const char* key : {"normal", "highlight"}) {
    bytes += put("      <Pair>\n");
    bytes += put(Str("        <key>") << key << "</key>\n");
    bytes += put("        <styleUrl>#line</styleUrl>\n");
    bytes += put("      </Pair>\n");
  }
  bytes += put("    </StyleMap>\n");
  for (const IconStyle& style : MESSAGE_STYLES) {
    bytes += put(Str("   <Style id=\"") << style.id << "\">\n");
    bytes += put("    <IconStyle>\n");
    bytes += put(Str("     <color>") << style.color << "</color>\n");
    bytes += put("     <colorMode>normal</colorMode>\n");
    bytes += put(Str("     <Icon><href>") << ICON_HOST << style.iconPath << "</href></Icon>\n");
    bytes += put("    </IconStyle>\n");
    bytes += put("   </Style>\n");
  }
  return bytes;
}

unsigned KmlLogWriter::write(const LogEntry* entry, const Unit*) {
  if (!isValid() || entry == nullptr) return 0;
  // Held until the return, so that the position, the queue and the open line string change
  // together.
  MutexLocker lock(writeMutex_);
  const LogEntry::Type type = entry->getType();
  if (type == LogEntry::DATA_LOG_ENTRY) {
    takePosition(static_cast<const DataEntry*>(entry));
    return 0;
  }
  if (type != LogEntry::EVENT_LOG_ENTRY && type != LogEntry::SYSLOG_LOG_ENTRY) return 0;
  // Until there is a fix, and in the full form a depth as well, cycle starts and messages are
  // dropped, not kept for later.
  if (!haveFirstLocation_ || (doDepth_ && !haveFirstDepth_)) return 0;
  if (type == LogEntry::EVENT_LOG_ENTRY) {
    const EventEntry* event = static_cast<const EventEntry*>(entry);
    // A cycle start needs a changed position or depth, or a depth of exactly 0. The simple form
    // never sets depth_, and its NaN differs from 0, so there a change is always needed.
    if (event->getEventType() != EventEntry::START_CYCLE) return 0;
    // At the surface a point is emitted every cycle.
    if (!haveNewLatitude_ && !haveNewLongitude_ && !haveNewDepth_ && depth_ != 0.0) return 0;
  }
  haveNewLatitude_ = haveNewLongitude_ = haveNewDepth_ = false;
  // The text is made once and serves the start point, the line string, the queued message and a
  // reopened trajectory alike.
  char point[POINT_TEXT_SIZE];
  pointText(point);
  lastTimestamp_ = currentTimestamp_;
  unsigned bytes = 0;
  // The start placemark has to be complete before the trajectory opens. From here on started_
  // means that a line string is open, which the footer relies on.
  if (!started_) {
    bytes += writeEndPoint("start", "start", point);
    bytes += openTrajectory();
    started_ = true;
  }
  // Messages count too, so a string may hold fewer points than the limit. Item 10000 closes the
  // first string and is itself handled after the second has opened.
  if (++lineCount_ % LINE_STRING_ITEMS == 0) {
    bytes += closeTrajectory();
    bytes += openTrajectory();
  }
  // The bare coordinates go straight into the coordinates element that openTrajectory left open.
  if (type == LogEntry::EVENT_LOG_ENTRY) return bytes + put(point);
  const SyslogEntry* message = static_cast<const SyslogEntry*>(entry);
  syslogItems_.push(new SyslogItem(currentTimestamp_, point, message->getSeverity(),
                                   message->toKmlString(nullptr)));
  // The 201st pending message triggers the flush. Passing the point makes the new trajectory
  // resume at the current position.
  if (syslogItems_.size() > MAX_PENDING_ITEMS) bytes += writeSyslogItems(point);
  return bytes;
}

unsigned KmlLogWriter::writeFooter() {
  if (wroteFooter_) return 0;
  wroteFooter_ = true;
  wroteHeader_ = false;
  MutexLocker lock(writeMutex_);
  unsigned bytes = 0;
  if (isValid()) {
    // Without a start point no line string is open, so there is nothing to close and no end point;
    // the document then holds just its name and styles.
    if (started_) {
      // Needed even with no message pending, since this call also closes the trajectory before the
      // end placemark.
      bytes += writeSyslogItems(nullptr);
      char point[POINT_TEXT_SIZE];
      pointText(point);
      lastTimestamp_ = currentTimestamp_;
      bytes += writeEndPoint("end", "end", point);
    }
    bytes += put("  </Document>\n");
    bytes += put("</kml>\n");
  }
  // Done for an invalid stream as well: the next document gets its own start point, and its first
  // latitude and longitude count as changes.
  started_ = false;
  lastLatitude_ = NOT_A_NUMBER;
  lastLongitude_ = NOT_A_NUMBER;
  return bytes;
}

void KmlLogWriter::resetInputs() {
  MutexLocker lock(writeMutex_);
  // Only marks the codes as stale; the lookup waits for the next data entry.
  universalsKnown_ = false;
}

// Expects an open trajectory, since the first thing it writes is the closing tags. It takes no
// lock itself; write and writeFooter call it with writeMutex_ held.
unsigned KmlLogWriter::writeSyslogItems(const char* latestCoordinates) {
  if (!isValid()) {
    // With nowhere to write them, the pending messages are discarded.
    syslogItems_.clear();
    return 0;
  }
  unsigned bytes = closeTrajectory();
  for (unsigned i = 0; i < syslogItems_.size(); ++i) {
    const SyslogItem* item = syslogItems_.peek(static_cast<int>(i));
    if (item != nullptr) bytes += writeSyslogItem(*item);
  }
  syslogItems_.clear();
  if (latestCoordinates != nullptr) {
    bytes += openTrajectory();
    bytes += put(latestCoordinates);
  }
  return bytes;
}

void KmlLogWriter::takePosition(const DataEntry* entry) {
  const DataAccess* access = entry->getDataAccess();
  const DataValue* value = entry->getDataValue();
  if (access == nullptr || value == nullptr) return;
  // The second test catches a directory that has grown since the lookup, so a universal defined
  // later is still found.
  if (!universalsKnown_ || Slate::GetElementURICount() != slateElementURICount_) {
    lookUpUniversals();
  }
  // The value of the element that is the best source of a universal, or of the universal itself
  // (its own accessor): the thinning writers in front pass on a variable's points with the access
  // of whichever of the two came last.
  const unsigned short element = access->getElementCode();
  const bool ownAccess = element < ElementURI::NO_CODE &&
                         (element == latitudeCode_ || element == longitudeCode_ ||
                          element == depthCode_);
  // An own accessor counts whether or not the entry is marked best; any other must be the best
  // source to speak for its universal. Codes from NO_CODE upward mean none, and the entry is
  // ignored.
  const unsigned short universal = ownAccess          ? element
                                   : entry->isBest()  ? access->getUniversalCode()
                                                      : ElementURI::NO_CODE;
  if (universal >= ElementURI::NO_CODE) return;
  const double step = doDepth_ ? FULL_STEP : SIMPLE_STEP;
  double x = NOT_A_NUMBER;
  // A value that gives no number leaves the last position: a NaN coordinate would make the
  // document unreadable.
  if (universal == latitudeCode_) {
    if (!value->copyTo(Units::RADIAN, x) || std::isnan(x)) return;
    // The exact position is kept even when the change is too small to flag, so message points and
    // the end point use the latest value.
    location_.setLat(Units::RADIAN, x);
    // The reference moves only when a change is accepted, so slow drift adds up: in the full form
    // two moves of 1.0e-8 make 2.0e-8, above the step of 1.8e-8, and the second sets the flag.
    if (std::isnan(lastLatitude_) || std::fabs(x - lastLatitude_) > step) {
      haveNewLatitude_ = true;
      lastLatitude_ = x;
    }
    currentTimestamp_ = entry->getTimestamp();
  } else if (universal == longitudeCode_) {
    if (!value->copyTo(Units::RADIAN, x) || std::isnan(x)) return;
    location_.setLon(Units::RADIAN, x);
    // Crossing the 180 degree meridian flips the sign, a difference of about 6.28 radians, and so
    // counts as a change.
    if (std::isnan(lastLongitude_) || std::fabs(x - lastLongitude_) > step) {
      haveNewLongitude_ = true;
      lastLongitude_ = x;
    }
    currentTimestamp_ = entry->getTimestamp();
  } else if (doDepth_ && universal == depthCode_) {
    if (!value->copyTo(Units::METER, x) || std::isnan(x)) return;
    // Depth has no smallest step: each value that converts marks a change, so in the full form the
    // next cycle start adds a point.
    depth_ = x;
    haveFirstDepth_ = true;
    haveNewDepth_ = true;
    currentTimestamp_ = entry->getTimestamp();
  } else {
    return;
  }
  // Once raised, the flag is not tested again, so a later position near 0, 0 does not stop the
  // output.
  if (!haveFirstLocation_ && location_.getDistance(ZERO_LOCATION) > NO_FIX_RADIUS) {
    haveFirstLocation_ = true;
  }
}

void KmlLogWriter::lookUpUniversals() {
  // By name: the catalogue's objects keep no code across a cleared directory.
  latitudeCode_ = Slate::GetElementURICode(UniversalURI::LATITUDE);
  longitudeCode_ = Slate::GetElementURICode(UniversalURI::LONGITUDE);
  depthCode_ = Slate::GetElementURICode(UniversalURI::DEPTH);
  // Stored together with the codes, as takePosition compares it with the live count to tell
  // whether they still hold.
  slateElementURICount_ = Slate::GetElementURICount();
  universalsKnown_ = true;
}

// With time stamps the placemark carries the time of the last position value instead of a name.
// The coordinates text brings its own line feed.
unsigned KmlLogWriter::writeEndPoint(const char* name, const char* style,
                                     const char* coordinates) {
  unsigned bytes = put("    <Placemark>\n");
  if (emitTimestamps_) {
    bytes += put(Str("     <TimeStamp><when>") << TimeText(currentTimestamp_)
                                               << "</when></TimeStamp>\n");
  } else {
    bytes += put(Str("      <name>") << name << "</name>\n");
  }
  bytes += put(Str("      <styleUrl>#") << style << "</styleUrl>\n");
  bytes += put("     <Point>\n");
  if (doDepth_) bytes += put("      <altitudeMode>absolute</altitudeMode>\n");
  bytes += put("      <coordinates>\n");
  bytes += put(coordinates);
  bytes += put("      </coordinates>\n");
  bytes += put("     </Point>\n");
  bytes += put("    </Placemark>\n");
  return bytes;
}

// Leaves the coordinates element open so that write can append bare points. closeTrajectory must
// run before any other placemark is written.
unsigned KmlLogWriter::openTrajectory() {
  unsigned bytes = put("    <Placemark>\n");
  bytes += put("      <name>trajectory</name>\n");
  bytes += put("      <styleUrl>#linemap</styleUrl>\n");
  bytes += put("      <LineString>\n");
  if (doDepth_) bytes += put("      <altitudeMode>absolute</altitudeMode>\n");
  bytes += put("        <coordinates> \n");
  return bytes;
}

unsigned KmlLogWriter::closeTrajectory() {
  unsigned bytes = put("        </coordinates>\n");
  bytes += put("      </LineString>\n");
  bytes += put("    </Placemark>\n");
  return bytes;
}

unsigned KmlLogWriter::writeSyslogItem(const SyslogItem& item) {
  unsigned bytes = put("    <Placemark>\n");
  const Str message = MessageText(item.message_);
  // With time stamps the message becomes the description, otherwise the name. The time is the one
  // stored with the item, not the current one.
  if (emitTimestamps_) {
    bytes += put(Str("     <description><![CDATA[") << message << "     ]]></description>\n");
    bytes += put(Str("     <TimeStamp><when>") << TimeText(item.timestamp_)
                                               << "</when></TimeStamp>\n");
  } else {
    bytes += put(Str("     <name><![CDATA[") << message << "]]></name>\n");
  }
  const char* style = StyleLine(item.severity_);
  // A severity without a style leaves the line out, so the viewer falls back to its default look.
  if (style != nullptr) bytes += put(style);
  bytes += put("     <Point>\n");
  if (doDepth_) bytes += put("      <altitudeMode>absolute</altitudeMode>\n");
  bytes += put("      <coordinates>\n");
  bytes += put(item.coordinates_);
  bytes += put("      </coordinates>\n");
  bytes += put("     </Point>\n");
  bytes += put("    </Placemark>\n");
  return bytes;
}

// KML wants longitude before latitude, and altitude grows upward, so depth changes sign. Longitude
// -121.9, latitude 36.8 and depth 12.5 give "-121.900000,36.800000,-12.500000", or
// "-121.9000,36.8000" in the simple form.
void KmlLogWriter::pointText(char* buffer) const {
  const double lon = location_.getLon(Units::DEGREE);
  const double lat = location_.getLat(Units::DEGREE);
  if (doDepth_) {
    std::snprintf(buffer, POINT_TEXT_SIZE, "%f,%f,%f\n", lon, lat, -depth_);
  } else {
    std::snprintf(buffer, POINT_TEXT_SIZE, "%.4f,%.4f\n", lon, lat);
  }
}

Str KmlLogWriter::TimeText(const Timestamp& when) {
  char text[TIME_TEXT_SIZE];
  const int length = when.toString(text, TIME_TEXT_SIZE, 0);
  // A length of zero or less from toString gives an empty text.
  return Str(text, length > 0 ? static_cast<size_t>(length) : 0);
}

// Uses logStream_ without a test: the public methods check isValid() before anything reaches this
// point.
unsigned KmlLogWriter::put(const char* text) {
  return static_cast<unsigned>(logStream_->write(text, std::strlen(text)).bytesWritten());
}

unsigned KmlLogWriter::put(const Str& text) {
  // The length comes from the string itself, so a zero byte inside does not cut the text short.
  return static_cast<unsigned>(logStream_->write(text.data(), text.length()).bytesWritten());
}
