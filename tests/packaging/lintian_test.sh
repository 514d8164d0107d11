#!/usr/bin/env bash
# Builds the tree as a user would, with nothing but the compiler and CMake
# (`cmake -S . -B b && cmake --build b`, GoogleTest hidden from it), makes the
# .deb of that release build, and checks it as Debian checks its own packages:
# `lintian --pedantic` gives no error and no warning, and the binaries are
# hardened (bound at start, read-only relocations, position-independent,
# fortified, stack-protected) and stripped. Exits 77, skipped, without lintian.
# Usage: lintian_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$(realpath "$1")
build=$2
fail() { echo "FAIL: $*"; exit 1; }
command -v lintian >/dev/null || { echo "lintian is not installed"; exit 77; }

cmake -S "$source_dir" -B "$build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$build.log" 2>&1 ||
  { cat "$build.log"; fail "the plain configure failed"; }
cmake --build "$build" >>"$build.log" 2>&1 || { tail -40 "$build.log"; fail "the plain build failed"; }
rm -f "$build"/pav_*.deb
(cd "$build" && cpack -G DEB >>"$build.log" 2>&1) || { tail -20 "$build.log"; fail "cpack"; }
deb=$(ls "$build"/pav_*.deb)

# Tags this package once had, fixed since; a new one of them fails as well.
fixed='hardening-no-bindnow|hardening-no-fortify-functions|hardening-no-pie|hardening-no-relro'
fixed+='|binary-has-unneeded-section|unstripped-binary-or-object'
tags=$(lintian --pedantic -I "$deb" 2>&1 | grep -v 'running with root privileges' || true)
[[ -z $tags ]] || echo "$tags"
if grep -E '^[EW]: ' <<<"$tags"; then fail "lintian gives errors or warnings"; fi
if grep -E "($fixed)" <<<"$tags"; then fail "lintian finds a fault fixed before"; fi

unpacked=$build/unpacked
rm -rf "$unpacked"
dpkg-deb -x "$deb" "$unpacked"
for program in "$unpacked"/usr/bin/pav "$unpacked"/usr/bin/pav-export; do
  name=$(basename "$program")
  grep -q 'BIND_NOW' <<<"$(readelf -dW "$program")" || fail "$name is not bound at start"
  grep -q 'GNU_RELRO' <<<"$(readelf -lW "$program")" || fail "$name has no read-only relocations"
  grep -q 'Type: *DYN' <<<"$(readelf -hW "$program")" || fail "$name is not position-independent"
  grep -qE ' \.symtab | \.comment ' <<<"$(readelf -SW "$program")" && fail "$name is not stripped"
  symbols=$(readelf --dyn-syms -W "$program")
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name has no stack protector"
  grep -qE '__[a-z]+printf_chk' <<<"$symbols" || fail "$name calls no fortified function"
done
echo "lintian --pedantic and the hardening checks pass on $(basename "$deb")"
