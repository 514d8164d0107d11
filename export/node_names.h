// The nodes the records name, looked up in the nodelists before the first
// row is written: every input is read once for its addresses, then each
// nodelist in the order given, which keeps the entries of those addresses
// alone. An input that cannot be read twice (standard input, a pipe) is
// held in memory on the way, and its records are read again from there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "export/export_error.h"
#include "export/nodelist.h"
#include "platform/file_system.h"

struct NamedNodes {
  NodeDirectory directory;
  // The records' bytes of the inputs held in memory, by input number.
  std::vector<std::optional<std::string>> held;
};

// Reads the inputs' addresses and the nodelists into named. The error of
// the first input or nodelist that cannot be opened or read, or of the
// first bad record; the lines of each nodelist's lines not understood are
// added to warnings.
std::optional<ExportError> name_the_nodes(FileSystem& files, const std::vector<std::string>& inputs,
                                          const std::vector<std::string>& nodelists,
                                          NamedNodes& named, std::vector<std::string>& warnings);

// Input number input, of the name given, opened for its second reading:
// from files, or, when it was held, as a stream of the bytes held (which it
// takes from named).
Opened<InputFile> second_reading(FileSystem& files, NamedNodes* named, std::size_t input,
                                 const std::string& name);
