// A readable one-line text of a CallRecord, for comparing tables in tests.
#pragma once

#include <string>
#include <vector>

#include "calls/call_record.h"

// "zone:net/node month/day hh:mm:ss-hh:mm:ss result duration count", e.g.
// "1:250/10 2/6 21:00:00-21:00:20 r2 d20 c0".
std::string call_text(const CallRecord& record);

// The texts of the first n records of the table.
std::vector<std::string> table_texts(const CallRecord* table, int n);

// A record for tests: address, start and end, result.
CallRecord make_call(int zone, int net, int node, Stamp start, Stamp end, int result);
