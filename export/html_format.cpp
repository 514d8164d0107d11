// The web page of pav.dat; see html_format.h.
#include "export/html_format.h"

#include <algorithm>

#include "common/result_type.h"
#include "common/version.h"
#include "export/date_chart.h"
#include "export/date_order.h"
#include "export/page_text.h"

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

// A box that scrolls sideways shows a shadow at an edge with more beyond it
// (the white covers move with the content, the shadows stay at the edges),
// and, only while its content is wider than the box, a line that says so,
// which stays at the box's left edge.
constexpr char kStyle[] = R"(
:root { color-scheme: light; font-family: system-ui, sans-serif; line-height: 1.4; }
body { margin: 0; padding: 1rem; color: #1a1a1a; background: #fff; }
main { max-width: 72rem; margin: 0 auto; }
h1 { font-size: 1.5rem; margin: 0 0 0.25rem; }
h2 { font-size: 1.15rem; margin: 1.5rem 0 0.5rem; }
.scroll { overflow-x: auto; container-type: scroll-state;
  background: linear-gradient(to right, #fff 30%, rgba(255,255,255,0)) left / 2rem 100% no-repeat local,
    linear-gradient(to left, #fff 30%, rgba(255,255,255,0)) right / 2rem 100% no-repeat local,
    radial-gradient(farthest-side at 0 50%, rgba(0,0,0,0.3), rgba(0,0,0,0)) left / 0.8rem 100% no-repeat scroll,
    radial-gradient(farthest-side at 100% 50%, rgba(0,0,0,0.3), rgba(0,0,0,0)) right / 0.8rem 100% no-repeat scroll; }
.hint { display: none; position: sticky; left: 0; margin: 0.25rem 0 0; color: #555; font-size: 0.85rem; }
@container scroll-state(scrollable: inline) { .hint { display: block; } }
@media (max-width: 30rem) { body { padding: 0.5rem; } table { font-size: 0.8rem; } th, td { padding: 0.25rem 0.3rem; }
  #outcomes td:first-child, #outcomes td[data-field="time"] { white-space: normal; } }
table { border-collapse: collapse; min-width: 100%; font-variant-numeric: tabular-nums; font-size: 0.9rem; }
th, td { padding: 0.3rem 0.45rem; border-bottom: 1px solid #ddd; text-align: right; white-space: nowrap; }
th:first-child, td:first-child { text-align: left; }
.nodes th:first-child, .nodes td:first-child { position: sticky; left: 0; background: #fff; }
thead th { border-bottom: 2px solid #555; }
tfoot td { font-weight: bold; border-top: 2px solid #555; }
.swatch { display: inline-block; width: 0.8em; height: 0.8em; margin-right: 0.4em; vertical-align: baseline; border: 1px solid #555; }
#share { display: block; width: 100%; height: auto; }
#chart, #trend { display: block; }
.legend { list-style: none; padding: 0; margin: 0.5rem 0; display: flex; flex-wrap: wrap; gap: 0.25rem 1rem; }
.note { color: #555; font-size: 0.9rem; margin: 0.25rem 0 0; }
.empty { padding: 1rem; border: 2px solid #D55E00; font-size: 1.1rem; }
footer { margin-top: 2rem; color: #555; font-size: 0.85rem; }
@media print { body { padding: 0; } .scroll { overflow: visible; } .hint { display: none; } }
)";

std::string swatch(int result) {
  return std::string("<span class=\"swatch\" style=\"background:") + kOutcomeColours[result] +
         "\"></span>";
}

std::string cell(const std::string& text, const char* name) {
  return std::string("<td data-field=\"") + name + "\">" + html_escape(text) + "</td>";
}

std::string scrolling(const std::string& content, const char* hint) {
  return "<div class=\"scroll\">" + content + "<p class=\"hint\">" + hint + "</p></div>";
}

// The span in words: its first and last day, the year once at the end
// when they share one, each day's when they do not ("Dec 30, 2026 to Jan 2,
// 2027"); empty when no date is known.
std::string span_words(const DateSpan& span) {
  if (span.days.empty()) return {};
  const DayKey first = span.days.front().key, last = span.days.back().key;
  const bool each_year = span.crosses_year();
  std::string text = span.text(first, each_year);
  if (last != first) text += " to " + span.text(last, each_year);
  if (!each_year && span.calendar_years) text += ", " + std::to_string(year_of(first));
  return text;
}

// The dates in words: the span, and the dates of no known month or day as such.
std::string dates_covered(const DateSpan& span) {
  const std::string unknown_text =
      span.unknown_dates == 1 ? "an unknown date" : counted(span.unknown_dates, "unknown date");
  const std::string known = span_words(span);
  if (known.empty()) return unknown_text;
  return span.unknown_dates == 0 ? known : known + " and " + unknown_text;
}

// What the heading adds about the days: those without attempts, and the
// dates that fit no order of the files.
std::string days_note(const DateSpan& span) {
  std::string text;
  if (!span.days.empty()) {
    text += " &middot; <span id=\"empty-days\">" + counted(span.empty_days, "day") +
            " without attempts</span>";
  }
  if (span.unplaced > 0) {
    text += " &middot; <span id=\"unplaced\">" + counted(span.unplaced, "date") +
            " of later files fit no order of the files; each is shown at its nearest place"
            "</span>";
  }
  return text;
}

std::string sources_text(const std::vector<std::string>& sources) {
  if (sources.size() == 1) return sources.front();
  return grouped(static_cast<std::int64_t>(sources.size())) + " files, " + sources.front() +
         " to " + sources.back();
}

// One bar the width of the page, split by outcome in proportion to the counts.
std::string share_bar(const OutcomeTotals& totals) {
  const std::int64_t attempts = totals.attempts();
  std::string svg =
      "<svg id=\"share\" viewBox=\"0 0 1000 40\" preserveAspectRatio=\"none\" role=\"img\" "
      "aria-label=\"Share of each outcome\">";
  double x = 0;
  for (int i = 0; i < kResultTypeCount; ++i) {
    if (totals.counts[i] == 0) continue;
    const double width =
        1000.0 * static_cast<double>(totals.counts[i]) / static_cast<double>(attempts);
    svg += "<rect x=\"" + std::to_string(x) + "\" y=\"0\" width=\"" + std::to_string(width) +
           "\" height=\"40\" fill=\"" + kOutcomeColours[i] + "\"><title>" +
           html_escape(result_names[i]) + ": " + attempts_text(totals.counts[i]) + ", " +
           percent_text(totals.counts[i], attempts) + " %</title></rect>";
    x += width;
  }
  return svg + "</svg>";
}

std::string outcome_table(const OutcomeTotals& totals) {
  const std::int64_t attempts = totals.attempts();
  std::string html =
      "<table id=\"outcomes\"><thead><tr><th>Outcome</th><th>Attempts</th>"
      "<th>Share (%)</th><th>Time</th></tr></thead><tbody>";
  for (int i = 0; i < kResultTypeCount; ++i) {
    if (totals.counts[i] == 0) continue;
    html += "<tr data-result=\"" + std::to_string(i) + "\"><td data-field=\"outcome\">" +
            swatch(i) + html_escape(result_names[i]) + "</td>" +
            cell(grouped(totals.counts[i]), "count") +
            cell(percent_text(totals.counts[i], attempts), "share") +
            cell(i == 0 ? "" : page_time_text(totals.seconds[i]), "time") + "</tr>";
  }
  html += "</tbody><tfoot><tr><td>All outcomes</td>" + cell(grouped(attempts), "count") +
          cell("100.00", "share") + "<td></td></tr></tfoot></table>";
  return scrolling(html, "Scroll sideways for every column.");
}

std::string legend(const OutcomeTotals& totals) {
  std::string html = "<ul class=\"legend\">";
  for (int i = 0; i < kResultTypeCount; ++i) {
    if (totals.counts[i] != 0) html += "<li>" + swatch(i) + html_escape(result_names[i]) + "</li>";
  }
  return html + "</ul>";
}

// The day a node was last tried, as the page names days.
std::string last_tried_text(const DateSpan& span, DayKey day) {
  return day == kNoDay ? "unknown date" : span.text(day, true);
}

// The columns of a node table; those of Connect only where a node can have
// any, else the day each was last tried (span non-null).
std::string node_cells(const NodeRow& row, bool with_connects, const DateSpan* span) {
  const std::int64_t attempts = row.attempts();
  std::string html = cell(row.address, "address") + cell(grouped(attempts), "attempts");
  if (with_connects) {
    html += cell(grouped(row.connects), "connects") +
            cell(percent_text(row.connects, attempts), "connected");
  }
  html += cell(grouped(row.busy), "busy") + cell(grouped(row.no_answer), "no-answer") +
          cell(grouped(row.no_carrier), "no-carrier") + cell(grouped(row.other), "other");
  if (with_connects) html += cell(page_time_text(row.connect_seconds), "connect-time");
  if (span) html += cell(row.address.empty() ? "" : last_tried_text(*span, row.last_tried), "last-tried");
  return html;
}

// The first rows of the nodes, and one row that sums up the others.
std::string node_table(const char* id, const NodeRanking& ranking, bool with_connects,
                       const DateSpan* span) {
  std::string html = std::string("<table class=\"nodes\" id=\"") + id +
                     "\"><thead><tr><th>Node</th><th>Attempts</th>";
  if (with_connects) html += "<th>Connects</th><th>Connected (%)</th>";
  html += "<th>Busy</th><th>No answer</th><th>No carrier</th><th>Other outcomes</th>";
  if (with_connects) html += "<th>Connect time</th>";
  if (span) html += "<th>Last tried</th>";
  html += "</tr></thead><tbody>";
  for (const NodeRow& row : ranking.shown) {
    html += "<tr>" + node_cells(row, with_connects, span) + "</tr>";
  }
  html += "</tbody>";
  if (ranking.nodes > ranking.shown.size()) {
    NodeRow rest = ranking.rest;
    rest.address = counted(static_cast<std::int64_t>(ranking.nodes - ranking.shown.size()),
                           "more node");
    std::string cells = node_cells(rest, with_connects, nullptr);
    if (span) cells += "<td data-field=\"last-tried\"></td>";
    html += "<tfoot><tr class=\"more\">" + cells + "</tr></tfoot>";
  }
  return scrolling(html + "</table>", "Scroll sideways for every column.");
}

std::string cut_note(std::size_t nodes) {
  if (nodes <= kNodeRowsShown) return {};
  return "<p class=\"note\">The first " + grouped(kNodeRowsShown) + " of " +
         counted(static_cast<std::int64_t>(nodes), "node") +
         " are shown; the CSV and JSON exports hold every node.</p>";
}

std::string node_sections(const PageSums& sums, const DateSpan& span) {
  const NodeRanking all = sums.ranked_nodes(kNodeRowsShown, false);
  std::string html = "<h2>Nodes, most attempts first</h2>" +
                     node_table("nodes", all, true, nullptr) +
                     cut_note(all.nodes);
  html += "<h2>Nodes never connected</h2>";
  const NodeRanking silent = sums.ranked_nodes(kNodeRowsShown, true);
  if (silent.nodes == 0) {
    return html + "<p id=\"all-connected\">Every node was connected at least once.</p>";
  }
  html += "<p class=\"note\">" + counted(static_cast<std::int64_t>(silent.nodes), "node") +
          " with attempts and no Connect, most attempts first: the links to check.</p>";
  return html + node_table("never-connected", silent, false, &span) + cut_note(silent.nodes);
}

// The page's title: what it is of, and its span.
std::string page_title(const DateSpan& span) {
  const std::string words = span_words(span);
  return "Outbound call attempts" + (words.empty() ? "" : ", " + words);
}

std::string page_body(const PageSums& sums, const DateSpan& span,
                      const std::vector<std::string>& sources) {
  std::string html = "<h1>" + html_escape(page_title(span)) + "</h1>";
  if (sums.totals().attempts() == 0) {
    return html + "<p class=\"empty\" id=\"no-attempts\">There were no outbound call attempts: " +
           html_escape(sources_text(sources)) + (sources.size() == 1 ? " holds" : " hold") +
           " no records.</p>";
  }
  const std::int64_t nodes = static_cast<std::int64_t>(sums.node_count());
  html += "<p>Dates covered: <strong id=\"dates\">" + html_escape(dates_covered(span)) +
          "</strong>" + days_note(span) + " &middot; <span id=\"attempts\">" +
          attempts_text(sums.totals().attempts()) + "</span> to " + counted(nodes, "node") +
          ", read from " + html_escape(sources_text(sources)) + ".</p>";
  html += "<h2>Outcomes</h2>" + share_bar(sums.totals()) + outcome_table(sums.totals());
  const std::vector<ChartBar> bars = chart_bars(span);
  html += "<h2>Attempts per date, and the Connect share of each</h2>" + legend(sums.totals());
  if (span.days.size() > kMostDailyBars) {
    html += "<p class=\"note\">" + counted(static_cast<std::int64_t>(span.days.size()), "day") +
            ": one bar per week, labelled by its first day; a week of fewer days (the "
            "last one) says how many.</p>";
  }
  html += scrolling(chart_svg(bars, kOutcomeColours) +
                        "<p class=\"note\">The Connect share of each bar, in percent:</p>" +
                        share_trend_svg(bars, kOutcomeColours[kConnect]),
                    "Scroll sideways for every date.");
  return html + node_sections(sums, span);
}

}  // namespace

std::string format_html(const PageSums& sums, const std::vector<std::string>& sources) {
  const DateSpan span = sums.span();
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>" + html_escape(page_title(span)) + "</title>\n<style>" +
         std::string(kStyle) + "</style>\n</head>\n<body>\n<main>\n" +
         page_body(sums, span, sources) +
         "\n<footer>Made by pav-export " + kPavVersion +
         " from the group records of pav.dat.</footer>\n"
         "</main>\n</body>\n</html>\n";
}
