# Shared by the commands in scripts/: where the source is, and configure-and-build.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc)}"

# Runs set-up when a tool or library the build needs is missing.
ensure_setup() {
  if ! command -v cmake >/dev/null || ! command -v ninja >/dev/null \
    || [ ! -f /usr/include/nlohmann/json.hpp ] || [ ! -d /usr/include/recastnavigation ] \
    || [ ! -d /usr/include/bullet ] || [ ! -f /usr/include/zip.h ] \
    || [ ! -d /usr/include/benchmark ] || [ ! -d /usr/include/gmock ]; then
    "$ROOT/scripts/setup"
  fi
}

# configure_build DIR BUILD_TYPE [cmake options...]
configure_build() {
  local dir="$1" type="$2"
  shift 2
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
  cmake --build "$dir" -j "$JOBS"
}
