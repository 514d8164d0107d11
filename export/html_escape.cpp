// Escaping text for the page; see html_escape.h.
#include "export/html_escape.h"

#include "export/utf8_text.h"

std::string html_escape(std::string_view text) {
  std::string escaped;
  // Bytes of a multi-byte UTF-8 character are all 0x80 or above, so none can match a case below.
  for (char c : valid_utf8(text)) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      // Both quotes are replaced so the result also fits inside a quoted attribute value.
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}
