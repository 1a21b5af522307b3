#!/usr/bin/env bash
# Checks that the folders of src/solver form layers: a file may include
# headers of its own folder and of the folders on lower levels only, never
# of a folder on its own level or above it. A folder missing from the list
# below fails the check too, so that each new folder is given its place.
#
#   scripts/check-solver-layers.sh [SOURCE-DIR]
#
# Prints each offending include as file:line and exits 1 when there is one.
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root/src/solver"

# From the bottom up; folders on one line are siblings. "." is the top of
# src/solver itself.
levels='
base
checks
lmi
sdp sos
sdp/libraries validation stability
.
'

find . -name '*.h' -o -name '*.cpp' | sort | sed 's|^\./||' |
  { xargs grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"solver/' || true; } |
  awk -v levels="$levels" '
    BEGIN {
      n = split(levels, rows, "\n")
      level = 0
      for (i = 1; i <= n; ++i) {
        if (rows[i] == "") continue
        ++level
        m = split(rows[i], names, " ")
        for (j = 1; j <= m; ++j) rank[names[j]] = level
      }
      bad = 0
    }
    function folder(path,   d) {
      d = path
      if (!sub(/\/[^\/]*$/, "", d)) return "."
      return d
    }
    {
      split($0, parts, ":")
      file = parts[1]
      line = parts[2]
      header = $0
      sub(/^[^"]*"solver\//, "", header)
      sub(/".*$/, "", header)
      from = folder(file)
      to = folder(header)
      if (!(from in rank)) {
        printf "src/solver/%s:%s: folder %s has no level in %s\n", file, line, from, "scripts/check-solver-layers.sh"
        bad = 1
        next
      }
      if (!(to in rank)) {
        printf "src/solver/%s:%s: includes solver/%s, whose folder %s has no level\n", file, line, header, to
        bad = 1
        next
      }
      if (from != to && rank[to] >= rank[from]) {
        printf "src/solver/%s:%s: %s includes solver/%s, on the level of %s or above it\n", file, line, from, header, from
        bad = 1
      }
    }
    END { exit bad }
  '
