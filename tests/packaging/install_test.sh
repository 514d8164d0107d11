#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks and runs what was
# installed, then makes the TGZ and DEB packages and lists what they hold.
# Usage: install_test.sh BUILD_DIR VERSION SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
version=$2
source_dir=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
installed_files=(bin/pav bin/pav-export share/man/man1/pav.1.gz share/man/man1/pav-export.1.gz
  share/doc/pav/README.md share/doc/pav/sample.log share/doc/pav/NODELIST.359 share/doc/pav/copyright
  share/doc/pav/changelog.gz
  share/bash-completion/completions/pav share/bash-completion/completions/pav-export
  share/zsh/vendor-completions/_pav share/zsh/vendor-completions/_pav-export
  share/fish/vendor_completions.d/pav.fish share/fish/vendor_completions.d/pav-export.fish)
for file in "${installed_files[@]}"; do
  [[ -f $prefix/$file ]] || fail "cmake --install put no $file"
done
said=$("$prefix/bin/pav" --version)
[[ $said == "pav (Tallimor) $version" ]] || fail "installed pav --version says: $said"
said=$("$prefix/bin/pav-export" --version)
[[ $said == "pav-export (Tallimor) $version" ]] || fail "installed pav-export --version says: $said"

# The pages are compressed without a name or time inside, and carry the version.
for name in pav pav-export; do
  page=$prefix/share/man/man1/$name.1.gz
  [[ $(od -An -tx1 -j4 -N4 "$page" | tr -d ' ') == 00000000 ]] || fail "$name.1.gz has a time stamp"
  (( ($(od -An -tu1 -j3 -N1 "$page") & 8) == 0 )) || fail "$name.1.gz has a file name inside"
  header=$(zcat "$page" | grep -m1 '^\.TH ')
  [[ $header == *"\"pav $version\""* ]] || fail "$name.1.gz header: $header"
  text=$(MANPAGER=cat MANWIDTH=80 man -l "$page" 2>&1)
  grep -q "EXIT STATUS" <<<"$text" || fail "man -l on the installed $name.1.gz: $text"
done

# Debian's machine-readable copyright, and a change log whose top entry is
# this version.
copyright=$prefix/share/doc/pav/copyright
[[ $(head -1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
  fail "copyright: $(head -1 "$copyright")"
grep -qx 'License: MIT' "$copyright" || fail "copyright names no MIT licence"
# The licence text in it is LICENSE's, word for word.
licence_in_copyright=$(sed -n '/^License: MIT$/,$p' "$copyright" | tail -n +2 | sed -e 's/^ //' -e 's/^\.$//')
[[ $licence_in_copyright == "$(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE")" ]] ||
  fail "the licence text in copyright is not LICENSE's"
if command -v dpkg-parsechangelog >/dev/null; then
  zcat "$prefix/share/doc/pav/changelog.gz" >"$work/changelog"
  top=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
  [[ $top == "$version" ]] || fail "the change log's top entry is $top, not $version"
fi

# Every image the installed README shows is installed beside it.
while read -r image; do
  [[ -f $prefix/share/doc/pav/$image ]] || fail "the installed README shows $image, not installed"
done < <(grep -oE '!\[[^]]*\]\([^)]+\)' "$prefix/share/doc/pav/README.md" | sed -E 's/.*\(([^)]+)\)/\1/')

# bash-completion's own loader finds the completion under the prefix.
loader=/usr/share/bash-completion/bash_completion
if [[ -f $loader ]]; then
  registered=$(XDG_DATA_DIRS=$prefix/share bash --norc -c \
    ". $loader; __load_completion pav; __load_completion pav-export; complete -p pav pav-export" 2>&1) || true
  [[ $registered == *"-F _pav pav"*"-F _pav_export pav-export"* ]] ||
    fail "bash-completion did not load the completion: $registered"
fi

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/packages" \
  >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/packages/pav_"$version"_*.deb) || fail "cpack made no .deb"
tgz=$(ls "$work"/packages/pav-"$version"-*.tar.gz) || fail "cpack made no .tar.gz"
contents=$(dpkg-deb -c "$deb")
echo "$contents"
for file in "${installed_files[@]}" share/doc/pav/docs/pav-export-sample.png \
    share/doc/pav/docs/pav-export-month.png share/doc/pav/docs/pav-export-nodelist.png; do
  file=./usr/${file}
  grep -q " $file\$" <<<"$contents" || fail "$deb lacks $file"
done
[[ $(dpkg-deb -f "$deb" Package Version) == $'Package: pav\nVersion: '"$version" ]] ||
  fail "control fields: $(dpkg-deb -f "$deb" Package Version)"
# CPack's package says what the Debian source package says.
for field in Maintainer Section Description; do
  stated=$(awk -v field="$field" 'index($0, field ": ") == 1 { print substr($0, length(field) + 3); take = 1; next }
    take && /^ / { print; next } { take = 0 }' "$source_dir/debian/control")
  packaged=$(dpkg-deb -f "$deb" "$field")
  [[ $packaged == "$stated" ]] || fail "the .deb's $field is not debian/control's: $packaged"
done
summary=$(dpkg-deb -f "$deb" Description | sed -n 1p)
((${#summary} < 80)) || fail "the short description has ${#summary} characters"
long=$(dpkg-deb -f "$deb" Description | tail -n +2 | awk 'length > 80')
[[ -z $long ]] || fail "extended description lines over 80 characters: $long"
tar -tzf "$tgz" | grep -c '/bin/pav$' >/dev/null || fail "$tgz lacks bin/pav"
echo "installed and packaged: $(basename "$deb") $(basename "$tgz")"
