#!/usr/bin/env bash
# Each folder of the programs includes only its own headers and those of the
# project libraries it links, as its CMakeLists.txt names them in
# target_link_libraries: the table of who may use whom is written once, in
# the CMake files. Prints every include that reaches past them, every link
# that runs up the list of floors below (so no two folders link in a
# circle), and every system header included outside platform/, the one
# folder that calls on the system.
# Usage: includes_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"

# The folders from the bottom floor up; each links only folders on the floors
# below it. The system and the vocabulary share the bottom floor: neither
# links the other.
floors=("platform common" calls log attempts report export app)
folders=($(echo "${floors[@]}"))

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
declare -A below
lower=""
for floor in "${floors[@]}"; do
  for folder in $floor; do below[$folder]=$lower; done
  lower+=" $floor"
done

declare -A may_include
status=0
for folder in "${folders[@]}"; do
  may_include[$folder]=$folder
  links=$(tr '\n' ' ' <"$folder/CMakeLists.txt" |
          grep -oE 'target_link_libraries\([^)]*\)' |
          sed -E 's/target_link_libraries\([[:space:]]*[^[:space:]]+//' | grep -oE 'pav_[a-z_]+' || true)
  for library in $links; do
    linked=${folder_of[$library]:-}
    [[ -z $linked || $linked == "$folder" ]] && continue
    if [[ " ${below[$folder]} " != *" $linked "* ]]; then
      echo "$folder/CMakeLists.txt: $folder/ links $library of $linked/, which is not below it"
      status=1
    fi
    may_include[$folder]+=" $linked"
  done
done

for folder in "${folders[@]}"; do
  while IFS=: read -r file line text; do
    included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
    if [[ " ${may_include[$folder]} " != *" $included "* ]]; then
      echo "$file:$line: $folder/ may not include $included/ (it links: ${may_include[$folder]}): $text"
      status=1
    fi
  done < <(grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$folder"/*.h "$folder"/*.cpp)
done
# The system's own headers: POSIX's, Linux's and Windows'. The standard C and
# C++ headers, and those of the libraries the build finds (zlib, SQLite...),
# may be included anywhere.
system_header='<(unistd|fcntl|pthread|sched|signal|csignal|dirent|getopt|dlfcn|poll|termios|spawn|'
system_header+='windows|winbase|winnt|shellapi|io|direct|process|share|malloc)(\.h)?>|'
system_header+='<(sys|linux|asm|arpa|netinet|net|bits)/'
for folder in "${folders[@]}"; do
  [[ $folder == platform ]] && continue
  while IFS=: read -r file line text; do
    echo "$file:$line: only platform/ includes the system's headers: $text"
    status=1
  done < <(grep -nHE "^[[:space:]]*#[[:space:]]*include[[:space:]]*($system_header)" \
                "$folder"/*.h "$folder"/*.cpp)
done
exit $status
