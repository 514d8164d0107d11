// The outcome names, in code order.
#include "common/result_type.h"

constexpr char result_names[kResultTypeCount][kResultNameSize] = {
    "*Unknown Result Type*", "Connect",     "Busy",          "No Answer",
    "No Carrier",            "No Dialtone", "Incoming call", "Other node sending",
};
