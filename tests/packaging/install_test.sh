#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs what was installed, then
# makes the TGZ and DEB packages and lists what they hold.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/pav bin/pav-export share/man/man1/pav.1 share/man/man1/pav-export.1 \
    share/doc/pav/README.md share/doc/pav/sample.log; do
  [[ -f $work/prefix/$file ]] || fail "cmake --install put no $file"
done
# Every picture the installed README shows is installed beside it.
doc=$work/prefix/share/doc/pav
for image in $(grep -o '!\[[^]]*\]([^)]*)' "$doc/README.md" | sed 's/.*(\(.*\))/\1/'); do
  [[ -f $doc/$image ]] || fail "the installed README shows $image, which is not installed"
done
version=$("$work/prefix/bin/pav" --version)
[[ $version == "pav (Tallimor) 1.01" ]] || fail "installed pav --version says: $version"
version=$("$work/prefix/bin/pav-export" --version)
[[ $version == "pav-export (Tallimor) 1.01" ]] || fail "installed pav-export --version says: $version"
for name in pav pav-export; do
  page=$(MANPAGER=cat MANWIDTH=80 man -l "$work/prefix/share/man/man1/$name.1" 2>&1)
  grep -q "EXIT STATUS" <<<"$page" || fail "man -l on the installed $name.1: $page"
done

(cd "$work" && cpack --config "$(realpath "$build")/CPackConfig.cmake" -B "$work/packages" \
  >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/packages/pav_1.01_*.deb) || fail "cpack made no .deb"
tgz=$(ls "$work"/packages/pav-1.01-*.tar.gz) || fail "cpack made no .tar.gz"
contents=$(dpkg-deb -c "$deb")
echo "$contents"
for file in ./usr/bin/pav ./usr/bin/pav-export ./usr/share/man/man1/pav.1 \
    ./usr/share/man/man1/pav-export.1 ./usr/share/doc/pav/README.md; do
  grep -q " $file\$" <<<"$contents" || fail "$deb lacks $file"
done
[[ $(dpkg-deb -f "$deb" Package Version) == $'Package: pav\nVersion: 1.01' ]] ||
  fail "control fields: $(dpkg-deb -f "$deb" Package Version)"
tar -tzf "$tgz" | grep -q '/bin/pav$' || fail "$tgz lacks bin/pav"
echo "installed and packaged: $(basename "$deb") $(basename "$tgz")"
