// The month abbreviations, index 0 to 12.
#include "common/month_names.h"

const char* const month_names[kMonthNameCount] = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
    "Aug", "Sep", "Oct", "Nov", "Dec", "???",
};
