// Console: every line pav prints, worded in one place, and the sink they go
// to: standard output for the program, a string in tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/stamp.h"
#include "log/compression.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform/standard_output.h"

// Where the console's text goes.
class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  virtual void write(std::string_view text) = 0;
  // After the last line: nothing, or the first failure to pass the text on.
  virtual IoResult finish() { return std::nullopt; }
};

// Standard output, buffered as printf buffers it, its first failure kept.
class StandardOutputSink final : public ConsoleSink {
 public:
  explicit StandardOutputSink(FileSystem& files) : out_(files) {}
  void write(std::string_view text) override { out_.write(text); }
  IoResult finish() override { return out_.finish(); }

 private:
  StandardOutput out_;
};

// Gathers the text, for tests.
class StringSink final : public ConsoleSink {
 public:
  void write(std::string_view text) override { text_ += text; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class Console {
 public:
  explicit Console(ConsoleSink& sink) : sink_(sink) {}

  void version();
  void banner();
  void usage();
  // What --help adds to the usage text: standard input, every exit status,
  // the environment and the manual.
  void help_notes();

  // The command line's faults; position counts from 1.
  void invalid_argument(int position, const char* argument);
  void invalid_parameter(const char* parameter);
  void duplicate_log();
  void log_not_named();

  // "Error 2 opening x.log: No such file or directory" and an empty line
  // for a file that could not be opened or written; "fgets error (5): ..."
  // for a failed read of the log.
  void file_error(const IoError& error);

  // "pav: NAME is xz-compressed, which this pav was built without; try:
  // xz -dc NAME | pav -l -" on standard error, for a log refused for its
  // format; for standard input ("-") the pipe reads pav's own input.
  void format_not_built(const std::string& name, Compression format);

  // "pav: NAME has no line of a Binkley log (tagged BINK); is it the log of
  // another mailer?" on standard error, for a log read to its end in which
  // no line carried the tag.
  void no_tagged_line(const std::string& name);

  void log_processing_begins();
  void table_full(long long not_counted);
  void log_processing_ends();
  void period_summary(std::int16_t count, const Period& period);
  void sorting();
  void merging();
  void writing(std::int16_t merged);

  // Ends the text: 0, or the errno of the first failure to pass it on.
  IoResult finish() { return sink_.finish(); }

  // "pav: standard output: REASON" on standard error, when standard output
  // could not take the console's lines.
  void standard_output_failed(const IoError& error);

 private:
  // Formats as printf does and writes the text.
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

  ConsoleSink& sink_;
};
