#!/usr/bin/env bash
# The libraries named on the command line call none of the C library's functions whose last bit depends on the
# processor: the extended-precision exponentials, logarithms, powers and arctangents (x87 f2xm1, fyl2x,
# fpatan), nor the double ones glibc picks per processor at load time (with FMA or without). Their square
# roots, sines and cosines are correctly rounded (fsqrt) or plain software, the same everywhere.
set -euo pipefail
forbidden='^(exp|exp2|exp10|expm1|log|log2|log10|log1p|pow|atan|atan2|asin|acos|sinh|cosh|tanh|asinh|acosh|atanh|cbrt|sin|cos|tan|sincos|erf|erfc|lgamma|tgamma)(l|f)?$'
found=0
for library in "$@"; do
  while read -r name; do
    if [[ $name =~ $forbidden ]] && [[ ! $name =~ ^(sin|cos|tan|sincos)l$ ]]; then
      echo "$(basename "$library") calls $name" >&2
      found=1
    fi
  done < <(nm -u "$library" | awk '{print $2}' | sed 's/@.*//' | sort -u)
done
exit "$found"
