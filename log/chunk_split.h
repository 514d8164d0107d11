// The split of a chunk of the log into the records of its tagged lines.
#pragma once

#include <cstddef>
#include <vector>

#include "log/chunk_cursor.h"
#include "log/line_record.h"

// Cuts the rest of the chunk into pieces and appends a record for each tagged
// line to records, a run of plain lines folded into the record of its last
// line, until records holds most of them. True once the chunk is cut to its
// end. The first record appended is never folded into, so the log's first
// tagged line keeps a record of its own.
bool split_chunk(ChunkCursor& chunk, std::vector<LineRecord>& records, std::size_t most);
