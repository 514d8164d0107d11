// The web page of pav.dat; see html_format.h.
#include "export/html_format.h"

#include <algorithm>
#include <iterator>

#include "common/result_type.h"
#include "common/version.h"
#include "export/date_chart.h"
#include "export/date_order.h"
#include "export/page_text.h"

namespace {

// Okabe and Ito's palette, which readers with any common colour vision
// deficiency can tell apart; one colour per outcome code.
constexpr const char* kOutcomeColours[] = {
    "#999999",  // *Unknown Result Type*: grey
    "#009E73",  // Connect: bluish green
    "#E69F00",  // Busy: orange
    "#56B4E9",  // No Answer: sky blue
    "#D55E00",  // No Carrier: vermilion
    "#CC79A7",  // No Dialtone: reddish purple
    "#0072B2",  // Incoming call: blue
    "#F0E442",  // Other node sending: yellow
};
static_assert(std::size(kOutcomeColours) == kResultTypeCount, "one colour for each outcome");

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
.nodes th.words, .nodes td[data-field="system"], .nodes td[data-field="location"], .nodes td[data-field="listed"] { text-align: left; }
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
  if (!each_year) text += ", " + std::to_string(year_of(first));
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

// What the heading adds about the days: those without attempts (of a
// history of logs, the quiet ones and those without a log told apart), and
// the attempts dated out of their log's order.
std::string days_note(const DateSpan& span) {
  std::string text;
  if (!span.days.empty()) {
    text += " &middot; <span id=\"empty-days\">" + counted(span.empty_days, "day") +
            " without attempts</span>";
    if (span.logs_read && span.empty_days > 0) {
      text += " (<span id=\"quiet-days\">" + grouped(span.quiet_days) +
              " quiet</span>, <span id=\"no-log-days\">" + grouped(span.no_log_days) +
              " without a log</span>)";
    }
  }
  if (span.out_of_order > 0) {
    text += " &middot; <span id=\"out-of-order\">" + counted(span.out_of_order, "attempt") +
            " dated out of the log's order</span>";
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
           html_escape(result_name(i)) + ": " + attempts_text(totals.counts[i]) + ", " +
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
            swatch(i) + html_escape(result_name(i)) + "</td>" +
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
    if (totals.counts[i] != 0) html += "<li>" + swatch(i) + html_escape(result_name(i)) + "</li>";
  }
  return html + "</ul>";
}

// The day a node was last tried, as the page names days.
std::string last_tried_text(const DateSpan& span, DayKey day) {
  return day == kNoDay ? "unknown date" : span.text(day, true);
}

// The names from the nodelists, beside a node's address.
// -----------------------------------------------------------------------

// The text cut to kNameCharactersShown characters, the last of them an
// ellipsis (spaces before it dropped), when it is longer; text is valid UTF-8.
std::string cut_name(const std::string& text, bool& cut) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (++characters == kNameCharactersShown) {
      std::size_t end = at + 1;
      while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
      cut = end < text.size();
      if (!cut) return text;
      std::size_t kept = at;
      while (kept > 0 && text[kept - 1] == ' ') --kept;
      return text.substr(0, kept) + "\xE2\x80\xA6";  // an ellipsis
    }
  }
  cut = false;
  return text;
}

// A cell of a name: cut when long, with the whole name as its tooltip.
std::string name_cell(const std::string& text, const char* name) {
  bool cut = false;
  const std::string shown = cut_name(text, cut);
  if (!cut) return cell(text, name);
  return std::string("<td data-field=\"") + name + "\" title=\"" + html_escape(text) + "\">" +
         html_escape(shown) + "</td>";
}

// The headings of the name columns of a node table, when a nodelist was read.
std::string name_headings(const NodeDirectory* nodes) {
  return nodes == nullptr ? "" : "<th class=\"words\">System</th><th class=\"words\">Place</th>";
}

// The system and place of the row's node; empty for a row of many nodes
// (one_node false) or a node no list holds.
std::string name_cells(const NodeRow& row, const NodeDirectory* nodes, bool one_node) {
  if (nodes == nullptr) return {};
  const NodeEntry* entry = one_node ? &nodes->find(row.zone, row.net, row.node) : nullptr;
  if (entry == nullptr) return cell("", "system") + cell("", "location");
  return name_cell(entry->system, "system") + name_cell(entry->location, "location");
}

// The columns of a node table; those of Connect only where a node can have
// any, else the day each was last tried (span non-null). one_node is false
// for a row that sums up many nodes, which has no names and no last day.
std::string node_cells(const NodeRow& row, bool with_connects, const DateSpan* span,
                       const NodeDirectory* nodes, bool one_node = true) {
  const std::int64_t attempts = row.attempts();
  std::string html = cell(row.address, "address") + name_cells(row, nodes, one_node) +
                     cell(grouped(attempts), "attempts");
  if (with_connects) {
    html += cell(grouped(row.connects), "connects") +
            cell(percent_text(row.connects, attempts), "connected");
  }
  html += cell(grouped(row.busy), "busy") + cell(grouped(row.no_answer), "no-answer") +
          cell(grouped(row.no_carrier), "no-carrier") + cell(grouped(row.other), "other");
  if (with_connects) html += cell(page_time_text(row.connect_seconds), "connect-time");
  if (span) {
    html += cell(!one_node || row.address.empty() ? "" : last_tried_text(*span, row.last_tried),
                 "last-tried");
  }
  return html;
}

// The first rows of the nodes, and one row that sums up the others.
std::string node_table(const char* id, const NodeRanking& ranking, bool with_connects,
                       const DateSpan* span, const NodeDirectory* nodes) {
  std::string html = std::string("<table class=\"nodes\" id=\"") + id +
                     "\"><thead><tr><th>Node</th>" + name_headings(nodes) + "<th>Attempts</th>";
  if (with_connects) html += "<th>Connects</th><th>Connected (%)</th>";
  html += "<th>Busy</th><th>No answer</th><th>No carrier</th><th>Other outcomes</th>";
  if (with_connects) html += "<th>Connect time</th>";
  if (span) html += "<th>Last tried</th>";
  html += "</tr></thead><tbody>";
  for (const NodeRow& row : ranking.shown) {
    html += "<tr>" + node_cells(row, with_connects, span, nodes) + "</tr>";
  }
  html += "</tbody>";
  if (ranking.nodes > ranking.shown.size()) {
    NodeRow rest = ranking.rest;
    rest.address = counted(static_cast<std::int64_t>(ranking.nodes - ranking.shown.size()),
                           "more node");
    html += "<tfoot><tr class=\"more\">" + node_cells(rest, with_connects, span, nodes, false) +
            "</tr></tfoot>";
  }
  return scrolling(html + "</table>", "Scroll sideways for every column.");
}

std::string cut_note(std::size_t nodes) {
  if (nodes <= kNodeRowsShown) return {};
  return "<p class=\"note\">The first " + grouped(kNodeRowsShown) + " of " +
         counted(static_cast<std::int64_t>(nodes), "node") +
         " are shown; the CSV and JSON exports hold every node.</p>";
}

std::string node_sections(const PageSums& sums, const DateSpan& span,
                          const NodeDirectory* nodes) {
  const NodeRanking all = sums.ranked_nodes(kNodeRowsShown, false);
  std::string html = "<h2>Nodes, most attempts first</h2>" +
                     node_table("nodes", all, true, nullptr, nodes) + cut_note(all.nodes);
  html += "<h2>Nodes never connected</h2>";
  const NodeRanking silent = sums.ranked_nodes(kNodeRowsShown, true);
  if (silent.nodes == 0) {
    return html + "<p id=\"all-connected\">Every node was connected at least once.</p>";
  }
  html += "<p class=\"note\">" + counted(static_cast<std::int64_t>(silent.nodes), "node") +
          " with attempts and no Connect, most attempts first: the links to check.</p>";
  return html + node_table("never-connected", silent, false, &span, nodes) + cut_note(silent.nodes);
}

// The page's title: what it is of, and its span.
std::string page_title(const DateSpan& span) {
  const std::string words = span_words(span);
  return "Outbound call attempts" + (words.empty() ? "" : ", " + words);
}

// The calls that could not succeed: those to nodes the nodelists mark Down
// or Hold, or do not hold.
// -----------------------------------------------------------------------

bool cannot_succeed(const NodeEntry& entry) {
  return entry.listed == Listing::kDown || entry.listed == Listing::kHold ||
         entry.listed == Listing::kNo;
}

std::string listing_words(Listing listing) {
  if (listing == Listing::kDown) return "Down";
  if (listing == Listing::kHold) return "Hold";
  return "not listed";
}

// The cells of a row of the table, address and names first.
std::string doomed_cells(const NodeRow& row, const std::string& listed, const NodeDirectory* nodes,
                         bool one_node = true) {
  return cell(row.address, "address") + name_cells(row, nodes, one_node) + cell(listed, "listed") +
         cell(grouped(row.attempts()), "attempts") +
         cell(page_time_text(row.connect_seconds), "connect-time");
}

// The section, most attempts first, the first kNodeRowsShown nodes, then a
// row for the others and one of the totals; nothing when there were none.
std::string doomed_section(const PageSums& sums, const NodeDirectory* nodes) {
  if (nodes == nullptr) return {};
  std::vector<NodeRow> doomed;
  std::vector<Listing> listings;
  NodeRow total;
  for (NodeRow& row : sums.ranked_nodes(sums.node_count(), false).shown) {
    const NodeEntry& entry = nodes->find(row.zone, row.net, row.node);
    if (!cannot_succeed(entry)) continue;
    total.add(row);
    listings.push_back(entry.listed);
    doomed.push_back(std::move(row));
  }
  if (doomed.empty()) return {};
  const std::int64_t count = static_cast<std::int64_t>(doomed.size());
  std::string html =
      "<h2 id=\"could-not-succeed-heading\">Calls that could not succeed</h2>"
      "<p class=\"note\">" + counted(count, "node") +
      " marked Down or Hold in the nodelist, or not in it: " + attempts_text(total.attempts()) +
      " and " + page_time_text(total.connect_seconds) + " of connect time.</p>";
  std::string table =
      "<table class=\"nodes\" id=\"could-not-succeed\"><thead><tr><th>Node</th>" +
      name_headings(nodes) +
      "<th class=\"words\">Listed</th><th>Attempts</th><th>Connect time</th></tr></thead><tbody>";
  const std::size_t shown = std::min(doomed.size(), kNodeRowsShown);
  NodeRow rest;
  for (std::size_t i = 0; i < doomed.size(); ++i) {
    if (i >= shown) {
      rest.add(doomed[i]);
      continue;
    }
    table += "<tr data-listed=\"" + std::string(listing_name(listings[i])) + "\">" +
             doomed_cells(doomed[i], listing_words(listings[i]), nodes) + "</tr>";
  }
  table += "</tbody><tfoot>";
  if (shown < doomed.size()) {
    rest.address = counted(static_cast<std::int64_t>(doomed.size() - shown), "more node");
    table += "<tr class=\"more\">" + doomed_cells(rest, "", nodes, false) + "</tr>";
  }
  total.address = "All " + counted(count, "node");
  table += "<tr class=\"total\">" + doomed_cells(total, "", nodes, false) + "</tr></tfoot></table>";
  return html + scrolling(table, "Scroll sideways for every column.");
}

std::string page_body(const PageSums& sums, const DateSpan& span,
                      const std::vector<std::string>& sources, const NodeDirectory* directory) {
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
  return html + node_sections(sums, span, directory) + doomed_section(sums, directory);
}

}  // namespace

std::string format_html(const PageSums& sums, const std::vector<std::string>& sources,
                        const NodeDirectory* nodes) {
  const DateSpan span = sums.span();
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>" + html_escape(page_title(span)) + "</title>\n<style>" +
         std::string(kStyle) + "</style>\n</head>\n<body>\n<main>\n" +
         page_body(sums, span, sources, nodes) +
         "\n<footer>Made by pav-export " + kPavVersion +
         " from the group records of pav.dat.</footer>\n"
         "</main>\n</body>\n</html>\n";
}
