// CSV of pav.dat: RFC 4180, one header row, CR LF line ends, UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "calls/call_record.h"
#include "export/export_row.h"
#include "export/nodelist.h"

// The header row with its line end; with the column date when dated, and
// start last when with_start.
std::string csv_header(bool dated, bool with_start = false);

// Appends the row of one checked record, with its line end; file is the
// record's file, as csv_field writes it, after the ISO date when there is a
// date column (empty for an unknown date); the node's entry (nullptr when no
// nodelist was read) gives the columns after it; start, when given, the
// last column (empty when the row has no time of day).
void append_csv_row(std::string& csv, const CallRecord& record, std::string_view file,
                    const std::optional<std::string_view>& date, const NodeEntry* entry,
                    const std::optional<std::string_view>& start = std::nullopt);

// Appends a row made already, with its line end.
void append_csv_row(std::string& csv, const ExportRow& row);

// A field as RFC 4180 writes it: quoted, with its quotes doubled, when it
// holds a comma, a quote, a carriage return or a line feed.
std::string csv_field(std::string_view text);
