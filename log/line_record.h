// LineRecord: what the extraction needs of one tagged line, or of a run of
// lines that matter only for their stamp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/result_type.h"
#include "common/stamp.h"
#include "log/log_line.h"

// How a message moves the extraction.
enum class LineKind : std::uint8_t {
  kStampOnly,       // only its stamp counts: it names no outcome and changes no attempt
  kProcessingNode,  // "Processing node": an attempt to the address begins
  kEndOfAttempt,    // "End of connection attempt"
  kRing,            // "Ring ", in either case: ends an open attempt, else plain
  kOutcome,         // begins with the name of an outcome: result
  kConnectTime,     // "Session With ... Time: h:m:s": the first time_fields of values
  kNoDialTone,      // "No Dial Tone", in either case
};

struct LineRecord {
  Stamp stamp;  // the line's stamp; of a run of plain lines, the last one's
  LineKind kind;
  std::uint8_t result;       // kOutcome: the outcome, 1 to 7
  std::uint8_t time_fields;  // kConnectTime: how many of hour, minute, second were read
  // kProcessingNode: zone, net, node; kConnectTime: hour, minute, second.
  std::uint16_t values[3];
};

// The outcome a message begins with, in either case; 0 when it names none.
ResultType result_type_of(const char* message);

// What the message, which ends in its appended blank, does to the extraction:
// the kind and, for an outcome or a connect time, its values. Stamp and
// address are left zero.
LineRecord message_record(const char* message);

// The record of one parsed tagged line.
LineRecord line_record(const LogLine& line);
