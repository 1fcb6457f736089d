#!/usr/bin/env bash
# Checks at the link level that core/ calls nothing of gfx/ and audio/ by name: every
# symbol a core object file needs that a graphics or sound object file defines must be one
# of the services' two tables (ov_gfx_calls, ov_sound_calls). core/interface.cpp, which
# fills the interface table `orvex` with the services' entry points, is the one file that
# names them.
#
#   bash buildtools/check-layer-calls.sh OBJECT_DIR
#
# OBJECT_DIR is the engine library's object folder (build/core/CMakeFiles/orvex.dir), whose
# gfx/ and audio/ objects stand under __/. Prints one line per call by name and fails when
# there is one.
set -euo pipefail
dir=${1:?usage: check-layer-calls.sh OBJECT_DIR}
[[ -d $dir/__/gfx && -d $dir/__/audio ]] || { echo "no gfx/ and audio/ objects under $dir/__" >&2; exit 2; }

# One pass of nm over each side: the symbols gfx/ and audio/ define, then every core
# object's undefined symbols ("object: symbol"), joined in awk.
calls=$(
  {
    find "$dir/__/gfx" "$dir/__/audio" -name '*.o' -print0 | xargs -0 nm --defined-only -g |
      awk 'NF == 3 { print "D " $3 }'
    find "$dir" -path "$dir/__" -prune -o -name '*.o' ! -name 'interface.cpp.o' -print0 |
      xargs -0 nm -A -u | awk '{ sub(/:$/, "", $1); print "U " $1 " " $NF }'
  } | awk '$1 == "D" { defined[$2] = 1; next }
           $1 == "U" && ($3 in defined) && $3 != "ov_gfx_calls" && $3 != "ov_sound_calls" { print $2 " " $3 }' | sort -u
)
if [[ -z $calls ]]; then
  echo "core calls gfx/ and audio/ only through their tables."
  exit 0
fi
while read -r object symbol; do
  echo "${object#"$dir"/}: calls $(echo "$symbol" | c++filt) by name across the layers (use core/service-calls.h)"
done <<<"$calls"
exit 1
