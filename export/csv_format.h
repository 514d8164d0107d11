// CSV of pav.dat: RFC 4180, one header row, CR LF line ends, UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calls/call_record.h"

// The whole CSV text of the records, header first.
std::string format_csv(const std::vector<CallRecord>& records);

// A field as RFC 4180 writes it: quoted, with its quotes doubled, when it
// holds a comma, a quote, a carriage return or a line feed.
std::string csv_field(std::string_view text);
