# Sourced by ./play and ./check: installs the missing Debian packages of
# .ci/packages and configures one CMake preset.
set -euo pipefail
KELVO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Skipped while build/packages.stamp holds the list as it was when every
# package was last found installed: dpkg-query costs seconds at each start.
kelvo_install_packages() {
  local list="$KELVO_ROOT/.ci/packages" stamp="$KELVO_ROOT/build/packages.stamp"
  cmp -s "$list" "$stamp" && return 0
  local wanted missing=() pkg
  wanted=$(grep -v '^[[:space:]]*#' "$list" | tr -s '[:space:]' ' ')
  for pkg in $wanted; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
  mkdir -p "$KELVO_ROOT/build"
  cp "$list" "$stamp"
}

# kelvo_build PRESET [TARGET]: configures the preset's tree only when it has
# none yet or the presets changed (the build itself re-runs CMake when a
# CMakeLists.txt changes), then builds TARGET, or everything.
# Jobs: CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL when set, else every core.
kelvo_build() {
  local tree="$KELVO_ROOT/build/$1"
  if [ ! -f "$tree/build.ninja" ] || [ "$KELVO_ROOT/CMakePresets.json" -nt "$tree/CMakeCache.txt" ]; then
    cmake --preset "$1" >/dev/null
  fi
  cmake --build --preset "$1" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" ${2:+--target "$2"}
}

kelvo_test_jobs() { echo "${CTEST_PARALLEL_LEVEL:-$(nproc)}"; }
