# Sourced by ./play and ./check: installs the missing Debian packages of
# .ci/packages and configures one CMake preset.
set -euo pipefail
KELVO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

kelvo_install_packages() {
  local wanted missing=() pkg
  wanted=$(grep -v '^[[:space:]]*#' "$KELVO_ROOT/.ci/packages" | tr -s '[:space:]' ' ')
  for pkg in $wanted; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# Jobs: CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL when set, else every core.
kelvo_build() {  # preset name
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
}

kelvo_test_jobs() { echo "${CTEST_PARALLEL_LEVEL:-$(nproc)}"; }
