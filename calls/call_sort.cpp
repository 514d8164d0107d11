// Sort keys and the stable sort of the call table.
#include "calls/call_sort.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/decimal.h"

namespace {

// Orders calls by the text of a key rather than by the numbers in it, so zone 10000 comes before
// zone 2000. Both compare_calls and sort_calls build their keys with format_sort_key and compare
// them here, which keeps the two orders the same.
int compare_keys(const char* a, const char* b) {
  const int order = std::strcmp(a, b);  // compares as unsigned bytes
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

struct KeyedIndex {
  char key[kSortKeySize];
  std::int32_t index;
};

}  // namespace

// Zone 2, net 5020, node 100, month index 0, day 7 and result 1 give "000250200100000701".
void format_sort_key(const CallRecord& record, char (&key)[kSortKeySize]) {
  // "%04d%04d%04d%02d%02d%02d"
  char* end = put_decimal(key, record.zone, 4, true);
  end = put_decimal(end, record.net, 4, true);
  end = put_decimal(end, record.node, 4, true);
  end = put_decimal(end, record.start.month, 2, true);
  end = put_decimal(end, record.start.day, 2, true);
  end = put_decimal(end, static_cast<std::int16_t>(record.result), 2, true);
  *end = '\0';
}

int compare_calls(const CallRecord* a, const CallRecord* b) {
  char key_a[kSortKeySize];
  char key_b[kSortKeySize];
  format_sort_key(*a, key_a);
  format_sort_key(*b, key_b);
  return compare_keys(key_a, key_b);
}

void sort_calls(CallRecord* table, std::int16_t n) {
  // Also turns away a negative n before it becomes a vector size.
  if (n <= 1) return;
  // Each key is formed once; the records move once, at the end.
  std::vector<KeyedIndex> order(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    format_sort_key(table[i], order[i].key);
    order[i].index = i;
  }
  std::stable_sort(order.begin(), order.end(), [](const KeyedIndex& a, const KeyedIndex& b) {
    return compare_keys(a.key, b.key) < 0;
  });
  // Records are read from a copy, as writing in place would overwrite ones that a later position
  // still needs.
  const std::vector<CallRecord> unsorted(table, table + n);
  for (std::int32_t i = 0; i < n; ++i) table[i] = unsorted[order[i].index];
}
