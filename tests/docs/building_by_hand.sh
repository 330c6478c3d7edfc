#!/usr/bin/env bash
# The README's "Building by hand" against the build itself: it runs scripts/setup before the first cmake, names
# every KELVOR_ option the top-level CMakeLists.txt declares, and gives every parallel build or test a job limit.
set -euo pipefail
root=${1:?usage: building_by_hand.sh REPOSITORY_ROOT}
section=$(sed -n '/^## Building by hand/,/^## [^#]/p' "$root/README.md")
failed=0
fail() { echo "README, Building by hand: $*" >&2; failed=1; }

[ -n "$section" ] || fail "no such section"
first_setup=$(grep -n 'scripts/setup' <<<"$section" | head -1 | cut -d: -f1 || true)
first_cmake=$(grep -n '^cmake ' <<<"$section" | head -1 | cut -d: -f1 || true)
[ -n "$first_setup" ] && [ -n "$first_cmake" ] && [ "$first_setup" -lt "$first_cmake" ] ||
  fail "scripts/setup does not come before the first cmake command"
while read -r option; do
  grep -q "\`$option\`" <<<"$section" || fail "the option $option is not named"
done < <(grep -o '^option(KELVOR_[A-Z_]*' "$root/CMakeLists.txt" | cut -d'(' -f2)
while read -r line; do
  fail "a job count without a limit: $line"
done < <(grep -E '^(cmake --build|ctest|make)' <<<"$section" | grep -E '(^| )(-j|--parallel)( |$)' || true)
exit "$failed"
