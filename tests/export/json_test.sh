#!/usr/bin/env bash
# The JSON export read back by jq: valid, one object per CSV row, and the same
# sums of counts and seconds as the CSV of the same pav.dat; JSON Lines the
# same objects, one per line; the file field the input as named; the
# nodelist's members last, null without a nodelist.
# Usage: json_test.sh BIN_DIR FIXTURES_DIR
set -euo pipefail
bin=$1 fixtures=$2
if ! command -v jq >/dev/null; then
  [[ ${CI:-} == true ]] && { echo "FAIL: jq is missing on CI"; exit 1; }
  echo "SKIPPED: jq is not installed (Debian package jq)"; exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

for log in "$fixtures/export_round_trip.log" "$fixtures/../../examples/sample.log"; do
  (cd "$work" && "$bin/pav" -l "$log" >/dev/null)
  "$bin/pav-export" --format=json "$work/pav.dat" >"$work/calls.json"
  "$bin/pav-export" "$work/pav.dat" >"$work/calls.csv"
  jq -e 'type == "array"' "$work/calls.json" >/dev/null || fail "not a JSON array"
  csv_rows=$(($(wc -l <"$work/calls.csv") - 1))
  [[ $(jq length "$work/calls.json") == "$csv_rows" ]] || fail "rows differ from the CSV"
  csv_counts=$(awk -F, 'NR > 1 { sum += $9 } END { print sum }' "$work/calls.csv")
  csv_seconds=$(awk -F, 'NR > 1 { sum += $10 } END { print sum }' "$work/calls.csv")
  [[ $(jq '[.[].count] | add' "$work/calls.json") == "$csv_counts" ]] || fail "count sums differ"
  [[ $(jq '[.[].seconds // 0] | add' "$work/calls.json") == "$csv_seconds" ]] ||
    fail "seconds sums differ"
  jq -e 'all(.[]; (.stored | keys) == ["duration","end","start"]
                  and (.stored.start | keys) == ["day","hour","minute","month","second"]
                  and (.stored.end | keys) == ["day","hour","minute","month","second"]
                  and (.stored.duration | type) == "number"
                  and .stored.start.day == .day
                  and ["Jan","Feb","Mar","Apr","May","Jun","Jul","Aug","Sep","Oct","Nov","Dec",
                       "???"][.stored.start.month] == .month
                  and has("start") == false and has("end") == false and has("duration") == false
                  and ((.result == 0) == (.seconds == null and .time == null)))' \
    "$work/calls.json" >/dev/null || fail "a record lacks its stored fields or its nulls"
  "$bin/pav-export" --format=jsonl - <"$work/pav.dat" >"$work/calls.jsonl"
  [[ $(wc -l <"$work/calls.jsonl") == "$csv_rows" ]] || fail "JSON Lines are not one object a line"
  diff <(jq -c '.[] | .file = "-"' "$work/calls.json") <(jq -c . "$work/calls.jsonl") >/dev/null ||
    fail "JSON Lines hold other objects than the JSON array"
  jq -e --arg name "$work/pav.dat" 'all(.[]; .file == $name)' "$work/calls.json" >/dev/null ||
    fail "a record does not name its file"
  # The nodelist's members come last, null without a nodelist; with one,
  # listed is always one of its words.
  jq -e 'all(.[]; (keys_unsorted[-4:] == ["file","system","location","listed"])
                  and .system == null and .location == null and .listed == null)' \
    "$work/calls.json" >/dev/null || fail "the nodelist's members are not last, or not null"
  "$bin/pav-export" --format=json --nodelist="$fixtures/nodelist.359" "$work/pav.dat" \
    >"$work/named.json" 2>/dev/null
  jq -e 'all(.[]; (keys_unsorted[-3:] == ["system","location","listed"])
                  and (.listed | IN("node","hub","host","region","zone","pvt","hold","down","no"))
                  and ((.listed == "no") == (.system == null and .location == null)))' \
    "$work/named.json" >/dev/null || fail "a record with a nodelist lacks its entry"
  diff <(jq -c '.[] | del(.system, .location, .listed)' "$work/calls.json") \
       <(jq -c '.[] | del(.system, .location, .listed)' "$work/named.json") >/dev/null ||
    fail "the nodelist changed more than its members"
  echo "$(basename "$log"): $csv_rows records, $csv_counts attempts, $csv_seconds seconds"
done
printf '' >"$work/empty.dat"
[[ $("$bin/pav-export" --format=json "$work/empty.dat" | jq -c .) == "[]" ]] || fail "empty file"
