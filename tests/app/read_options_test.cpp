// The number of reading threads from PAV_THREADS, and the processors the
// program may run on when it is not set.
#include <gtest/gtest.h>

#include "app/read_options.h"

namespace {

TEST(ThreadsAskedFor, DecimalIntegersFromOne) {
  EXPECT_EQ(threads_asked_for("1"), 1u);
  EXPECT_EQ(threads_asked_for("8"), 8u);
  EXPECT_EQ(threads_asked_for("015"), 15u);
  EXPECT_EQ(threads_asked_for("99999999999999999999"), 1'000'000u);
  // Anything else leaves the choice to the processor count.
  for (const char* value : {"", "0", "-1", "+2", "2x", " 2", "x", "1.5"}) {
    EXPECT_EQ(threads_asked_for(value), 0u) << '"' << value << '"';
  }
  EXPECT_EQ(threads_asked_for(nullptr), 0u);
}

TEST(UsableProcessors, AtLeastOne) { EXPECT_GE(usable_processors(), 1u); }

}  // namespace
