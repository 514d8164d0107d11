// The web page of pav.dat; see html_format.h.
#include "export/html_format.h"

#include <algorithm>
#include <string>

#include "common/month_names.h"
#include "common/result_type.h"
#include "export/summary.h"

namespace {

// Okabe and Ito's palette, which readers with any common colour vision
// deficiency can tell apart; one colour per outcome code.
constexpr const char* kOutcomeColours[kResultTypeCount] = {
    "#999999",  // *Unknown Result Type*: grey
    "#009E73",  // Connect: bluish green
    "#E69F00",  // Busy: orange
    "#56B4E9",  // No Answer: sky blue
    "#D55E00",  // No Carrier: vermilion
    "#CC79A7",  // No Dialtone: reddish purple
    "#0072B2",  // Incoming call: blue
    "#F0E442",  // Other node sending: yellow
};

constexpr char kStyle[] = R"(
:root { color-scheme: light; font-family: system-ui, sans-serif; line-height: 1.4; }
body { margin: 0; padding: 1rem; color: #1a1a1a; background: #fff; }
main { max-width: 60rem; margin: 0 auto; }
h1 { font-size: 1.5rem; margin: 0 0 0.25rem; }
h2 { font-size: 1.15rem; margin: 1.5rem 0 0.5rem; }
.scroll { overflow-x: auto; }
table { border-collapse: collapse; min-width: 100%; font-variant-numeric: tabular-nums; }
table { font-size: 0.9rem; }
th, td { padding: 0.3rem 0.45rem; border-bottom: 1px solid #ddd; text-align: right; white-space: nowrap; }
th:first-child, td:first-child { text-align: left; }
thead th { border-bottom: 2px solid #555; }
tfoot td { font-weight: bold; border-top: 2px solid #555; }
.swatch { display: inline-block; width: 0.8em; height: 0.8em; margin-right: 0.4em; vertical-align: baseline; border: 1px solid #555; }
svg { display: block; width: 100%; height: auto; }
.legend { list-style: none; padding: 0; margin: 0.5rem 0; display: flex; flex-wrap: wrap; gap: 0.25rem 1rem; }
.empty { padding: 1rem; border: 2px solid #D55E00; font-size: 1.1rem; }
footer { margin-top: 2rem; color: #555; font-size: 0.85rem; }
@media print { body { padding: 0; } .scroll { overflow: visible; } a { color: inherit; } }
)";

std::string date_text(int month, int day) {
  return std::string(month_names[month]) + " " + std::to_string(day);
}

std::string swatch(int result) {
  return std::string("<span class=\"swatch\" style=\"background:") + kOutcomeColours[result] +
         "\"></span>";
}

std::string cell(const std::string& text, const char* name) {
  return std::string("<td data-field=\"") + name + "\">" + html_escape(text) + "</td>";
}

std::string dates_covered(const Summary& summary) {
  const DateTotals& first = summary.dates.front();
  const DateTotals& last = summary.dates.back();
  if (summary.dates.size() == 1) return date_text(first.month, first.day);
  return date_text(first.month, first.day) + " to " + date_text(last.month, last.day);
}

// One bar the width of the chart, split by outcome in proportion to the counts.
std::string share_bar(const OutcomeTotals& totals) {
  const std::int64_t attempts = totals.attempts();
  std::string svg =
      "<svg viewBox=\"0 0 1000 40\" role=\"img\" aria-label=\"Share of each outcome\">";
  double x = 0;
  for (int i = 0; i < kResultTypeCount; ++i) {
    if (totals.counts[i] == 0) continue;
    const double width = 1000.0 * static_cast<double>(totals.counts[i]) / static_cast<double>(attempts);
    svg += "<rect x=\"" + std::to_string(x) + "\" y=\"0\" width=\"" + std::to_string(width) +
           "\" height=\"40\" fill=\"" + kOutcomeColours[i] + "\"><title>" +
           html_escape(result_names[i]) + ": " + std::to_string(totals.counts[i]) +
           " attempts, " + percent_text(totals.counts[i], attempts) + " %</title></rect>";
    x += width;
  }
  return svg + "</svg>";
}

std::string outcome_table(const OutcomeTotals& totals) {
  const std::int64_t attempts = totals.attempts();
  std::string html =
      "<div class=\"scroll\"><table id=\"outcomes\"><thead><tr><th>Outcome</th><th>Attempts</th>"
      "<th>Share (%)</th><th>Time</th></tr></thead><tbody>";
  for (int i = 0; i < kResultTypeCount; ++i) {
    if (totals.counts[i] == 0) continue;
    html += "<tr data-result=\"" + std::to_string(i) + "\"><td data-field=\"outcome\">" +
            swatch(i) + html_escape(result_names[i]) + "</td>" +
            cell(std::to_string(totals.counts[i]), "count") +
            cell(percent_text(totals.counts[i], attempts), "share") +
            cell(i == 0 ? "" : clock_text(totals.seconds[i]), "time") + "</tr>";
  }
  html += "</tbody><tfoot><tr><td>All outcomes</td>" + cell(std::to_string(attempts), "count") +
          cell("100.00", "share") + "<td></td></tr></tfoot></table></div>";
  return html;
}

std::string legend(const OutcomeTotals& totals) {
  std::string html = "<ul class=\"legend\">";
  for (int i = 0; i < kResultTypeCount; ++i) {
    if (totals.counts[i] != 0) html += "<li>" + swatch(i) + html_escape(result_names[i]) + "</li>";
  }
  return html + "</ul>";
}

// Columns of attempts per date, each stacked by outcome.
std::string date_chart(const Summary& summary) {
  constexpr int kLeft = 48, kTop = 12, kPlotHeight = 200, kBottom = 48, kColumn = 28;
  const int columns = static_cast<int>(summary.dates.size());
  const int width = std::max(320, kLeft + columns * kColumn + 12);
  const int height = kTop + kPlotHeight + kBottom;
  std::int64_t highest = 1;
  for (const DateTotals& date : summary.dates) highest = std::max(highest, date.totals.attempts());

  std::string svg = "<svg viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
                    "\" style=\"max-width:" + std::to_string(width * 3 / 2) +
                    "px\" role=\"img\" aria-label=\"Attempts per date, by outcome\" "
                    "font-size=\"11\">";
  // The scale: zero and the highest column.
  const std::string base_y = std::to_string(kTop + kPlotHeight);
  svg += "<line x1=\"" + std::to_string(kLeft) + "\" y1=\"" + base_y + "\" x2=\"" +
         std::to_string(width - 4) + "\" y2=\"" + base_y + "\" stroke=\"#555\"/>";
  svg += "<text x=\"" + std::to_string(kLeft - 6) + "\" y=\"" + std::to_string(kTop + 4) +
         "\" text-anchor=\"end\">" + std::to_string(highest) + "</text>";
  svg += "<text x=\"" + std::to_string(kLeft - 6) + "\" y=\"" + base_y +
         "\" text-anchor=\"end\">0</text>";

  const int label_every = std::max(1, columns / 30);
  for (int c = 0; c < columns; ++c) {
    const DateTotals& date = summary.dates[static_cast<std::size_t>(c)];
    const int x = kLeft + c * kColumn + 4;
    double y = kTop + kPlotHeight;
    for (int i = 0; i < kResultTypeCount; ++i) {
      const std::int64_t count = date.totals.counts[i];
      if (count == 0) continue;
      const double bar = kPlotHeight * static_cast<double>(count) / static_cast<double>(highest);
      y -= bar;
      svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
             std::to_string(kColumn - 8) + "\" height=\"" + std::to_string(bar) + "\" fill=\"" +
             kOutcomeColours[i] + "\"><title>" + html_escape(date_text(date.month, date.day)) +
             ", " + html_escape(result_names[i]) + ": " + std::to_string(count) + " of " +
             std::to_string(date.totals.attempts()) + " attempts</title></rect>";
    }
    if (c % label_every == 0) {
      const int label_x = x + (kColumn - 8) / 2;
      const int label_y = kTop + kPlotHeight + 14;
      svg += "<text x=\"" + std::to_string(label_x) + "\" y=\"" + std::to_string(label_y) +
             "\" text-anchor=\"end\" transform=\"rotate(-45 " + std::to_string(label_x) + " " +
             std::to_string(label_y) + ")\">" + html_escape(date_text(date.month, date.day)) +
             "</text>";
    }
  }
  return svg + "</svg>";
}

std::string node_table(const Summary& summary) {
  std::string html =
      "<div class=\"scroll\"><table id=\"nodes\"><thead><tr><th>Node</th><th>Attempts</th>"
      "<th>Connects</th><th>Connected (%)</th><th>Busy</th><th>No answer</th>"
      "<th>No carrier</th><th>Other outcomes</th><th>Connect time</th></tr></thead><tbody>";
  for (const NodeTotals& node : summary.nodes) {
    const std::int64_t* counts = node.totals.counts;
    const std::int64_t attempts = node.totals.attempts();
    const std::int64_t other = counts[0] + counts[5] + counts[6] + counts[7];
    html += "<tr>" + cell(node.address, "address") + cell(std::to_string(attempts), "attempts") +
            cell(std::to_string(counts[kConnect]), "connects") +
            cell(percent_text(counts[kConnect], attempts), "connected") +
            cell(std::to_string(counts[2]), "busy") + cell(std::to_string(counts[3]), "no-answer") +
            cell(std::to_string(counts[4]), "no-carrier") + cell(std::to_string(other), "other") +
            cell(clock_text(node.totals.seconds[kConnect]), "connect-time") + "</tr>";
  }
  return html + "</tbody></table></div>";
}

std::string page_body(const Summary& summary, std::string_view source) {
  std::string html = "<h1>Outbound call attempts</h1>";
  if (summary.dates.empty()) {
    return html + "<p class=\"empty\" id=\"no-attempts\">There were no outbound call attempts: " +
           html_escape(source) + " holds no records.</p>";
  }
  html += "<p>Dates covered: <strong id=\"dates\">" + html_escape(dates_covered(summary)) +
          "</strong> &middot; <span id=\"attempts\">" +
          std::to_string(summary.totals.attempts()) + "</span> attempts to " +
          std::to_string(summary.nodes.size()) + " nodes, read from " + html_escape(source) +
          ".</p>";
  html += "<h2>Outcomes</h2>" + share_bar(summary.totals) + outcome_table(summary.totals);
  html += "<h2>Attempts per date</h2>" + legend(summary.totals) + date_chart(summary);
  html += "<h2>Nodes, most attempts first</h2>" + node_table(summary);
  return html;
}

}  // namespace

std::string html_escape(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string format_html(const std::vector<CallRecord>& records, std::string_view source) {
  const Summary summary = summarize(records);
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>Outbound call attempts</title>\n<style>" +
         std::string(kStyle) + "</style>\n</head>\n<body>\n<main>\n" +
         page_body(summary, source) +
         "\n<footer>Made by pav-export 1.01 from the group records of pav.dat.</footer>\n"
         "</main>\n</body>\n</html>\n";
}
