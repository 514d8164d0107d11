// The web page of pav.dat: one self-contained UTF-8 page with the dates
// covered, the totals per outcome, a chart of attempts per date and a table
// of the nodes. No script, no fetched file or font.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calls/call_record.h"

// The whole page for the records, read from the file named source.
std::string format_html(const std::vector<CallRecord>& records, std::string_view source);

// The text with &, <, >, " and ' written as character references.
std::string html_escape(std::string_view text);
