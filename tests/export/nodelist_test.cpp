// The nodelist reader: the entries of the fixture list, the lines it does
// not understand, and the shapes of input a list may come in (line ends,
// pieces of any size, long lines, NUL bytes, no last line end).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "export/code_page_437.h"
#include "export/nodelist.h"
#include "support/memory_file_system.h"
#include "support/test_files.h"

namespace {

// The fields are sixteen bits wide and signed, so a braced row holding a constant past 32767 does
// not compile. That is why the row for node 40000 below spells out a cast.
struct Address {
  std::int16_t zone, net, node;
};

// One row of the fixture check: an address to look up and what the directory must answer for it.
// Rows with empty texts and `Listing::kNo` are addresses that must come back as not listed.
struct ListedNode {
  const char* name;
  Address address;
  // Expected as `find` gives them: UTF-8, with spaces where the list's text has underscores.
  std::string system, location;
  Listing listed;
};

// googletest finds this overload by its name and prints the row's name in messages; without it the
// parameter would be dumped as raw bytes.
void PrintTo(const ListedNode& c, std::ostream* os) { *os << c.name; }

// Reads the list's bytes, wanting the addresses, as a file of the name.
NodeDirectory read_list(const std::string& bytes, const std::vector<Address>& wanted,
                        std::vector<std::string>& warnings, const char* name = "NODELIST.359") {
  MemoryFileSystem files;
  files.files[name] = bytes;
  NodeDirectory directory;
  // The addresses have to be asked for before the list is read, because the directory keeps only
  // entries already wanted when their line comes by.
  for (const Address& a : wanted) directory.want(a.zone, a.net, a.node);
  // The returned optional holds an error only when the list could not be read. Lines that are
  // merely not understood leave it empty and show up in `warnings`, so callers check those
  // themselves.
  EXPECT_FALSE(read_nodelist(files, name, directory, warnings).has_value());
  return directory;
}

// Built on the first call and shared after that, since the instantiation takes its parameters from
// these rows and each test walks them again to gather the wanted addresses. The row for 40000 asks
// for 40000 - 65536 = -25536, the value that number would wrap to in sixteen bits; finding an
// entry there would mean the reader had stored it without a range check.
const std::vector<ListedNode>& fixture_nodes() {
  static const std::vector<ListedNode> nodes = {
      {"Zone", {1, 1, 0}, "North Sea Zone", "Harbour Town", Listing::kZone},
      {"Region", {1, 10, 0}, "Coastal Region", "Bay Side", Listing::kRegion},
      {"Host", {1, 250, 0}, "Lighthouse Net", "Port M\xC3\xBChle", Listing::kHost},
      {"Node", {1, 250, 1}, "Quiet Harbour BBS", "Port M\xC3\xBChle", Listing::kNode},
      {"Hub", {1, 250, 10}, "Relay Point", "Upper Dock", Listing::kHub},
      {"Pvt", {1, 250, 11}, "Private Nook", "Old Quay", Listing::kPvt},
      {"Hold", {1, 250, 12}, "Sleeping Dog", "Cape Rest", Listing::kHold},
      {"Down", {1, 250, 13}, "Old Mill BBS", "Mill Lane", Listing::kDown},
      {"LongName", {1, 250, 14}, "The Very Long Named System Of Many Words & More",
       "Beyond The Seven Hills Of The West", Listing::kNode},
      {"MarkupAndBoxCharacter", {1, 250, 7}, "Tom's <Board> & \"Co\"", "Quay \xE2\x94\x82 Side",
       Listing::kNode},
      {"SecondZoneLineEndsInLineFeed", {2, 2, 0}, "Eastern Zone", "Gro\xC3\x9F" "stadt",
       Listing::kZone},
      {"HostOfSecondZone", {2, 5020, 0}, "City Net", "Gro\xC3\x9F" "stadt", Listing::kHost},
      {"FirstOfTwoEntriesWins", {2, 5020, 1042}, "Northern Lights", "Gro\xC3\x9F" "stadt",
       Listing::kNode},
      {"NodeBeforeAnyZone", {1, 1, 5}, "", "", Listing::kNo},
      {"TooFewFields", {1, 250, 15}, "", "", Listing::kNo},
      {"AfterTheEndByte", {2, 5020, 99}, "", "", Listing::kNo},
      {"NumberPastTheHighest", {1, 250, static_cast<std::int16_t>(40000 - 65536)}, "", "",
       Listing::kNo},
      {"NeverListed", {3, 3, 3}, "", "", Listing::kNo},
  };
  return nodes;
}

class FixtureNodelist : public testing::TestWithParam<ListedNode> {};

TEST_P(FixtureNodelist, GivesTheEntryOfEachWantedAddress) {
  const ListedNode& c = GetParam();
  std::vector<Address> wanted;
  // All rows' addresses are wanted at once, not just the one under test, so an entry filed under a
  // wrong address of the table shows up in that address's own test.
  for (const ListedNode& node : fixture_nodes()) wanted.push_back(node.address);
  std::vector<std::string> warnings;
  const NodeDirectory directory = read_list(read_fixture("nodelist.359"), wanted, warnings);
  const NodeEntry& entry = directory.find(c.address.zone, c.address.net, c.address.node);
  EXPECT_EQ(entry.system, c.system);
  EXPECT_EQ(entry.location, c.location);
  // Compared by name, so that a failure prints words and not an enumerator's raw value.
  EXPECT_EQ(listing_name(entry.listed), std::string(listing_name(c.listed)));
  // Comments and the lines after the end byte are not counted; the five
  // bad lines are, from line 3 on.
  EXPECT_EQ(warnings, std::vector<std::string>{
                          "pav-export: NODELIST.359: 5 lines not understood, skipped (the first "
                          "is line 3)"});
}

INSTANTIATE_TEST_SUITE_P(Entries, FixtureNodelist, testing::ValuesIn(fixture_nodes()),
                         [](const testing::TestParamInfo<ListedNode>& param) {
                           // googletest accepts only letters, digits and underscores here and
                           // wants each name once in the suite, which binds the `name` of every
                           // row.
                           return std::string(param.param.name);
                         });

// Records the understood lines of a list, with the counts of those not understood.
struct Gathered final : NodelistSink {
  std::string lines;
  // Writes one text line per call, as key, listing, name|location. The name is copied by its
  // length, so a NUL byte inside it stays in the result and can be compared.
  void take(const NodelistLine& line) override {
    lines += std::to_string(line.key) + " " + listing_name(line.listing) + " " +
             std::string(line.name) + "|" + std::string(line.location) + "\n";
  }
};

// Runs one parser over the bytes in steps of `piece`, which must be at least 1 or the loop would
// not advance. Empty input makes no call of `feed` at all, only of `finish`.
std::string parsed(const std::string& bytes, std::size_t piece, std::uint64_t& bad,
                   std::uint64_t& first) {
  Gathered gathered;
  NodelistParser parser(gathered);
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    // `substr` clips at the end of the bytes, so the last piece may be shorter than the others.
    parser.feed(std::string_view(bytes).substr(at, piece));
  }
  // A last line without a line end can only be completed here, so the counts are read after this
  // call and not before it.
  parser.finish();
  bad = parser.lines_not_understood();
  first = parser.first_not_understood();
  return gathered.lines;
}

// One input and what must come of it, whatever the size of the pieces it is fed in.
struct ListShape {
  const char* name;
  std::string bytes;
  std::string lines;  // the understood lines, as Gathered writes them
  std::uint64_t bad, first;
};

void PrintTo(const ListShape& c, std::ostream* os) { *os << c.name; }

// Goes through `address_key` itself, so the expected texts do not depend on how a key is put
// together.
std::string key_of(std::int16_t zone, std::int16_t net, std::int16_t node) {
  return std::to_string(address_key(zone, net, node));
}

// Most shapes start with this line, because a node needs a zone before it. It also opens the net
// of the zone's own number: a following ",3,N,P,S,-,300" is node 3 of net 1 in zone 1.
const std::string kZone = "Zone,1,Z,Here,S,-,300,\r\n";
const std::string kZoneLine = key_of(1, 1, 0) + " zone Z|Here\n";

class NodelistShapes : public testing::TestWithParam<ListShape> {};

// Every shape reads the same whole and in pieces of any size.
TEST_P(NodelistShapes, ReadTheSameInPiecesOfAnySize) {
  const ListShape& c = GetParam();
  // One more than the size feeds everything in one call, and keeps the step above zero for the
  // empty shape. Pieces of one byte put a cut at every place, between a CR and its LF too, which
  // must still end just one line.
  for (std::size_t piece : {c.bytes.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{7},
                            std::size_t{4096}}) {
    std::uint64_t bad = 0, first = 0;
    EXPECT_EQ(parsed(c.bytes, piece, bad, first), c.lines) << "pieces of " << piece;
    EXPECT_EQ(bad, c.bad) << "pieces of " << piece;
    EXPECT_EQ(first, c.first) << "pieces of " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, NodelistShapes,
    testing::Values(
        ListShape{"Empty", "", "", 0, 0},
        ListShape{"NoLastLineEnd", "Zone,1,Z,Here,S,-,300,CM", key_of(1, 1, 0) + " zone Z|Here\n",
                  0, 0},
        ListShape{"CarriageReturnOfAShortLine", kZone + ",2\r\n,3,N,P,S,-,300\r\n",
                  kZoneLine + key_of(1, 1, 3) + " node N|P\n", 1, 2},
        // A CR alone ends a line, as CR LF and LF do.
        ListShape{"CarriageReturnAloneEndsTheLine", kZone + "Host,2\r,N,P,S,-,300\r\n", kZoneLine, 2,
                  2},
        ListShape{"CarriageReturnLineEnds",
                  "Zone,1,Z,Here,S,-,300,\r,3,N,P,S,-,300\r\r;c\r,4,N,P,S,-,300\r",
                  kZoneLine + key_of(1, 1, 3) + " node N|P\n" + key_of(1, 1, 4) + " node N|P\n", 0, 0},
        ListShape{"MixedLineEnds",
                  "Zone,1,Z,Here,S,-,300,\n,3,N,P,S,-,300\r\n,4,N,P,S,-,300\r,5,N,P,S,-,300\n",
                  kZoneLine + key_of(1, 1, 3) + " node N|P\n" + key_of(1, 1, 4) + " node N|P\n" +
                      key_of(1, 1, 5) + " node N|P\n",
                  0, 0},
        ListShape{"SevenFieldsAreEnough", kZone + ",3,N,P,S,-,300\n,4,N,P,S,-\n",
                  kZoneLine + key_of(1, 1, 3) + " node N|P\n", 1, 3},
        ListShape{"BlankLinesAndComments", "\r\n;Zone,9,X,X,X,X,X,X\n\n" + kZone, kZoneLine, 0, 0},
        ListShape{"KeywordsInAnyCase", kZone + "HOST,5,H,P,S,-,300,\nhub,6,N,P,S,-,300,\n",
                  kZoneLine + key_of(1, 5, 0) + " host H|P\n" + key_of(1, 5, 6) + " hub N|P\n", 0,
                  0},
        ListShape{"UnknownKeyword", kZone + "Point,6,N,P,S,-,300,\n", kZoneLine, 1, 2},
        ListShape{"HighestNumberAndOnePast",
                  kZone + ",32767,N,P,S,-,300,\n,32768,N,P,S,-,300,\n,-1,N,P,S,-,300,\n",
                  kZoneLine + key_of(1, 1, 32767) + " node N|P\n", 2, 3},
        ListShape{"LeadingZeros", kZone + ",0007,N,P,S,-,300,\n",
                  kZoneLine + key_of(1, 1, 7) + " node N|P\n", 0, 0},
        // Nodes after a Host line that is not understood would fall in the
        // net before it; they wait for the next Host.
        ListShape{"NodesOfABadHostWait",
                  kZone + "Host,9x,H,P,S,-,300,\n,1,N,P,S,-,300,\nHost,8,H,P,S,-,300,\n,2,N,P,S,-,300,\n",
                  kZoneLine + key_of(1, 8, 0) + " host H|P\n" + key_of(1, 8, 2) + " node N|P\n", 2,
                  2},
        // The same after a Zone line that is not understood: its Host and
        // nodes are not the zone before it's, and wait for the next Zone.
        ListShape{"NetsOfABadZoneWait",
                  kZone + "Zone,2x,Z,P,S,-,300,\nHost,5,H,P,S,-,300,\n,6,N,P,S,-,300,\n" +
                      "Zone,3,Z,P,S,-,300,\n,7,N,P,S,-,300,\n",
                  kZoneLine + key_of(3, 3, 0) + " zone Z|P\n" + key_of(3, 3, 7) + " node N|P\n", 3,
                  2},
        ListShape{"RegionBeforeAnyZone", "Region,5,R,P,S,-,300,\n" + kZone, kZoneLine, 1, 1},
        ListShape{"EndByteInALine", kZone + ",3,N,P,S,-,300,\x1A,4,N,P,S,-,300,\n",
                  kZoneLine + key_of(1, 1, 3) + " node N|P\n", 0, 0},
        ListShape{"NulBytes", kZone + ",3,N" + '\0' + "M,P,S,-,300,\n," + '\0' + ",N,P,S,-,300\n",
                  kZoneLine + key_of(1, 1, 3) + " node " + std::string("N\0M", 3) + "|P\n", 1, 3},
        // A name of a megabyte keeps its first 4096 bytes, and the line
        // after it is read as ever.
        ListShape{"VeryLongLine",
                  kZone + ",3," + std::string(1 << 20, 'x') + ",P,S,-,300,\n,4,N,P,S,-,300,\n",
                  kZoneLine + key_of(1, 1, 3) + " node " +
                      std::string(NodelistParser::kKeptFieldBytes, 'x') + "|P\n" +
                      key_of(1, 1, 4) + " node N|P\n",
                  0, 0}));

TEST(NodelistText, UnderscoresAsSpacesCodePage437AsUtf8ControlsReplaced) {
  EXPECT_EQ(nodelist_text("Quiet_Harbour_BBS"), "Quiet Harbour BBS");
  EXPECT_EQ(nodelist_text("M\x81hle \x9B \xB3 \xE1 \xFF"),
            "M\xC3\xBChle \xC2\xA2 \xE2\x94\x82 \xC3\x9F \xC2\xA0");
  // The length is given because the text has a NUL as its second byte, where a plain literal would
  // end. The expected literal is broken before "b" and "c" since both are hexadecimal digits and
  // would be drawn into the escape before them.
  EXPECT_EQ(nodelist_text(std::string("a\0b\tc\x7F", 6)),
            "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD");
  // The table's ends and a character of three bytes at each end of its range.
  std::string text;
  for (unsigned char byte : {0x80, 0x9E, 0xB0, 0xFE}) append_code_page_437(text, byte);
  EXPECT_EQ(text, "\xC3\x87\xE2\x82\xA7\xE2\x96\x91\xE2\x96\xA0");
}

TEST(NodeDirectory, AnEarlierListWinsAndOnlyWantedAddressesAreKept) {
  MemoryFileSystem files;
  files.files["a.lst"] = kZone + ",3,First,P,S,-,300,\n";
  // Node 3 differs from the first list in name, place and keyword, so an overwrite by the later
  // list would show in either check on it below. Node 5 is a good line that nobody asked for.
  files.files["b.lst"] = kZone + "Down,3,Second,Q,S,-,300,\n,4,Fourth,R,S,-,300,\n,5,Fifth,T,S,-,300\n";
  NodeDirectory directory;
  directory.want(1, 1, 3);
  directory.want(1, 1, 4);
  std::vector<std::string> warnings;
  // Both lists go into the same directory, and the order of these two calls decides which entry of
  // node 3 stays.
  EXPECT_FALSE(read_nodelist(files, "a.lst", directory, warnings));
  EXPECT_FALSE(read_nodelist(files, "b.lst", directory, warnings));
  EXPECT_EQ(directory.find(1, 1, 3).system, "First");
  EXPECT_EQ(directory.find(1, 1, 3).listed, Listing::kNode);
  EXPECT_EQ(directory.find(1, 1, 4).system, "Fourth");
  // An address no record names is not kept.
  EXPECT_EQ(directory.find(1, 1, 5).listed, Listing::kNo);
  // Looking up an address that was not kept gives an entry with empty texts, not a failure.
  EXPECT_EQ(directory.find(1, 1, 5).system, "");
  EXPECT_TRUE(warnings.empty());
}

TEST(NodeDirectory, OneLineNotUnderstoodAndListsThatCannotBeRead) {
  std::vector<std::string> warnings;
  // No address is wanted here, and the bad line is reported all the same. A single one has its own
  // wording, with the line's number alone in the brackets.
  read_list(kZone + ",x,N,P,S,-,300\n", {}, warnings, "one.lst");
  EXPECT_EQ(warnings, std::vector<std::string>{
                          "pav-export: one.lst: 1 line not understood, skipped (line 2)"});
  MemoryFileSystem files;
  NodeDirectory directory;
  const std::optional<ExportError> error = read_nodelist(files, "missing.lst", directory, warnings);
  // Has to stop the test on failure, as the next line dereferences the optional.
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error_line(*error), "pav-export: cannot open missing.lst: No such file or directory");
}

// A guard against a pathological slowdown only (a board ten times slower,
// any sanitizer or emulator); bench/nodelist.sh measures the speed.
constexpr double kWholeNetworkSeconds = 10.0;

// The list has 1 + 160 * 251 = 40161 lines, of which ten addresses are wanted.
TEST(NodeDirectory, ListOfTheWholeNetworkIsReadQuickly) {
  std::string list = kZone;
  for (int net = 1; net <= 160; ++net) {
    list += "Host," + std::to_string(net) + ",Net_Host,City,Sysop,1-555-000-0000,33600,CM,XA\r\n";
    for (int node = 1; node <= 250; ++node) {
      list += "," + std::to_string(node) + ",The_BBS_" + std::to_string(node) +
              ",Town_\x81,Sysop_Name,1-555-000-0000,33600,CM,XA,V34,V42B\r\n";
    }
  }
  MemoryFileSystem files;
  files.files["big.lst"] = list;
  NodeDirectory directory;
  // Steps through nets 1, 17 and so on up to 145, asking for the last node of each, so the wanted
  // entries are spread over the list.
  for (int net = 1; net <= 160; net += 16) directory.want(1, static_cast<std::int16_t>(net), 250);
  std::vector<std::string> warnings;
  // Started only once the list is built, so that the time covers the reading alone. A steady clock
  // is not moved by changes to the system's time.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(read_nodelist(files, "big.lst", directory, warnings));
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_LT(std::chrono::duration<double>(elapsed).count(), kWholeNetworkSeconds);
  EXPECT_EQ(directory.find(1, 145, 250).system, "The BBS 250");
  EXPECT_EQ(directory.find(1, 145, 250).location, "Town \xC3\xBC");
  // Without this a reader that skipped lines as not understood could pass for a quick one.
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
