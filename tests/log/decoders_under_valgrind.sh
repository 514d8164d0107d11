#!/usr/bin/env bash
# The decoders' tests of member boundaries, cut headers, damaged data and
# zstd's kinds of frame and block, built without the sanitizers (the valgrind
# preset) and run under valgrind's memcheck: a decision that depends on
# memory no input byte wrote, such as a gzip header's flags read from memory
# that was never set, fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
if ! command -v valgrind >/dev/null; then
  echo "SKIPPED: needs valgrind (Debian's valgrind)"
  exit 77
fi
cmake --preset valgrind >/dev/null
cmake --build --preset valgrind >/dev/null
tests=DecompressedStream.AMember*:DecompressedStream.AGzipHeader*:DecompressedStream.Reserved*
tests+=:DecompressedStream.Damaged*:DecompressedStream.Zstd*:Decoder.*
valgrind --quiet --error-exitcode=99 --track-origins=yes \
  build/valgrind/tests/pav_decoder_tests --gtest_filter="$tests" --gtest_brief=1
