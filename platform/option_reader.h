// OptionReader: a command line's options read one at a time, short ones
// ("-o FILE") and long ones ("--output=FILE", "--output FILE"), by the
// system's getopt_long, so that the programs' option parsing includes no
// system header.
#pragma once

#include <span>
#include <vector>

// getopt's own description of a long option, kept in the reader.
struct option;

// A long option: its name without the dashes, whether it takes a value, and
// the code next() gives for it (its letter, or a number past the letters).
struct LongOption {
  const char* name;
  bool takes_value;
  int code;
};

// Reads the options of argv[1...] wherever they stand before "--", as GNU
// tools do: getopt_long moves the other arguments (the operands) behind the
// options, in their order, so that after kEnd index() is the first operand
// (a '+' leading short_options stops at the first operand instead). getopt
// keeps its place in the C library, so one reader at a time reads a command
// line.
class OptionReader {
 public:
  // What next() gives when the options end, when an option's value is
  // missing (short_options must lead with ':' after any '+'), and for an
  // unknown option.
  static constexpr int kEnd = -1;
  static constexpr int kMissingValue = ':';
  static constexpr int kUnknown = '?';

  // short_options in getopt's form ("+:f:o:hV"); argv and both lists must
  // outlive the reader.
  OptionReader(int argc, char** argv, const char* short_options,
               std::span<const LongOption> long_options);
  ~OptionReader();
  OptionReader(const OptionReader&) = delete;
  OptionReader& operator=(const OptionReader&) = delete;

  // The code of the next option, or kEnd, kMissingValue or kUnknown.
  int next();
  // The value of the option next() gave, if it takes one.
  const char* value() const { return value_; }
  // The index in argv of the first argument not read yet: after kEnd, the
  // first operand; after a fault, one past the argument at fault.
  int index() const { return index_; }
  // The letter of the short option at fault, or 0 for a long one.
  int fault_letter() const { return fault_letter_; }

 private:
  int argc_;
  char** argv_;
  const char* short_options_;
  std::vector<option> long_options_;
  const char* value_ = nullptr;
  int index_ = 1;
  int fault_letter_ = 0;
};
