// The merge of equal attempts into group heads.
#include "calls/call_merge.h"


#include "calls/clock.h"

namespace {

// Walks the table once with a pointer to the current head and folds each equal record that follows
// into it, so sort_calls must have brought equal records together and append_call must have left
// the counts at 0.
bool same_group(const CallRecord& a, const CallRecord& b) {
  return a.zone == b.zone && a.net == b.net && a.node == b.node &&
         a.start.month == b.start.month && a.start.day == b.start.day &&
         a.result == b.result;
}

void fold_into(CallRecord& head, const CallRecord& record) {
  // A connect total builds up in the head's own clock; same_group reads only the month and day of
  // start, so later comparisons still hold.
  if (head.result == kConnect) {
    add_clock(head.start, record.start);
  } else if (head.result != 0) {
    head.duration = static_cast<std::int32_t>(static_cast<std::uint32_t>(head.duration) +
                                              static_cast<std::uint32_t>(record.duration));
  }
}

}  // namespace

std::int16_t merge_calls(CallRecord* table, std::int16_t n) {
  std::int16_t groups = n;
  CallRecord* head = table;
  for (std::int32_t current = 0; current < n; ++current) {
    CallRecord& record = table[current];
    if (!same_group(*head, record)) head = &record;
    head->count = static_cast<std::int16_t>(static_cast<std::uint16_t>(head->count) + 1u);
    if (head != &record) {
      --groups;
      fold_into(*head, record);
    }
  }
  return groups;
}
