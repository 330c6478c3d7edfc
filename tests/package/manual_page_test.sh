#!/usr/bin/env bash
# kelvor-calc's manual page against kelvor-calc --help, both ways: every option, input, motion input, figure and
# exit status that the program lists is in the page's OPTIONS, INPUTS, MOTION INPUTS, FIGURES and EXIT STATUS,
# the inputs with the same default texts, and the page lists nothing the program lacks.
# Usage: manual_page_test.sh <kelvor-calc> <kelvor-calc.1.scd>
set -euo pipefail
program=$1
page=$2

help=$("$program" --help)

# From the help: "  --name ..." lines under "Options:", and "  NAME  DEFAULT  label" lines under "Inputs".
help_options=$(awk '/^Options/ {on = 1; next} /^$/ {on = 0} on && $1 ~ /^--/ {print $1}' <<<"$help" | sort -u)
help_inputs=$(awk '/^Inputs/ {on = 1; next} /^$/ {on = 0} on {print $1 " " $2}' <<<"$help" | sort -u)
help_motion_inputs=$(awk '/^Motion inputs/ {on = 1; next} /^$/ {on = 0} on {print $1 " " $2}' <<<"$help" | sort -u)
help_figures=$(awk '/^Figures/ {on = 1; next} /^$/ {on = 0} on {print $1}' <<<"$help" | sort -u)

# From the help's "Exit status:" table (kelvor-calc's one table of statuses): "  CODE  meaning" rows whose
# meaning may go on in indented lines; each status as "CODE meaning" on one line.
help_statuses=$(awk '/^Exit status:/ {on = 1; next} /^$/ {on = 0} on' <<<"$help" |
  awk '$1 ~ /^[0-9]+$/ {if (row) print row; row = $0; next} {row = row " " $0} END {if (row) print row}' |
  sed -E 's/^ +//; s/  +/ /g' | sort -u)

# From the page: "*--name* ..." lines under "# OPTIONS", and "*NAME* (default TEXT)" lines under "# INPUTS".
page_options=$(awk '/^# / {on = ($0 == "# OPTIONS")} on && /^\*--/ {gsub(/\*/, "", $1); print $1}' "$page" |
  sort -u)
page_inputs_in() {
  awk -v section="$1" '/^# / {on = ($0 == section)} on && /^\*[^*]+\* \(default / {
      name = $1; gsub(/\*/, "", name); default = $3; sub(/\)$/, "", default); print name " " default}' "$page" |
    sort -u
}
page_inputs=$(page_inputs_in "# INPUTS")
page_motion_inputs=$(page_inputs_in "# MOTION INPUTS")
# "*t10* (s), *t50* (s), ..." lines under "# FIGURES": every name in stars.
page_figures=$(awk '/^# / {on = ($0 == "# FIGURES")} on && /^\*/' "$page" | grep -o '\*[^*]*\*' | tr -d '*' |
  sort -u)

# "*CODE*" then the meaning's indented lines, as "CODE meaning" with the meaning's first letter small and its
# full stop left out, as --help writes it.
page_statuses=$(awk '/^# / {on = ($0 == "# EXIT STATUS")} !on {next}
    /^\*[0-9]+\*$/ {if (row) print row; gsub(/\*/, ""); row = $0; first = 1; next}
    /^\t/ && row {sub(/^\t/, ""); if (first) {$0 = tolower(substr($0, 1, 1)) substr($0, 2); first = 0}
                  row = row " " $0}
    END {if (row) print row}' "$page" | sed -E 's/\.$//' | sort -u)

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
compare "motion inputs (with their default texts)" "$help_motion_inputs" "$page_motion_inputs"
compare figures "$help_figures" "$page_figures"
compare "exit statuses (with their meanings)" "$help_statuses" "$page_statuses"
[ "$failed" -eq 0 ] && echo "the manual page lists the $(wc -l <<<"$help_options") options, $(wc -l <<<"$help_inputs") inputs, $(wc -l <<<"$help_motion_inputs") motion inputs, $(wc -l <<<"$help_figures") figures and $(wc -l <<<"$help_statuses") exit statuses of kelvor-calc --help"
exit "$failed"
