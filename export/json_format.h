// JSON of pav.dat: one object per record, every field of the record kept,
// in one array (JSON) or one a line (JSON Lines).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "calls/call_record.h"
#include "export/export_row.h"
#include "export/nodelist.h"

// Appends the object of one checked record on one line, without a separator
// or line end. The stored clocks and duration stand under "stored" as the
// record holds them; file, a JSON string (json_string), is the record's
// file, after the date when there is one ("2027-01-05", or null given as
// empty); the node's entry (nullptr when no nodelist was read) gives the
// fields after it; start, when given, the last field (null given as empty).
void append_json_object(std::string& json, const CallRecord& record, std::string_view file,
                        const std::optional<std::string_view>& date, const NodeEntry* entry,
                        const std::optional<std::string_view>& start = std::nullopt);

// Appends the object of a row made already.
void append_json_object(std::string& json, const ExportRow& row);

// A JSON string literal of the text, quotes included.
std::string json_string(std::string_view text);
