// The nodelist's columns of every row; see node_columns.h.
#include "export/node_columns.h"

#include "export/csv_format.h"
#include "export/json_format.h"

// Appends the three nodelist fields of a row from one NodeEntry, as CSV or as JSON, in the same
// column order.
void append_csv_node_fields(std::string& csv, const NodeEntry* entry) {
  if (entry == nullptr) {
    csv += ",,,";
    return;
  }
  csv += ',';
  csv += csv_field(entry->system);
  csv += ',';
  csv += csv_field(entry->location);
  csv += ',';
  csv += listing_name(entry->listed);
}

void append_json_node_fields(std::string& json, const NodeEntry* entry) {
  // A node that was looked up but not found has an entry of kNo: its system and location are null,
  // yet listed is still "no". A null entry makes all three null.
  const bool named = entry != nullptr && entry->listed != Listing::kNo;
  json += ", \"";
  json += kNodeColumns[0];
  json += "\": ";
  json += named ? json_string(entry->system) : "null";
  json += ", \"";
  json += kNodeColumns[1];
  json += "\": ";
  json += named ? json_string(entry->location) : "null";
  json += ", \"";
  json += kNodeColumns[2];
  json += "\": ";
  json += entry != nullptr ? json_string(listing_name(entry->listed)) : "null";
}
