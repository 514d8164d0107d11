// Every line pav prints; see console.h.
#include "app/console.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "common/month_names.h"
#include "common/version.h"
#include "log/compression.h"
#include "platform/error_text.h"

// Words the program's lines and passes each one on as soon as it is called for, so the order of
// the text is the order of the calls. Most methods go through print, which formats a whole line
// before it hands it to the sink, the one thing they share. Three messages go straight to stderr
// instead: they never enter the sink, and finish() does not report a failure to write them.
void Console::print(const char* format, ...) {
  char line[512];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  if (length < 0) return;
  // The length leaves out the terminator: 511 characters fit the buffer with it, while 512 would
  // lose their last one and so take the second pass, into 513 bytes.
  if (static_cast<std::size_t>(length) < sizeof line) {
    sink_.write(std::string_view(line, static_cast<std::size_t>(length)));
    return;
  }
  // A long name: format again into room enough.
  std::vector<char> longer(static_cast<std::size_t>(length) + 1);
  // The first vsnprintf used the argument list up, so it must be started again before it is read a
  // second time.
  va_start(arguments, format);
  std::vsnprintf(longer.data(), longer.size(), format, arguments);
  va_end(arguments);
  sink_.write(std::string_view(longer.data(), static_cast<std::size_t>(length)));
}

void Console::version() { print("pav (Tallimor) %s\n", kPavVersion); }

// Comes before every check but that for a sole --version, so usage and error lines stand below it.
void Console::banner() {
  print("\nTallimor v%s\n", kPavVersion);
  print("Summary of the outbound call attempts in a Binkley log\n");
  print("Writes pav.dat and the report PAV.DLY in the current directory\n\n");
}

void Console::usage() {
  print("Usage is: pav -l <binkleylog>\n\n\t -l <binkleylog> : Name of Binkley log file to process\n");
}

void Console::help_notes() {
  // The compressed logs this build reads depend on the libraries it found.
  print("\nA log named - is standard input.\n%s\n", formats_read_line().c_str());
  // A log in a format this build cannot read is refused, not read as text.
  const std::vector<Compression> refused = formats_not_read();
  // With no format refused the line is left out, rather than printed with an empty list.
  if (!refused.empty()) {
    std::string names;
    for (Compression format : refused) {
      if (!names.empty()) names += ", ";
      names += format_name(format);
    }
    print("Compressed logs refused (status 3), this build has no library for them: %s\n",
          names.c_str());
  }
  // There is nothing to fill in, so the text skips print; a percent sign added here would appear
  // as typed.
  sink_.write(
      "\n"
      "Exit status:\n"
      "  0  success\n"
      "  1  bad command line\n"
      "  2  -l without a log name\n"
      "  3  the log or pav.dat could not be opened, read or written\n"
      "  4  success, but the call table was full: some attempts were not counted\n"
      "  5  pav.dat was written, but PAV.DLY could not be\n"
      "  6  both files were written, but standard output could not be\n"
      "\n"
      "PAV_THREADS sets the threads that read the log, at most 16 (unset: one per core).\n"
      "\n"
      "See pav(1).\n");
}

void Console::invalid_argument(int position, const char* argument) {
  print("Command argument %d (%s) is invalid\n", position, argument);
}

void Console::invalid_parameter(const char* parameter) {
  print("%s is an invalid command line parameter\n", parameter);
}

void Console::duplicate_log() { print("Duplicate Binkley log file specified\n"); }

void Console::log_not_named() { print("Binkley log file not specified\n"); }

// The reason comes from the number kept in the error, not from errno, which later calls may have
// changed. The read case leaves the name out, which lets run_pav report exhausted memory with an
// empty name.
void Console::file_error(const IoError& error) {
  const char* reason = error_text(error.error_number);
  switch (error.operation) {
    case IoOperation::kOpen:
      print("Error %d opening %s: %s\n\n", error.error_number, error.name.c_str(), reason);
      break;
    case IoOperation::kWrite:
      print("Error %d writing %s: %s\n\n", error.error_number, error.name.c_str(), reason);
      break;
    case IoOperation::kSyncFolder:
      print("Error %d syncing the folder of %s: %s\n\n", error.error_number, error.name.c_str(),
            reason);
      break;
    case IoOperation::kRemove:  // pav removes no file; worded for the switch to be whole
      print("Error %d removing %s: %s\n\n", error.error_number, error.name.c_str(), reason);
      break;
    case IoOperation::kRead:
      // The system's text is followed by a line end of its own.
      print("fgets error (%d): %s\n\n", error.error_number, reason);
      break;
  }
}

void Console::format_not_built(const std::string& name, Compression format) {
  // The space goes with the name, so that standard input leaves no gap: "-" gives "xz -dc | pav -l
  // -".
  const std::string input = name == "-" ? std::string() : " " + name;
  std::fprintf(stderr,
               "pav: %s is %s-compressed, which this pav was built without; try: %s%s | pav -l -\n",
               name.c_str(), format_name(format), format_tool(format), input.c_str());
}

// A notice only: the run goes on to write the report, and the exit status does not change.
void Console::no_tagged_line(const std::string& name) {
  std::fprintf(stderr,
               "pav: %s has no line of a Binkley log (tagged BINK); is it the log of another "
               "mailer?\n",
               name.c_str());
}

void Console::log_processing_begins() { print("Begin Binkley log processing\n"); }

void Console::table_full(long long not_counted) {
  print("Call table full: %lld outbound calls not counted\n", not_counted);
}

void Console::log_processing_ends() { print("End Binkley log processing\n\n"); }

// Both months index month_names directly, so they must lie within that table. write_outputs calls
// this only when attempts were counted, so both stamps come from tagged lines; they are equal if
// the log has just one.
void Console::period_summary(std::int16_t count, const Period& period) {
  const Stamp& first = period.first;
  const Stamp& last = period.last;
  print("There were %d outbound calls beginning %02d:%02d %s %d and ending %02d:%02d %s %d\n",
        count, first.hour, first.minute, month_names[first.month], first.day, last.hour,
        last.minute, month_names[last.month], last.day);
}

void Console::sorting() { print("\nSorting calls \n"); }

// Printed once pav.dat is open: when opening fails, the error line follows "Sorting calls" and
// this one never appears.
void Console::merging() { print("Merging calls\n"); }

void Console::writing(std::int16_t merged) { print("Writing %d merged records\n", merged); }

// Called after finish() has failed, when the sink can no longer be relied on to carry a message.
void Console::standard_output_failed(const IoError& error) {
  std::fprintf(stderr, "pav: standard output: %s\n", error_text(error.error_number));
}
