// Helpers shared by the fuzz targets: checks that abort with a message, a
// private working folder, whole files, and the repeat form of an input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Aborts with the message when the condition fails, so the fuzzer keeps the input.
#define FUZZ_CHECK(condition, message) \
  ((condition) ? void(0) : fuzz_check_failed(message, __FILE__, __LINE__))

[[noreturn]] void fuzz_check_failed(const char* message, const char* file, int line);

// Creates a fresh folder of this process under $TMPDIR (or /dev/shm, or /tmp),
// makes it the working folder, and removes it when the process exits.
void enter_private_folder(const char* prefix);

// The whole file as bytes; empty when it cannot be read.
std::string read_whole_file(const char* name);

// Writes the bytes to the file, replacing it; aborts when that fails.
void write_whole_file(const char* name, const std::string& bytes);

bool file_exists(const char* name);

// The input as a log. An input that begins with "RPT:" and a byte k stands for
// the rest of it repeated 16 * k times (at most 64 KiB in all), so that short
// inputs can reach thousands of attempts.
std::string expand_input(const std::uint8_t* data, std::size_t size);
