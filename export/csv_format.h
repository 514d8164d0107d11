// CSV of pav.dat: RFC 4180, one header row, CR LF line ends, UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "calls/call_record.h"
#include "export/nodelist.h"

// The header row with its line end.
std::string csv_header();

// Appends the row of one checked record, with its line end; file is the
// record's file, as csv_field writes it, and the node's entry (nullptr when
// no nodelist was read) gives the columns after it.
void append_csv_row(std::string& csv, const CallRecord& record, std::string_view file,
                    const NodeEntry* entry);

// A field as RFC 4180 writes it: quoted, with its quotes doubled, when it
// holds a comma, a quote, a carriage return or a line feed.
std::string csv_field(std::string_view text);
