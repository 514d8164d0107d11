// The month abbreviations, index 0 to 12.
#include "common/month_names.h"

constexpr char month_names[kMonthNameCount][kMonthNameSize] = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
    "Aug", "Sep", "Oct", "Nov", "Dec", "???",
};
