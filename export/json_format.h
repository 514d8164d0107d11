// JSON of pav.dat: one array of objects in file order, every field of the
// record kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calls/call_record.h"

// The whole JSON text of the records, ending in a line feed.
std::string format_json(const std::vector<CallRecord>& records);

// A JSON string literal of the text, quotes included.
std::string json_string(std::string_view text);
