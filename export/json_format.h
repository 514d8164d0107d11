// JSON of pav.dat: one array of objects in file order, every field of the
// record kept.
#pragma once

#include <string>
#include <string_view>

#include "calls/call_record.h"

// Appends the object of one checked record, indented as an array element,
// without a separator. The stored clocks and duration stand under "stored"
// as the record holds them.
void append_json_object(std::string& json, const CallRecord& record);

// A JSON string literal of the text, quotes included.
std::string json_string(std::string_view text);
