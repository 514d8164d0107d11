// The words of the programs' error lines: the same POSIX texts on every
// system, where the C runtime has none of its own, each with the runtime's
// own number; the runtime's own text wherever it has one.
#include "platform/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

struct Case {
  int number;
  const char* text;
};

TEST(ErrorText, GivesThePosixTextOfEachNumberTheProgramsReport) {
  // A damaged compressed log, a format this build cannot read, a log too
  // large for its type, a link loop, a timed-out network share.
  const Case cases[] = {
      {EBADMSG, "Bad message"},
      {ENOTSUP, "Operation not supported"},
      {EOVERFLOW, "Value too large for defined data type"},
      {ELOOP, "Too many levels of symbolic links"},
      {ETIMEDOUT, "Connection timed out"},
      {ECANCELED, "Operation canceled"},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(std::string(error_text(entry.number)), entry.text) << "errno " << entry.number;
  }
}

TEST(ErrorText, KeepsTheRuntimesOwnText) {
  for (const int number : {ENOENT, EACCES, ENOSPC, ENOMEM, EISDIR}) {
    EXPECT_EQ(std::string(error_text(number)), std::strerror(number)) << "errno " << number;
  }
}

}  // namespace
