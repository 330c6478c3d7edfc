#!/usr/bin/env bash
# The Debian packages, checked with Debian's own tools: kelvor, and with "python" at the end of a step's
# arguments python3-kelvor beside it. One step a call:
#   package_test.sh build <build folder> <cpack> <output folder> [python]
#                                                     makes kelvor_<version>_amd64.deb (and
#                                                     python3-kelvor_<version>_amd64.deb) there
#   package_test.sh lint <output folder> [python]     lintian finds no error in them, kelvor recommends
#                                                     bash-completion, and AppStream finds the metadata's
#                                                     desktop entry and icon
#   package_test.sh install <output folder> <built kelvor-calc> [python]
#                                                     installs them on this machine, checks what they
#                                                     installed (Debian's python3 imports kelvor from the
#                                                     installed place), removes them and checks that nothing
#                                                     is left; exit 77 (skipped) when not root or when a
#                                                     kelvor package is already installed here
set -euo pipefail
before=""  # the packages on this machine before the install
added=""   # the packages that the install brought in as dependencies

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# the_package FOLDER [NAME]: the one NAME_<version>_amd64.deb (kelvor's by default) in FOLDER.
the_package() {
  local name=${2:-kelvor}
  local packages=("$1/${name}"_*_amd64.deb)
  if [ "${#packages[@]}" -ne 1 ] || [ ! -f "${packages[0]}" ]; then fail "expected one ${name}_*_amd64.deb in $1"; fi
  echo "${packages[0]}"
}

# The packages' names: kelvor, and python3-kelvor when asked for.
names() {
  if [ "${1-}" = python ]; then echo kelvor python3-kelvor; else echo kelvor; fi
}

build() {
  local build_folder=$1 cpack=$2 output=$3 name package
  rm -rf "$output"
  (cd "$build_folder" && "$cpack" -G DEB -B "$output" >"$output.log" 2>&1) || { cat "$output.log"; fail "cpack failed"; }
  for name in $(names "${4-}"); do
    package=$(the_package "$output" "$name")
    dpkg-deb --info "$package"
    dpkg-deb --contents "$package"
  done
}

lint() {
  local package name
  for name in $(names "${2-}"); do
    package=$(the_package "$1" "$name")
    # Every tag down to the informational ones is shown; an error fails the test.
    lintian --allow-root --fail-on error --display-level '>=info' "$package"
    echo "lintian: no error in $(basename "$package")"
  done
  package=$(the_package "$1")
  # Tab completion does nothing without bash's completion scripts.
  [ "$(dpkg-deb --field "$package" Recommends)" = bash-completion ] ||
    fail "the package recommends '$(dpkg-deb --field "$package" Recommends)', not bash-completion"
  # The metadata against the files beside it: its launchable desktop entry and the icon that entry names.
  local tree
  tree=$(mktemp -d)
  dpkg-deb -x "$package" "$tree"
  appstreamcli validate-tree --no-net "$tree" || { rm -rf "$tree"; fail "appstreamcli validate-tree"; }
  rm -rf "$tree"
}

installed() {
  dpkg-query -W -f='${Status}' "${1:-kelvor}" 2>/dev/null | grep -q ' installed$'
}

install_and_remove() {
  local built_calc=$2 package name packages=() names_installed
  names_installed=$(names "${3-}")
  for name in $names_installed; do packages+=("$(the_package "$1" "$name")"); done
  [ "$(id -u)" -eq 0 ] || { echo "skipped: installing a package needs root"; exit 77; }
  # One run at a time on this machine, and never over a kelvor that someone installed.
  exec 9>/run/lock/kelvor-package-test.lock
  flock -w 900 9 || fail "another run of this test holds the lock"
  for name in kelvor python3-kelvor; do
    if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -qv '^unknown ok not-installed$'; then
      echo "skipped: a $name package is already on this machine, and this test leaves it alone"
      exit 77
    fi
  done

  before=$(dpkg-query -W -f='${Package}\n' | sort)
  cleanup() {
    local name
    for name in python3-kelvor kelvor; do
      if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -qv 'not-installed$'; then dpkg --purge "$name" >/dev/null; fi
    done
    # shellcheck disable=SC2086
    [ -z "$added" ] || apt-get -o DPkg::Lock::Timeout=300 purge -y -qq $added >/dev/null
  }
  trap cleanup EXIT

  if ! dpkg -i "${packages[@]}"; then
    # Dependencies that this machine lacks: apt-get brings them, and the cleanup takes them away again.
    apt-get -o DPkg::Lock::Timeout=300 -f install -y -qq
    added=$(comm -13 <(echo "$before") <(dpkg-query -W -f='${Package}\n' | sort) | grep -vx -e kelvor -e python3-kelvor || true)
  fi
  for name in $names_installed; do installed "$name" || fail "dpkg did not install $name"; done

  # kelvor-calc works from the path, and prints the eight results of the default design as the built one does.
  local calc results
  calc=$(command -v kelvor-calc)
  [ "$calc" = /usr/bin/kelvor-calc ] || fail "kelvor-calc is found at '$calc', not /usr/bin/kelvor-calc"
  results=$(cd / && kelvor-calc)
  [ "$(wc -l <<<"$results")" -eq 8 ] || fail "kelvor-calc printed not eight lines: $results"
  [ "$results" = "$("$built_calc")" ] || fail "the installed kelvor-calc printed: $results"
  echo "$results"
  [ "$(kelvor-calc --version)" = "kelvor-calc $(dpkg-query -W -f='${Version}' kelvor)" ] ||
    fail "kelvor-calc --version says '$(kelvor-calc --version)', the package $(dpkg-query -W -f='${Version}' kelvor)"

  # The manual pages, as man shows them.
  local page
  page=$(MANPAGER=cat MANWIDTH=100 man kelvor-calc 2>&1) || fail "man kelvor-calc: $page"
  grep -q 'kelvor-calc - calculate a moving-magnet actuator from the command line' <<<"$page" ||
    fail "man kelvor-calc shows: $page"
  grep -q -- '--sweep NAME=FROM:TO:COUNT' <<<"$page" || fail "man kelvor-calc has no --sweep"
  MANPAGER='cat' man kelvor 2>/dev/null | grep -q 'kelvor - engineering calculator for moving-magnet actuators' ||
    fail "man kelvor does not show the page"

  # The desktop entry, the AppStream data and the icons, where the desktop looks for them.
  desktop-file-validate /usr/share/applications/org.kelvor.Kelvor.desktop
  appstreamcli validate --no-net /usr/share/metainfo/org.kelvor.Kelvor.metainfo.xml
  local size
  for size in 32 64 128; do
    file -b "/usr/share/icons/hicolor/${size}x${size}/apps/kelvor.png" | grep -q "PNG image data, $size x $size," ||
      fail "no $size-pixel icon"
  done

  # Tab completion as bash loads it, on the installed program.
  local offered
  offered=$(bash -c 'source /usr/share/bash-completion/completions/kelvor-calc
    COMP_LINE="kelvor-calc --ver"; COMP_POINT=${#COMP_LINE}; COMP_WORDS=(kelvor-calc --ver); COMP_CWORD=1
    _kelvor_calc; echo "${COMPREPLY[*]}"')
  [ "$offered" = "--version" ] || fail "completion of --ver offers '$offered'"

  # Debian's python3 imports the module from where the package put it, from any folder, and it calculates as
  # kelvor-calc does.
  if [ "${3-}" = python ]; then
    local imported
    imported=$(cd / && env -u PYTHONPATH /usr/bin/python3 -c "import kelvor; print(kelvor.__file__); print(kelvor.calculate())") ||
      fail "/usr/bin/python3 cannot import kelvor: $imported"
    [ "$(head -1 <<<"$imported")" = /usr/lib/python3/dist-packages/kelvor/__init__.py ] ||
      fail "kelvor is imported from $(head -1 <<<"$imported")"
    [ "$(tail -n +2 <<<"$imported")" = "$results" ] || fail "the installed kelvor calculated: $imported"
    echo "$imported"
  fi

  # dpkg -r takes away every file it put in place (the module's byte-compiled files too), and every folder
  # that no other package holds.
  local files=""
  for name in $names_installed; do files+=$(dpkg-query -L "$name")$'\n'; done
  # shellcheck disable=SC2086
  dpkg -r $names_installed
  for name in $names_installed; do ! installed "$name" || fail "dpkg -r left $name installed"; done
  local path left=""
  while IFS= read -r path; do
    if [ -z "$path" ] || [ "$path" = /. ]; then continue; fi
    if [ -d "$path" ]; then
      dpkg-query -S "$path" >/dev/null 2>&1 || left+=" $path"
    elif [ -e "$path" ] || [ -L "$path" ]; then
      left+=" $path"
    fi
  done <<<"$files"
  [ -z "$left" ] || fail "dpkg -r left behind:$left"
  echo "installed, ran and removed $(for package in "${packages[@]}"; do basename "$package"; done): nothing left behind"
}

case ${1-} in
  build) build "$2" "$3" "$4" "${5-}" ;;
  lint) lint "$2" "${3-}" ;;
  install) install_and_remove "$2" "$3" "${4-}" ;;
  *) fail "usage: package_test.sh build|lint|install ..." ;;
esac
