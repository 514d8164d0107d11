// pav-export: writes the records of pav.dat as CSV, JSON or a web page.
#include "export/export_command.h"

int main(int argc, char** argv) { return run_export(argc, argv); }
