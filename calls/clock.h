// Clock arithmetic on the hour, minute and second of a Stamp.
#pragma once

#include "common/stamp.h"

// Adds amount onto total with carries from seconds into minutes and from
// minutes into hours, in unsigned 16 bits; month and day stay as they are.
void add_clock(Stamp& total, Stamp amount);

// Sets the hour, minute and second to 0; month and day stay as they are.
void clear_clock(Stamp& clock);
