// Texts of call records for the tests.
#include "support/call_text.h"

#include <cstdio>


// Builds call records from plain ints and turns them into one-line texts, so that tests can
// compare whole tables as vectors of strings and a mismatch can be read at once.
std::string call_text(const CallRecord& r) {
  char text[160];
  std::snprintf(text, sizeof text, "%d:%d/%d %d/%d %02d:%02d:%02d-%02d:%02d:%02d r%d d%d c%d",
                r.zone, r.net, r.node, r.start.month, r.start.day, r.start.hour, r.start.minute,
                r.start.second, r.end.hour, r.end.minute, r.end.second, r.result, r.duration,
                r.count);
  return text;
}

std::vector<std::string> table_texts(const CallRecord* table, int n) {
  std::vector<std::string> texts;
  for (int i = 0; i < n; ++i) texts.push_back(call_text(table[i]));
  return texts;
}

CallRecord make_call(int zone, int net, int node, Stamp start, Stamp end, int result) {
  // Zeroes the fields not set below, so count and duration are 0 until a test sets them.
  CallRecord record{};
  record.zone = static_cast<std::int16_t>(zone);
  record.net = static_cast<std::int16_t>(net);
  record.node = static_cast<std::int16_t>(node);
  record.start = start;
  record.end = end;
  record.result = static_cast<ResultType>(result);
  return record;
}
