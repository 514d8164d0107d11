// The years of a log's lines; see log_years.h.
#include "export/log_years.h"

#include <cstdlib>

namespace {

constexpr std::int64_t kDay = 86400;
// Within one pass the stamps are placed on a calendar whose every year has
// 366 days, so that Feb 29 has a place whatever the year turns out to be;
// the true calendar is used once the years are known.
constexpr std::int64_t kPlaceYear = 366 * kDay;
constexpr int kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// How many years back a Feb 29 in order looks for a leap year.
constexpr int kLeapSearch = 8;
// How many years forward a read that goes on from an earlier one may move.
constexpr int kMostYearsForward = 400;

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool has_date(const Stamp& stamp) {
  return stamp.month < 12 && stamp.day >= 1 && stamp.day <= kMonthDays[stamp.month];
}

std::int64_t clock_of(const Stamp& stamp) {
  return std::int64_t{stamp.hour} * 3600 + std::int64_t{stamp.minute} * 60 + stamp.second;
}

// The stamp's place in the year of the even calendar.
std::int64_t place_in_year(const Stamp& stamp) {
  std::int64_t days = 0;
  for (int month = 0; month < stamp.month; ++month) days += kMonthDays[month];
  return (days + stamp.day - 1) * kDay + clock_of(stamp);
}

// Of the years around near's, the one that puts the stamp nearest to near.
int nearest_year(std::int64_t in_year, int near_year, std::int64_t near) {
  int best = near_year;
  std::int64_t best_gap = -1;
  for (int year = near_year - 1; year <= near_year + 1; ++year) {
    const std::int64_t gap = std::llabs(year * kPlaceYear + in_year - near);
    if (best_gap < 0 || gap < best_gap) best = year, best_gap = gap;
  }
  return best;
}

std::int64_t seconds_of(int year, const Stamp& stamp) {
  return day_number(year, stamp.month, stamp.day) * kDay + clock_of(stamp);
}

}  // namespace

std::int64_t day_number(int year, int month, int day) {
  // Days from civil, with March as the first month of the year.
  const std::int64_t m = month + 1;
  const std::int64_t y = year - (m <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t of_era = y - era * 400;
  const std::int64_t of_year = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t of_era_days = of_era * 365 + of_era / 4 - of_era / 100 + of_year;
  return era * 146097 + of_era_days - 719468;
}

IsoDate date_of_day(std::int64_t day) {
  // Civil from days, with March as the first month of the year.
  const std::int64_t z = day + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t of_era = z - era * 146097;
  const std::int64_t year_of_era =
      (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
  const std::int64_t of_year = of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t mp = (5 * of_year + 2) / 153;
  const std::int64_t d = of_year - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = year_of_era + era * 400 + (m <= 2 ? 1 : 0);
  return IsoDate{static_cast<int>(y), static_cast<int>(m - 1), static_cast<int>(d)};
}

LogYears date_log(const std::vector<Stamp>& stamps, const YearAnchor& anchor) {
  LogYears result;
  result.years.assign(stamps.size(), 0);
  result.out_of_order.assign(stamps.size(), false);
  // The stamps with a date, in order: each placed in the year that puts it
  // nearest the log's date so far (current, the latest place in order).
  std::vector<std::size_t> dated;
  std::vector<int> relative;
  std::vector<std::int64_t> places;
  std::vector<bool> in_order;
  std::int64_t current = 0;
  int current_year = 0;
  // A stamp that went forward by more than a day, and the place before it:
  // when the next stamp comes back to that place, the jump was the stray.
  struct Jump {
    bool pending = false;
    std::size_t k = 0;
    std::int64_t before = 0;
    int before_year = 0;
  };
  Jump jump;
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    if (!has_date(stamps[i])) continue;
    const std::int64_t in_year = place_in_year(stamps[i]);
    const std::size_t k = places.size();
    dated.push_back(i);
    if (k == 0) {
      relative.push_back(0);
      places.push_back(in_year);
      in_order.push_back(true);
      current = in_year;
      continue;
    }
    int year = nearest_year(in_year, current_year, current);
    std::int64_t place = year * kPlaceYear + in_year;
    if (place < current - kDay && jump.pending) {
      const int back_year = nearest_year(in_year, jump.before_year, jump.before);
      const std::int64_t back = back_year * kPlaceYear + in_year;
      if (back >= jump.before - kDay) {
        in_order[jump.k] = false;
        current = jump.before;
        current_year = jump.before_year;
        year = back_year;
        place = back;
      }
    }
    const bool back = place < current - kDay;
    jump = Jump{};
    if (!back && place > current + kDay) jump = Jump{true, k, current, current_year};
    relative.push_back(year);
    places.push_back(place);
    in_order.push_back(!back);
    if (!back && place > current) {
      current = place;
      current_year = year;
    }
  }
  std::vector<std::size_t> run;  // the stamps in order
  for (std::size_t k = 0; k < places.size(); ++k) {
    if (in_order[k]) {
      run.push_back(k);
    } else {
      result.out_of_order[dated[k]] = true;
    }
  }
  if (run.empty()) return result;
  // The last stamp in order: the latest year that puts it on or before the
  // anchor, a day later at most.
  const std::size_t last = run.back();
  const Stamp& end = stamps[dated[last]];
  const std::int64_t latest =
      day_number(anchor.latest.year, anchor.latest.month, anchor.latest.day) + 1;
  int end_year = anchor.latest.year + 1;
  while (day_number(end_year, end.month, end.day) > latest) --end_year;
  int base = end_year - relative[last];
  // A Feb 29 in order falls in a leap year: look back for one.
  for (int tries = 0; tries <= kLeapSearch; ++tries) {
    bool all_leap = true;
    for (std::size_t k : run) {
      const Stamp& stamp = stamps[dated[k]];
      if (stamp.month == 1 && stamp.day == 29 && !leap(base - tries + relative[k])) {
        all_leap = false;
        break;
      }
    }
    if (all_leap) {
      base -= tries;
      break;
    }
  }
  // A read that goes on from an earlier one does not begin before its end.
  if (anchor.not_before) {
    const DatedStamp& before = *anchor.not_before;
    const std::int64_t floor =
        day_number(before.date.year, before.date.month, before.date.day) * kDay + before.clock -
        kDay;
    const Stamp& first = stamps[dated[run.front()]];
    for (int moved = 0; moved < kMostYearsForward &&
                        seconds_of(base + relative[run.front()], first) < floor;
         ++moved) {
      ++base;
    }
  }
  for (std::size_t k = 0; k < dated.size(); ++k) result.years[dated[k]] = base + relative[k];
  return result;
}
