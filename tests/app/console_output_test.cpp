// The program's lines on their way out: a run on files in memory prints
// through the file system's standard output, byte for byte the lines a
// console that keeps them in a string gets.
#include <gtest/gtest.h>

#include <string>

#include "app/console.h"
#include "app/run_pav.h"
#include "support/memory_file_system.h"
#include "support/test_files.h"

namespace {

TEST(ConsoleOutput, LinesGoOutThroughTheFileSystem) {
  for (const char* log : {"extraction_example.log", "no_calls.log", "missing.log"}) {
    char program[] = "pav";
    char log_switch[] = "-l";
    std::string name = log;
    char* argv[] = {program, log_switch, name.data(), nullptr};

    MemoryFileSystem kept_files;
    MemoryFileSystem files;
    if (name != "missing.log") {
      kept_files.files[name] = files.files[name] = read_fixture(log);
    }
    StringSink kept;
    Console kept_console(kept);
    const int kept_status = run_pav(3, argv, kept_files, kept_console);

    StandardOutputSink standard_output(files);
    Console console(standard_output);
    EXPECT_EQ(run_pav(3, argv, files, console), kept_status) << log;
    EXPECT_FALSE(kept.text().empty()) << log;
    EXPECT_EQ(files.standard_output, kept.text()) << log;
    EXPECT_EQ(files.files, kept_files.files) << log;
  }
}

}  // namespace
