// The web page of pav.dat: one self-contained UTF-8 page with the dates
// covered, the totals per outcome, a chart of attempts per date, the nodes
// with most attempts and the nodes never connected. No script, no fetched
// file or font.
#pragma once

#include <string>
#include <vector>

#include "export/nodelist.h"
#include "export/summary.h"

// The most rows a node table shows; one more row sums up the rest.
inline constexpr std::size_t kNodeRowsShown = 100;

// The most characters of a system's name or place a node table shows; a
// longer one is cut, its whole text in the cell's tooltip.
inline constexpr std::size_t kNameCharactersShown = 24;

// The whole page for the sums of the records read from the files named by
// sources (as the messages name them). nodes, when a nodelist was read,
// names the nodes beside their addresses and finds the calls that could
// not succeed.
std::string format_html(const PageSums& sums, const std::vector<std::string>& sources,
                        const NodeDirectory* nodes = nullptr);
