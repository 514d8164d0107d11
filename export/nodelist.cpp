// Reading the network's nodelist; see nodelist.h.
#include "export/nodelist.h"

#include <array>
#include <memory>

#include "common/ascii.h"
#include "export/code_page_437.h"
#include "export/dat_input.h"

namespace {

// Large enough that a list of the whole network takes a few dozen reads.
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr char kEndOfList = 0x1A;
// Checked after each digit in node_number, so the sum there never exceeds 327679 before it is
// refused and cannot wrap, and what passes fits an int16_t without loss.
constexpr std::uint32_t kHighestNumber = 32767;

struct Keyword {
  std::string_view word;
  Listing listing;
};

// The words must be in lower case, since keyword_listing lowers the list's letters alone. The
// empty word makes a line that begins with a comma a plain node.
constexpr std::array<Keyword, 8> kKeywords = {{
    {"", Listing::kNode},
    {"zone", Listing::kZone},
    {"region", Listing::kRegion},
    {"host", Listing::kHost},
    {"hub", Listing::kHub},
    {"pvt", Listing::kPvt},
    {"hold", Listing::kHold},
    {"down", Listing::kDown},
}};

// The listing of a keyword, in any case; kNo for a word that is none.
Listing keyword_listing(std::string_view word) {
  for (const Keyword& keyword : kKeywords) {
    // Equal lengths keep the index below inside keyword.word, and let the empty word match an
    // empty field only, not the start of every word.
    if (keyword.word.size() != word.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < word.size() && same; ++i) {
      same = ascii_lower(word[i]) == keyword.word[i];
    }
    if (same) return keyword.listing;
  }
  return Listing::kNo;
}

// The number of a field of decimal digits alone, at most 32767.
std::optional<std::int16_t> node_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint32_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint32_t>(c - '0');
    if (number > kHighestNumber) return std::nullopt;
  }
  return static_cast<std::int16_t>(number);
}

// Lines that set the zone or net the lines after them are in.
bool sets_the_net(Listing listing) {
  // A Hub line is left out: its number is a node of the current net, as in a line without a
  // keyword.
  return listing == Listing::kZone || listing == Listing::kRegion || listing == Listing::kHost;
}

}  // namespace

const char* listing_name(Listing listing) {
  switch (listing) {
    case Listing::kNode: return "node";
    case Listing::kHub: return "hub";
    case Listing::kHost: return "host";
    case Listing::kRegion: return "region";
    case Listing::kZone: return "zone";
    case Listing::kPvt: return "pvt";
    case Listing::kHold: return "hold";
    case Listing::kDown: return "down";
    case Listing::kNo: break;
  }
  return "no";
}

// Each part goes through uint16_t first, as a negative one would otherwise be sign-extended and
// overwrite the parts above it: node -1 becomes 0xFFFF and stays in the low 16 bits.
std::uint64_t address_key(std::int16_t zone, std::int16_t net, std::int16_t node) {
  return std::uint64_t{static_cast<std::uint16_t>(zone)} << 32 |
         std::uint64_t{static_cast<std::uint16_t>(net)} << 16 | static_cast<std::uint16_t>(node);
}

// All state between bytes is in members, so a piece may end anywhere, even between the CR and the
// LF of one line end.
void NodelistParser::feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (ended_) return;
    // A line ends at CR LF, at CR alone and at LF alone, so lists of every
    // system's line ends, and of mixed ones, give the same lines.
    const bool follows_carriage_return = after_carriage_return_;
    after_carriage_return_ = false;
    switch (c) {
      case '\r':
        end_line();
        after_carriage_return_ = true;
        continue;
      case '\n':
        // The LF of a CR LF belongs to the line already ended; ending another would count an extra
        // blank line and put the line numbers of warnings out.
        if (!follows_carriage_return) end_line();
        continue;
      case kEndOfList:
        if (line_has_bytes_) end_line();
        ended_ = true;
        return;
      case ',':
        // Counts on past the kept fields, because understood() needs the number of fields in the
        // whole line.
        ++field_;
        break;
      default:
        // Bytes past the limit and fields past the fourth are dropped without making the line
        // fail.
        if (field_ < kKeptFields && fields_[field_].size() < kKeptFieldBytes) fields_[field_] += c;
    }
    line_has_bytes_ = true;
  }
}

void NodelistParser::finish() {
  // After 0x1A the last line has been ended already; setting ended_ here also makes a second call
  // do nothing.
  if (!ended_ && line_has_bytes_) end_line();
  ended_ = true;
}

void NodelistParser::end_line() {
  // Blank and comment lines count too, so that a number in a warning is the line's place in the
  // list.
  ++line_number_;
  // A line of commas alone is not blank: field_ is past 0, and it goes on to understood(), which
  // refuses it for want of a number.
  const bool blank = field_ == 0 && fields_[0].empty();
  const bool comment = !fields_[0].empty() && fields_[0].front() == ';';
  if (!blank && !comment && !understood()) {
    if (not_understood_ == 0) first_not_understood_ = line_number_;
    ++not_understood_;
  }
  reset_line();
}

// Places the line and hands it to the sink, or returns false. Zone, net and their flags carry over
// from line to line, so the result depends on the lines before: after "Zone,2,..." and
// "Host,5020,...", a line ",100,..." is zone 2, net 5020, node 100.
bool NodelistParser::understood() {
  const Listing listing = keyword_listing(fields_[0]);
  const std::optional<std::int16_t> number = node_number(fields_[1]);
  // field_ is the count of commas, one less than the fields: six commas make the seven needed.
  const bool whole = field_ + 1 >= kLeastFields;
  if (listing == Listing::kNo || !number || !whole) {
    // The nodes after a Zone, Region or Host line that is not understood
    // would be placed in the wrong net: they wait for the next such line.
    if (listing == Listing::kZone) in_zone_ = false;
    if (sets_the_net(listing)) net_known_ = false;
    return false;
  }
  if (listing == Listing::kZone) {
    in_zone_ = true;
    zone_ = *number;
    // A zone's number is also its first net, so nodes may follow a Zone line with no Region or
    // Host between.
    net_ = *number;
  } else if (!in_zone_) {
    // With no valid Zone line in force even a good Region or Host line is refused, and so counted
    // as not understood.
    return false;
  } else if (sets_the_net(listing)) {
    net_ = *number;
  }
  if (sets_the_net(listing)) net_known_ = true;
  // Fails only for lines that do not set the net themselves, those that follow a bad Region or
  // Host line.
  if (!net_known_) return false;
  const std::int16_t node = sets_the_net(listing) ? 0 : *number;
  // The name and location are views of fields_, which reset_line() clears right after, so a sink
  // has to copy what it keeps.
  sink_.take(NodelistLine{address_key(zone_, net_, node), listing, fields_[2], fields_[3]});
  return true;
}

void NodelistParser::reset_line() {
  for (std::string& field : fields_) field.clear();
  field_ = 0;
  line_has_bytes_ = false;
}

std::string nodelist_text(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  for (const char c : raw) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '_') {
      text += ' ';
    } else if (byte < 0x20 || byte == 0x7F) {
      text += "\xEF\xBF\xBD";
    } else {
      append_code_page_437(text, byte);
    }
  }
  return text;
}

void NodeDirectory::want(std::int16_t zone, std::int16_t net, std::int16_t node) {
  // An address already wanted keeps its entry, so many records of one node cost one entry.
  entries_.try_emplace(address_key(zone, net, node));
}

const NodeEntry& NodeDirectory::find(std::int16_t zone, std::int16_t net,
                                     std::int16_t node) const {
  const auto found = entries_.find(address_key(zone, net, node));
  // The reference is into the directory itself, to the map's entry or to the shared unlisted_, so
  // it must not outlive the directory.
  return found == entries_.end() ? unlisted_ : found->second;
}

void NodeDirectory::take(const NodelistLine& line) {
  const auto found = entries_.find(line.key);
  // An address an earlier line or list has given keeps that entry.
  if (found == entries_.end() || found->second.listed != Listing::kNo) return;
  // The text is converted only once the entry is known to be wanted and still open; other lines
  // cost a lookup alone. Setting listed to something other than kNo is what closes the entry to
  // later lines.
  found->second = NodeEntry{nodelist_text(line.name), nodelist_text(line.location), line.listing};
}

std::string not_understood_warning(std::string_view name, std::uint64_t lines,
                                   std::uint64_t first) {
  const std::string head = "pav-export: " + std::string(name) + ": ";
  if (lines == 1) {
    return head + "1 line not understood, skipped (line " + std::to_string(first) + ")";
  }
  return head + std::to_string(lines) + " lines not understood, skipped (the first is line " +
         std::to_string(first) + ")";
}

std::optional<ExportError> read_nodelist(FileSystem& files, const char* name,
                                         NodeDirectory& directory,
                                         std::vector<std::string>& warnings) {
  const std::string shown = input_display_name(name);
  Opened<InputFile> opened = files.open_for_reading(name);
  if (opened.file == nullptr) {
    return ExportError{IoError{IoOperation::kOpen, shown, opened.error->error_number}, {}};
  }
  NodelistParser parser(directory);
  const std::unique_ptr<char[]> block(new char[kBlockSize]);
  for (;;) {
    const ReadResult read = opened.file->read_next(block.get(), kBlockSize);
    // Entries taken from the blocks before the failure stay in the directory.
    if (read.failed()) return ExportError{IoError{IoOperation::kRead, shown, read.error->error_number}, {}};
    parser.feed(std::string_view(block.get(), read.got));
    // A block not filled is taken as the end. A list of exactly 65536 bytes needs a second read,
    // which gets 0 bytes.
    if (read.got < kBlockSize) break;
  }
  parser.finish();
  // Lines not understood are no error: the rest of the list has been used, and one warning covers
  // them all.
  if (parser.lines_not_understood() != 0) {
    warnings.push_back(
        not_understood_warning(shown, parser.lines_not_understood(), parser.first_not_understood()));
  }
  return std::nullopt;
}
