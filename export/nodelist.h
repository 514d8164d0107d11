// The network's nodelist: lines of comma-separated fields
// "keyword,number,name,location,sysop,phone,speed,flags...", where Zone,
// Region and Host lines set the zone and net they and the lines after them
// are in, and the other lines give a node of the current net. Comment lines
// begin with ';', the byte 0x1A ends the list, lines end in CR LF, CR or LF.
//
// A list of the whole network runs to tens of thousands of lines, and an
// export names a few hundred nodes: the directory is told first which
// addresses it wants and keeps the entries of those alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "export/export_error.h"
#include "platform/file_system.h"

// How a list holds an address: by its line's keyword (kNode for an empty
// one), or kNo when no list holds it.
enum class Listing : std::uint8_t { kNo, kNode, kHub, kHost, kRegion, kZone, kPvt, kHold, kDown };

// The word of the export's "listed" column: "node", "hub", ..., "no".
const char* listing_name(Listing listing);

// An address as one number, for looking it up.
std::uint64_t address_key(std::int16_t zone, std::int16_t net, std::int16_t node);

// One understood line of a list, its text as the list holds it.
struct NodelistLine {
  std::uint64_t key;  // address_key of its address
  Listing listing;
  std::string_view name, location;
};

// What reads the understood lines of a list.
class NodelistSink {
 public:
  virtual ~NodelistSink() = default;
  virtual void take(const NodelistLine& line) = 0;
};

// Reads a list from its bytes, given in pieces of any size, and hands each
// understood line to the sink. A line of any length costs no more than the
// first kKeptFieldBytes bytes of each field it keeps.
class NodelistParser {
 public:
  static constexpr std::size_t kKeptFieldBytes = 4096;

  explicit NodelistParser(NodelistSink& sink) : sink_(sink) {}

  // Reads the next bytes of the list; nothing after the end byte 0x1A.
  void feed(std::string_view bytes);
  // Reads the last line when no line end closes it.
  void finish();

  // The lines not understood, and the number (from 1) of the first of them.
  std::uint64_t lines_not_understood() const { return not_understood_; }
  std::uint64_t first_not_understood() const { return first_not_understood_; }

 private:
  // The fields a line keeps: keyword, number, name and location.
  static constexpr std::size_t kKeptFields = 4;
  // The fields up to the speed, which every line has.
  static constexpr std::size_t kLeastFields = 7;

  void end_line();
  bool understood();
  void reset_line();

  NodelistSink& sink_;
  std::string fields_[kKeptFields];
  std::size_t field_ = 0;     // the field being read, from 0
  bool line_has_bytes_ = false;
  bool after_carriage_return_ = false;  // the byte before was a CR that ended a line
  bool ended_ = false;        // 0x1A was read
  std::uint64_t line_number_ = 0;
  std::uint64_t not_understood_ = 0, first_not_understood_ = 0;
  // The zone and net the lines are in, once a Zone line has set them.
  bool in_zone_ = false;
  bool net_known_ = false;  // false after a Region or Host line not understood
  std::int16_t zone_ = 0, net_ = 0;
};

// The text of a name or place as the export shows it: '_' as a space, the
// bytes above 127 as code page 437, control bytes as U+FFFD; UTF-8.
std::string nodelist_text(std::string_view raw);

// A node as the lists name it.
struct NodeEntry {
  std::string system;
  std::string location;
  Listing listed = Listing::kNo;
};

// The entries of the addresses wanted, from lists read one after another;
// the first list that holds an address gives its entry.
class NodeDirectory final : public NodelistSink {
 public:
  // Asks for the entry of the address; it is kNo until a list holds it.
  void want(std::int16_t zone, std::int16_t net, std::int16_t node);

  // The entry of the address: kNo for one no list holds, or never wanted.
  const NodeEntry& find(std::int16_t zone, std::int16_t net, std::int16_t node) const;

  void take(const NodelistLine& line) override;

 private:
  std::unordered_map<std::uint64_t, NodeEntry> entries_;
  NodeEntry unlisted_;
};

// Reads the list of the file (standard input for "-") into the directory.
// The error when it cannot be opened or read; else, when some lines were
// not understood, the line that says so is added to warnings.
std::optional<ExportError> read_nodelist(FileSystem& files, const char* name,
                                         NodeDirectory& directory,
                                         std::vector<std::string>& warnings);

// The line that tells of the lines not understood, without a line end.
std::string not_understood_warning(std::string_view name, std::uint64_t lines,
                                   std::uint64_t first);
