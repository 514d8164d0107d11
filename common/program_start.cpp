// ProgramArguments where the system gives the arguments as bytes already:
// they are passed on as they came; see program_start.h.
#include "common/program_start.h"

struct ProgramArguments::Storage {};

ProgramArguments::ProgramArguments(int argc, char** argv) : count_(argc), values_(argv) {}

ProgramArguments::~ProgramArguments() = default;
