// The file-system seam: the in-memory twin, which the fuzz targets and many
// tests run on, does what the system's side (POSIX, or Windows) does for
// every call the programs make.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/system_file_system.h"
#include "support/error_number.h"
#include "support/memory_file_system.h"
#include "support/test_files.h"

namespace {

// One side of the seam, with names in a folder of its own.
struct Side {
  virtual ~Side() = default;
  virtual FileSystem& files() = 0;
  virtual std::string name(const char* file) = 0;
  // Sets the named file's modification time, in seconds since 1970.
  virtual void set_modified(const std::string& name, std::int64_t seconds) = 0;
};

struct SystemSide : Side {
  ScratchDir dir;
  SystemFileSystem real;
  FileSystem& files() override { return real; }
  std::string name(const char* file) override { return (dir.path / file).string(); }
  void set_modified(const std::string& name, std::int64_t seconds) override {
    const std::chrono::sys_seconds time{std::chrono::seconds{seconds}};
    std::filesystem::last_write_time(name, std::chrono::file_clock::from_sys(time));
  }
};

struct MemorySide : Side {
  MemoryFileSystem memory;
  FileSystem& files() override { return memory; }
  std::string name(const char* file) override { return file; }
  void set_modified(const std::string& name, std::int64_t seconds) override {
    memory.modified[name] = seconds;
  }
};

// The parameter is true for the system's side and false for memory. GoogleTest builds a new
// fixture for each test, so no files carry over.
class FileSystemSides : public testing::TestWithParam<bool> {
 protected:
  // Both branches are spelled as unique_ptr<Side> because pointers to the two derived types have
  // no common type for the conditional.
  std::unique_ptr<Side> side = GetParam() ? std::unique_ptr<Side>(new SystemSide)
                                          : std::unique_ptr<Side>(new MemorySide);
  FileSystem& files() { return side->files(); }

  // Writes the bytes through a replacement, committed or not.
  void replace(const std::string& name, const std::string& bytes, bool commit) {
    // A failed ASSERT leaves only this helper, not the test that called it. Without a commit, the
    // new file is dropped when out goes out of scope.
    Opened<ReplacementFile> out = files().open_replacement(name.c_str());
    ASSERT_NE(out.file, nullptr);
    ASSERT_EQ(error_number_of(out.file->write(bytes.data(), bytes.size())), 0);
    if (commit) {
      ASSERT_EQ(error_number_of(out.file->commit()), 0);
    }
  }

  // The whole file, read at offsets in pieces of three bytes.
  std::string read_at(const std::string& name) {
    Opened<InputFile> in = files().open_for_reading(name.c_str());
    EXPECT_NE(in.file, nullptr);
    // ASSERT needs a function that returns void, so the null case is left by hand.
    if (in.file == nullptr) return {};
    EXPECT_TRUE(in.file->seekable());
    std::string bytes;
    // "first" is read as "fir" at 0, then "st" at 3 with at_end set. An empty file ends on the
    // first read with no bytes.
    for (std::int64_t at = 0;; at += 3) {
      char piece[3];
      const ReadResult read = in.file->read_at(at, piece, sizeof piece);
      EXPECT_FALSE(read.failed());
      bytes.append(piece, read.got);
      if (read.at_end) break;
      // Only the read that reaches the end may be short; a gap in the middle would otherwise shift
      // the later bytes.
      EXPECT_EQ(read.got, sizeof piece);
    }
    EXPECT_EQ(in.file->size_at_open(), static_cast<std::int64_t>(bytes.size()));
    return bytes;
  }
};

TEST_P(FileSystemSides, MissingFileDoesNotOpen) {
  const Opened<InputFile> in = files().open_for_reading(side->name("none").c_str());
  EXPECT_EQ(in.file, nullptr);
  EXPECT_EQ(error_number_of(in.error), ENOENT);
  EXPECT_FALSE(files().status(side->name("none").c_str()));
}

TEST_P(FileSystemSides, ReplacementTakesThePlaceOfItsTargetOnlyWhenCommitted) {
  const std::string name = side->name("out");
  replace(name, "first", true);
  EXPECT_EQ(read_at(name), "first");
  replace(name, "dropped", false);
  EXPECT_EQ(read_at(name), "first");
  replace(name, "second, longer", true);
  EXPECT_EQ(read_at(name), "second, longer");
  // Replacing fourteen bytes with none shows that no tail of the longer file survives.
  replace(name, "", true);
  EXPECT_EQ(read_at(name), "");
}

TEST_P(FileSystemSides, ReadsInOrderAndAtOffsets) {
  const std::string name = side->name("in");
  replace(name, "0123456789", true);
  Opened<InputFile> in = files().open_for_reading(name.c_str());
  ASSERT_NE(in.file, nullptr);
  char buffer[16] = {};
  // Bytes 7 and 8 leave "9" unread, so this read must not report the end.
  ReadResult read = in.file->read_at(7, buffer, 2);
  EXPECT_EQ(std::string(buffer, read.got), "78");
  EXPECT_FALSE(read.at_end);
  read = in.file->read_at(8, buffer, 5);
  EXPECT_EQ(std::string(buffer, read.got), "89");
  EXPECT_TRUE(read.at_end);
  // An offset beyond the ten bytes is an end with nothing read, not an error.
  read = in.file->read_at(12, buffer, 5);
  EXPECT_EQ(read.got, 0u);
  EXPECT_TRUE(read.at_end);
  // In order from the start, whatever was read at offsets.
  read = in.file->read_next(buffer, 4);
  EXPECT_EQ(std::string(buffer, read.got), "0123");
  // Six bytes remain after "0123", so asking for sixteen gives a short read that already reports
  // the end.
  read = in.file->read_next(buffer, 16);
  EXPECT_EQ(std::string(buffer, read.got), "456789");
  EXPECT_TRUE(read.at_end);
}

TEST_P(FileSystemSides, StatusTellsFilesApart) {
  replace(side->name("a"), "a", true);
  replace(side->name("b"), "b", true);
  const auto a = files().status(side->name("a").c_str());
  const auto b = files().status(side->name("b").c_str());
  const auto a_again = files().status(side->name("a").c_str());
  ASSERT_TRUE(a && b && a_again);
  EXPECT_TRUE(a->regular && !a->folder);
  EXPECT_TRUE(a->device == a_again->device && a->inode == a_again->inode);
  // Identity is the pair: two files may share a device or an inode number, but not both.
  EXPECT_FALSE(a->device == b->device && a->inode == b->inode);
  // A file made meanwhile, whatever its name, changes no other file's identity.
  replace(side->name("0 first"), "0", true);
  // "0 first" sorts before both names, so an identity taken from a file's place in name order
  // would have shifted here.
  const auto b_again = files().status(side->name("b").c_str());
  ASSERT_TRUE(b_again);
  EXPECT_TRUE(b->device == b_again->device && b->inode == b_again->inode);
  // Only the system's side has folders.
  if (!GetParam()) return;
  ASSERT_TRUE(std::filesystem::create_directory(side->name("folder")));
  const auto folder = files().status(side->name("folder").c_str());
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->folder && !folder->regular);
}

// The time a file was last modified, to the second, before 1970 too.
TEST_P(FileSystemSides, StatusGivesTheModificationTime) {
  const std::string name = side->name("dated");
  replace(name, "a", true);
  for (const std::int64_t seconds : {std::int64_t{1798761599}, std::int64_t{1},
                                     std::int64_t{-86401}}) {
    side->set_modified(name, seconds);
    const std::optional<FileStatus> status = files().status(name.c_str());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->modified, seconds);
  }
}

// A removed file is gone, for reading and for its status; removing it again
// says there is none.
TEST_P(FileSystemSides, RemoveTakesTheFileAway) {
  const std::string name = side->name("gone");
  replace(name, "a", true);
  EXPECT_EQ(error_number_of(files().remove(name.c_str())), 0);
  EXPECT_FALSE(files().status(name.c_str()));
  EXPECT_EQ(files().open_for_reading(name.c_str()).file, nullptr);
  const IoResult again = files().remove(name.c_str());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->operation, IoOperation::kRemove);
  EXPECT_EQ(again->error_number, ENOENT);
}

INSTANTIATE_TEST_SUITE_P(Seam, FileSystemSides, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& side) {
                           // The returned word ends the test's name, so a failure shows which side
                           // broke.
                           return side.param ? "System" : "Memory";
                         });

}  // namespace
