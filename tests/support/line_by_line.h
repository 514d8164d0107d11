// The records of a chunk as the reader gives them one tagged line at a time,
// each line split on its own: what the split of the chunk straight from its
// buffered bytes must give.
#pragma once

#include <string>
#include <vector>

#include "log/chunk_cursor.h"
#include "log/chunk_split.h"
#include "log/line_record.h"

// Reads the chunk to its end with read_tagged_line and folds the records of
// plain lines as a chunk's split does: a run of them into the record of its
// last line, but never into the first record.
std::vector<LineRecord> records_line_by_line(ChunkCursor& chunk);

// Every record of a chunk split to its end with split_chunk.
std::vector<LineRecord> records_of_split(ChunkCursor& chunk);

// A record as one line of text: kind, stamp and values.
std::string record_text(const LineRecord& record);

// The texts of all the records.
std::vector<std::string> record_texts(const std::vector<LineRecord>& records);
