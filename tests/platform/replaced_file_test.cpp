// ReplacedFile in the test process: streamed chunks reach the target only on
// commit; an uncommitted, abandoned, moved or failed file leaves the target
// and no temporary file; the errors of odd names.
#include "platform/replaced_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/child_run.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

TEST(ReplacedFile, StreamedChunksReplaceTheTargetOnlyOnCommit) {
  ScratchDir dir;
  const fs::path target = dir.path / "out.txt";
  write_file(target, "earlier");
  std::string expected;
  ReplacedFile file;
  ASSERT_EQ(file.open(target.c_str()), 0);
  for (int i = 0; i < 5000; ++i) {
    const std::string chunk = std::to_string(i) + ",";
    expected += chunk;
    ASSERT_EQ(file.write(chunk.data(), chunk.size()), 0);
  }
  const std::string large(200 * 1024, 'x');  // more than the buffer at once
  expected += large;
  ASSERT_EQ(file.write(large.data(), large.size()), 0);
  EXPECT_EQ(read_file(target), "earlier");
  // The file being written has no name: nothing is left should the test die.
  EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"out.txt"});
  EXPECT_EQ(file.commit(), 0);
  EXPECT_EQ(read_file(target), expected);
  EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"out.txt"});
}

TEST(ReplacedFile, UncommittedAbandonedOrMovedFilesLeaveTheTarget) {
  ScratchDir dir;
  const fs::path target = dir.path / "out.txt";
  write_file(target, "earlier");
  const std::vector<std::string> just_the_target = {"out.txt"};
  {
    ReplacedFile file;
    ASSERT_EQ(file.open(target.c_str()), 0);
    ASSERT_EQ(file.write("new", 3), 0);
  }
  EXPECT_EQ(names_in(dir.path), just_the_target);
  {
    ReplacedFile file;
    ASSERT_EQ(file.open(target.c_str()), 0);
    file.abandon();
    EXPECT_FALSE(file.good());
    EXPECT_EQ(names_in(dir.path), just_the_target);
  }
  {
    ReplacedFile first;
    ASSERT_EQ(first.open(target.c_str()), 0);
    ReplacedFile second = std::move(first);
    EXPECT_TRUE(second.good());
    ReplacedFile third;
    ASSERT_EQ(third.open(target.c_str()), 0);
    third = std::move(second);  // the file third held goes
    EXPECT_EQ(names_in(dir.path), just_the_target);
    ASSERT_EQ(third.write("moved", 5), 0);
    EXPECT_EQ(third.commit(), 0);
  }
  EXPECT_EQ(read_file(target), "moved");
  EXPECT_EQ(names_in(dir.path), just_the_target);
}

// After a failure every call returns it and the temporary file is gone.
TEST(ReplacedFile, AFailureSticks) {
  ScratchDir dir;
  if (::mknod((dir.path / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "needs to make a device node (root)";
  }
  ReplacedFile file;
  ASSERT_EQ(file.open((dir.path / "full").c_str()), 0);
  EXPECT_TRUE(file.in_place());
  EXPECT_EQ(file.write("x", 1), 0);  // buffered
  EXPECT_EQ(file.commit(), ENOSPC);
  EXPECT_FALSE(file.good());
  EXPECT_EQ(file.write("x", 1), ENOSPC);
  EXPECT_EQ(file.commit(), ENOSPC);
}

// A temporary file that no run holds locked was left by a killed run and goes
// when a file is next opened in its folder, whatever its age, also when it is
// empty; one that a run holds and other names stay.
TEST(ReplacedFile, TemporaryFilesOfKilledRunsAreRemoved) {
  ScratchDir dir;
  const fs::path target = dir.path / "out.txt";
  write_file(dir.path / ".pav-Killed.tmp", "left by a killed run");
  write_file(dir.path / ".pav-Locked.tmp", "being written");
  write_file(dir.path / ".pav-Empty0.tmp", "");
  write_file(dir.path / ".pav-Longer1.tmp", "not a temporary name");
  write_file(dir.path / ".pav-Other!.tmp", "not a temporary name");
  const int held = ::open((dir.path / ".pav-Locked.tmp").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ReplacedFile file;
  ASSERT_EQ(file.open(target.c_str()), 0);
  ASSERT_EQ(file.commit(), 0);
  ::close(held);
  EXPECT_EQ(names_in(dir.path),
            (std::vector<std::string>{".pav-Locked.tmp", ".pav-Longer1.tmp",
                                      ".pav-Other!.tmp", "out.txt"}));
}

TEST(ReplacedFile, OddNamesGiveTheErrorsOfAnOpen) {
  ScratchDir dir;
  fs::create_directory(dir.path / "folder");
  fs::create_symlink("loop.b", dir.path / "loop.a");
  fs::create_symlink("loop.a", dir.path / "loop.b");
  const struct {
    std::string name;
    int error;
  } cases[] = {{"", ENOENT},
               {(dir.path / "folder").string(), EISDIR},
               {(dir.path / "missing" / "out.txt").string(), ENOENT},
               {(dir.path / "nothing/").string(), EISDIR},
               {(dir.path / "loop.a").string(), ELOOP}};
  for (const auto& c : cases) {
    ReplacedFile file;
    EXPECT_EQ(file.open(c.name.c_str()), c.error) << c.name;
    EXPECT_EQ(file.write("x", 1), c.error) << c.name;
    EXPECT_EQ(file.commit(), c.error) << c.name;
  }
  EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"folder", "loop.a", "loop.b"}));
}

}  // namespace
