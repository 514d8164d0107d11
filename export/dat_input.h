// Reading pav.dat for the export: the file's bytes, checked and decoded into
// call records, with the error line for anything that is not a pav.dat.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calls/call_record.h"

// Reads the whole named file, or standard input for "-". False, with error
// set to "pav-export: cannot open NAME: REASON" (or "cannot read"), when that
// fails.
bool read_dat_bytes(const char* name, std::string& bytes, std::string& error);

// Decodes the bytes as pav.dat records in file order. False, with error set
// to the line that says what is wrong, when the length is not a whole number
// of 30-byte records or a record holds a result outside 0 to 7, a month
// outside 0 to 12 or a count below 1.
bool decode_dat_records(std::string_view bytes, std::string_view name,
                        std::vector<CallRecord>& records, std::string& error);

// The name to use in messages: "standard input" for "-".
std::string input_display_name(const char* name);
