#!/usr/bin/env bash
# The README's "From Python" example runs as written, from another folder, with Debian's python3 and the built
# module, and prints what its comments say.
set -euo pipefail
root=${1:?usage: from_python.sh REPOSITORY_ROOT PYTHON MODULE_FOLDER} python=${2:?} module_folder=${3:?}
code=$(sed -n '/^## From Python/,/^## [^#]/p' "$root/README.md" | sed -n '/^```python$/,/^```$/p' | sed '/^```/d')
[ -n "$code" ] || { echo "README, From Python: no Python example" >&2; exit 1; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
out=$(cd "$folder" && PYTHONPATH=$module_folder "$python" -c "$code")
echo "$out"
grep -q '^0\.3427 0\.342673' <<<"$out" || { echo "README, From Python: the force is not 0.3427" >&2; exit 1; }
[ "$(tail -1 <<<"$out")" = "Введите Lambda < 1" ] || { echo "README, From Python: no rule's message" >&2; exit 1; }
