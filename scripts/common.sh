# Shared by the commands in scripts/: where the source is, and configure-and-build.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc)}"

# Runs set-up when a tool or library the build needs is missing.
ensure_setup() {
  if ! command -v cmake >/dev/null || ! command -v ninja >/dev/null \
    || [ ! -f /usr/include/nlohmann/json.hpp ] || [ ! -d /usr/include/recastnavigation ] \
    || [ ! -d /usr/include/bullet ] || [ ! -f /usr/include/zip.h ] \
    || [ ! -d /usr/include/benchmark ] || [ ! -d /usr/include/gmock ] \
    || [ ! -f /usr/include/SDL2/SDL.h ] || [ ! -f /usr/include/epoxy/gl.h ] \
    || [ ! -d /usr/include/harfbuzz ] || ! command -v Xvfb >/dev/null; then
    "$ROOT/scripts/setup"
  fi
}

# Shows the build's "[done/total]" steps as one line that updates in place (one line in all when
# the output is not a terminal), and nothing when there is nothing to build.
progress_line() {
  local line shown=false
  while IFS= read -r line; do
    # The check of globbed source folders runs on every build; it is not work to show.
    if [[ "$line" =~ ^\[([0-9]+)/([0-9]+)\]\ (.*) ]] \
      && [[ "${BASH_REMATCH[3]}" != "Re-checking globbed directories"* ]]; then
      if [ -t 2 ]; then
        printf '\rBuilding %s/%s' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" >&2
      elif ! $shown; then
        printf 'Building %s steps\n' "${BASH_REMATCH[2]}" >&2
      fi
      shown=true
    fi
  done
  if $shown && [ -t 2 ]; then
    printf '\n' >&2
  fi
}

# configure_build DIR BUILD_TYPE [cmake options...]
# Configures only when DIR has no build yet (the build itself re-runs CMake when a CMake file
# changed, or when these options differ from the last configure), then builds. Both print their
# output only when they fail; it stays in DIR/configure.log and DIR/build.log.
configure_build() {
  local dir="$1" type="$2"
  shift 2
  local options="-DCMAKE_BUILD_TYPE=$type $*"
  mkdir -p "$dir"
  if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$dir/.configured-with" 2>/dev/null)" != "$options" ]; then
    if ! cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" \
      >"$dir/configure.log" 2>&1; then
      cat "$dir/configure.log" >&2
      echo "Configuring failed; the output above is in $dir/configure.log" >&2
      return 1
    fi
    printf '%s' "$options" >"$dir/.configured-with"
  fi
  local status=0
  cmake --build "$dir" -j "$JOBS" 2>&1 | tee "$dir/build.log" | progress_line || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$dir/build.log" >&2
    echo "The build failed; the output above is in $dir/build.log" >&2
    return "$status"
  fi
}
