#!/usr/bin/env bash
# Each folder of the programs includes only its own headers and those of the
# project libraries it links, as its CMakeLists.txt names them in
# target_link_libraries: the table of who may use whom is written once, in
# the CMake files. Prints every include that reaches past them.
# Usage: includes_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"

folders=(common calls log attempts report export app)

# The folder whose CMakeLists.txt makes each project library.
declare -A folder_of
for folder in "${folders[@]}"; do
  for library in $(grep -oE 'add_library\([[:space:]]*pav_[a-z_]+' "$folder/CMakeLists.txt" |
                   sed -E 's/add_library\([[:space:]]*//'); do
    folder_of[$library]=$folder
  done
done

# The folders each folder links: the project libraries its
# target_link_libraries calls name after their target, read across line
# breaks.
declare -A may_include
for folder in "${folders[@]}"; do
  may_include[$folder]=$folder
  links=$(tr '\n' ' ' <"$folder/CMakeLists.txt" |
          grep -oE 'target_link_libraries\([^)]*\)' |
          sed -E 's/target_link_libraries\([[:space:]]*[^[:space:]]+//' | grep -oE 'pav_[a-z_]+' || true)
  for library in $links; do
    linked=${folder_of[$library]:-}
    [[ -n $linked ]] && may_include[$folder]+=" $linked"
  done
done

status=0
for folder in "${folders[@]}"; do
  while IFS=: read -r file line text; do
    included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
    if [[ " ${may_include[$folder]} " != *" $included "* ]]; then
      echo "$file:$line: $folder/ may not include $included/ (it links: ${may_include[$folder]}): $text"
      status=1
    fi
  done < <(grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$folder"/*.h "$folder"/*.cpp)
done
exit $status
