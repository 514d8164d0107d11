// The columns a node's entry in the nodelists adds at the end of every row
// of CSV, JSON and JSON Lines: system, location and listed. Every row has
// them, empty (null in JSON) when no nodelist was read, so that rows keep
// one shape.
#pragma once

#include <array>
#include <string>

#include "export/nodelist.h"

// The names of the columns, in their order.
inline constexpr std::array<const char*, 3> kNodeColumns = {"system", "location", "listed"};

// Appends the columns as CSV fields, each after a comma. entry is the
// node's, or nullptr when no nodelist was read.
void append_csv_node_fields(std::string& csv, const NodeEntry* entry);

// Appends the columns as JSON members, each after ", ". An address no list
// holds has null for its system and location.
void append_json_node_fields(std::string& json, const NodeEntry* entry);
