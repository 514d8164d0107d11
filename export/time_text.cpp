// The export's time texts; see time_text.h.
#include "export/time_text.h"

#include "export/text_append.h"

std::string time_text(std::int64_t seconds) {
  std::string text;
  append_time_text(text, seconds);
  return text;
}
