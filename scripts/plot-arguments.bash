# The arguments every gnuplot plot script takes, read into variables; sourced, never run.
#
#   NAME=TEXT ... and --design FILE   the design, handed to kelvor-calc as they stand (the default design unless given)
#   -o FILE                           the picture (NAME.png in the current folder unless told)
#   --docs                            redraws the README's picture in docs/ instead
#
# Sets: root (the repository), kelvor_calc, output, design (an array) and design_label (for a title).

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kelvor_calc=$root/build/cli/kelvor-calc

read_plot_arguments() {
  local picture=$1 usage=$2
  shift 2
  output=$PWD/$picture
  design=()
  while [ $# -gt 0 ]; do
    case "$1" in
      -o) output=${2:?-o needs a file}; shift 2 ;;
      --docs) output=$root/docs/$picture; shift ;;
      --design) design+=("$1" "${2:?--design needs a file}"); shift 2 ;;
      -h|--help) echo "$usage"; exit 0 ;;
      *=*) design+=("$1"); shift ;;
      *) echo "$usage" >&2; exit 2 ;;
    esac
  done
  if [ ${#design[@]} -eq 0 ]; then
    design_label="Kelvor's default design"
  else
    design_label="the design ${design[*]}"
  fi
  [ -x "$kelvor_calc" ] || { echo "build kelvor-calc first (scripts/build kelvor-calc)" >&2; exit 1; }
  command -v gnuplot >/dev/null 2>&1 || "$root/scripts/setup" gnuplot-nox
}
