#!/usr/bin/env bash
# kelvor-calc's manual page against kelvor-calc --help, both ways: every option, input and exit status that the
# program lists is in the page's OPTIONS, INPUTS and EXIT STATUS, with the same default texts, and the page lists
# nothing the program lacks.
# Usage: manual_page_test.sh <kelvor-calc> <kelvor-calc.1.scd>
set -euo pipefail
program=$1
page=$2

help=$("$program" --help)

# From the help: "  --name ..." lines under "Options:", and "  NAME  DEFAULT  label" lines under "Inputs".
help_options=$(awk '/^Options/ {on = 1; next} /^$/ {on = 0} on && $1 ~ /^--/ {print $1}' <<<"$help" | sort -u)
help_inputs=$(awk '/^Inputs/ {on = 1; next} /^$/ {on = 0} on {print $1 " " $2}' <<<"$help" | sort -u)

# From the help's "Exit status: 0 ...; 1 ...; ..." paragraph, the number that opens each part.
help_statuses=$(awk '/^Exit status:/ {on = 1} /^$/ {on = 0} on' <<<"$help" | tr '\n' ' ' | sed 's/^Exit status://' |
  tr ';' '\n' | awk '$1 ~ /^[0-9]+$/ {print $1}' | sort -u)

# From the page: "*--name* ..." lines under "# OPTIONS", and "*NAME* (default TEXT)" lines under "# INPUTS".
page_options=$(awk '/^# / {on = ($0 == "# OPTIONS")} on && /^\*--/ {gsub(/\*/, "", $1); print $1}' "$page" |
  sort -u)
page_inputs=$(awk '/^# / {on = ($0 == "# INPUTS")} on && /^\*[^*]+\* \(default / {
    name = $1; gsub(/\*/, "", name); default = $3; sub(/\)$/, "", default); print name " " default}' "$page" |
  sort -u)

page_statuses=$(awk '/^# / {on = ($0 == "# EXIT STATUS")} on && /^\*[0-9]+\*$/ {gsub(/\*/, ""); print}' "$page" |
  sort -u)

failed=0
compare() {
  local what=$1 from_help=$2 from_page=$3 missing extra
  missing=$(comm -23 <(echo "$from_help") <(echo "$from_page") | paste -sd, | sed 's/,/, /g')
  extra=$(comm -13 <(echo "$from_help") <(echo "$from_page") | paste -sd, | sed 's/,/, /g')
  if [ -z "$from_help" ]; then
    echo "FAIL: kelvor-calc --help lists no $what"
    failed=1
  fi
  if [ -n "$missing" ]; then
    echo "FAIL: $what in kelvor-calc --help but not in the manual page: $missing"
    failed=1
  fi
  if [ -n "$extra" ]; then
    echo "FAIL: $what in the manual page but not in kelvor-calc --help: $extra"
    failed=1
  fi
}
compare options "$help_options" "$page_options"
compare "inputs (with their default texts)" "$help_inputs" "$page_inputs"
compare "exit statuses" "$help_statuses" "$page_statuses"
[ "$failed" -eq 0 ] && echo "the manual page lists the $(wc -l <<<"$help_options") options, $(wc -l <<<"$help_inputs") inputs and $(wc -l <<<"$help_statuses") exit statuses of kelvor-calc --help"
exit "$failed"
