#!/usr/bin/env bash
# Fails, naming each line, where code outside calc/rounded_math calls the C library's extended-precision
# logarithm, exponential or power, or a function built on them. On long double glibc computes these with the
# x87 instructions FYL2X, FYL2XP1, F2XM1 and FPATAN, whose last bit is the processor maker's microcode, so a
# number computed with one would differ between machines: calc/rounded_math.h has the correctly rounded
# logarithm and exponential. Every number in Kelvor is extended, so every such call counts. sqrt, cos, sin and
# the four operations are the same everywhere. tests/ and bench/ may call them, to compare; every other folder
# is scanned. C and C++ sources only (with pybind11's in python/): Python's own math works in double precision.
#
# usage: no_x87_functions.sh REPOSITORY_ROOT
set -euo pipefail
cd "${1:?usage: no_x87_functions.sh REPOSITORY_ROOT}"

names='log|log10|log2|log1p|exp|exp2|exp10|expm1|pow|atan|atan2|asin|acos|sinh|cosh|tanh|asinh|acosh|atanh'
names+='|lgamma|tgamma|erf|erfc'
# libstdc++'s special functions, which take tolerances and terms from pow, log and exp.
names+='|comp_ellint_[123]|ellint_[123]|expint|riemann_zeta|beta|cyl_bessel_[ijk]|cyl_neumann|sph_bessel'
names+='|sph_neumann|sph_legendre|assoc_laguerre|assoc_legendre|hermite|laguerre|legendre'
# std::log(, std::logl(, logl( and a bare log(, but not a member (.log(, ->log() or another namespace's.
pattern="std::(${names})l?\(|(^|[^.>:_[:alnum:]])((${names})l?)\("

# Every folder of the tree but those that may call them on purpose or hold no code of the program: a new
# folder is scanned unless it is named here.
excluded=(tests bench scripts docs package .git .ci)
folders=()
for folder in */ .[!.]*/; do
  folder=${folder%/}
  [ -d "$folder" ] || continue
  [[ " ${excluded[*]} " == *" $folder "* ]] && continue
  case $folder in build*) continue ;; esac  # build folders: generated, not the tree's
  folders+=("$folder")
done
hits=$(grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.cc' "$pattern" "${folders[@]}" |
  grep -vE '^calc/rounded_math(_tables)?\.(cpp|h):' | grep -vE '^[^:]+:[0-9]+:\s*//' || true)
if [ -n "$hits" ]; then
  echo "These call an extended-precision function whose last bit depends on the processor; take it from" >&2
  echo "calc/rounded_math.h (rounded::Ln, Exp, Log10, Exp10) instead:" >&2
  sed 's/^/  /' <<<"$hits" >&2
  exit 1
fi
echo "no x87 logarithm, exponential or power outside calc/rounded_math in: ${folders[*]}"
