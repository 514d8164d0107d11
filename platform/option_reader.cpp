// Reading options through getopt_long; see option_reader.h.
#include "platform/option_reader.h"

#include <getopt.h>

OptionReader::OptionReader(int argc, char** argv, const char* short_options,
                           std::span<const LongOption> long_options)
    : argc_(argc), argv_(argv), short_options_(short_options) {
  for (const LongOption& long_option : long_options) {
    long_options_.push_back(option{long_option.name,
                                   long_option.takes_value ? required_argument : no_argument,
                                   nullptr, long_option.code});
  }
  long_options_.push_back(option{nullptr, 0, nullptr, 0});
  // From the start of the command line, and no message of getopt's own.
  optind = 1;
  opterr = 0;
}

OptionReader::~OptionReader() = default;

int OptionReader::next() {
  const int code = getopt_long(argc_, argv_, short_options_, long_options_.data(), nullptr);
  value_ = optarg;
  index_ = optind;
  fault_letter_ = optopt;
  return code;
}
