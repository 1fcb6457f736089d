#!/usr/bin/env bash
# Checks that the includes of the source tree point down the layers:
#
#   the engine       include/ <- platform/ <- core/ <- gfx/, audio/
#   the application  include/ <- app/services/ <- app/ui/ <- online/ <- game/ <- tools/ <- entry/
#
# A file may include its own folder's files and any folder below its own in its stack;
# gfx/ and audio/ stand side by side and include neither each other. The application
# reaches the engine only through the interface headers of include/. Sub-folders belong
# to their folder (core/fs, game/entities, app/ui/widgets, ...). Tests, benchmarks,
# fuzz targets and the build-time tools sit outside the layers and are not checked.
# Every C and C++ source and header is read (.c .cc .cpp .cxx .h .hh .hpp .hxx), and an
# include is judged by the file the compiler would take, its path normalised: one
# written with "./" or "../" counts in the folder it leads to.
#
#   bash buildtools/check-layers.sh [ROOT]    checks the tree at ROOT (default: here)
#   bash buildtools/check-layers.sh --self-test
#                                             checks a made-up tree with known faults
#
# Prints one line per include that points up or sideways and fails when there is one.
set -euo pipefail

# Layer of each folder: "stack rank". include/ is the floor of both stacks.
declare -A LAYER=(
  [include]="any 0"
  [platform]="engine 1" [core]="engine 2" [gfx]="engine 3" [audio]="engine 3"
  [app/services]="app 1" [app/ui]="app 2" [online]="app 3" [game]="app 4" [tools]="app 5" [entry]="app 6"
)
FOLDERS=(include platform core gfx audio app/services app/ui online game tools entry)

# The layer folder a repository path belongs to, in FOLDER (empty when none).
folder_of() {
  local path=$1 f
  FOLDER=
  for f in "${FOLDERS[@]}"; do
    if [[ $path == "$f"/* ]]; then
      FOLDER=$f
      return
    fi
  done
}

# The path $1 with its "." and ".." parts resolved and its repeated slashes folded, in
# NORMAL ("gfx/../core/./x.h" is "core/x.h"). A ".." above the root is kept in front, so
# that a path leading out of the tree names no folder of it.
normalise() {
  local part
  local -a pieces parts=()
  IFS=/ read -r -a pieces <<<"$1"
  for part in "${pieces[@]}"; do
    case $part in
      '' | .) ;;
      ..)
        if ((${#parts[@]} > 0)) && [[ ${parts[-1]} != .. ]]; then
          unset 'parts[-1]'
        else
          parts+=(..)
        fi
        ;;
      *) parts+=("$part") ;;
    esac
  done
  local IFS=/
  NORMAL="${parts[*]}"
}

# The file an include of $2 (quoted when $3 is "quoted") from a file in folder $1 names,
# as a repository path in NORMAL: the first of the places the compiler searches that
# holds it (beside the including file for a quoted include, then include/, then the
# root); when none does, the path as written from the including file's folder if it
# starts with "./" or "../", else from the root.
resolve() {
  local dir=$1 target=$2 kind=$3 candidate
  local -a candidates=(include/"$target" "$target")
  [[ $kind == quoted ]] && candidates=("$dir/$target" "${candidates[@]}")
  for candidate in "${candidates[@]}"; do
    normalise "$candidate"
    [[ $NORMAL != ../* && $NORMAL != .. && -e $ROOT/$NORMAL ]] && return
  done
  if [[ $kind == quoted && ( $target == ./* || $target == ../* ) ]]; then
    normalise "$dir/$target"
  else
    normalise "$target"
  fi
}

# Whether a file in folder $1 may include a file in folder $2.
allowed() {
  local from=$1 to=$2
  [[ $from == "$to" ]] && return 0
  local from_stack from_rank to_stack to_rank
  read -r from_stack from_rank <<<"${LAYER[$from]}"
  read -r to_stack to_rank <<<"${LAYER[$to]}"
  [[ $to_stack == any || $to_stack == "$from_stack" ]] || return 1
  ((to_rank < from_rank))
}

# Checks the tree at $1; prints the faults and returns 1 when there is any.
check_tree() {
  local root=$1 faults=0 file line text target kind from to dir
  local quoted='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)"'
  local angled='^[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]+)>'
  ROOT=$root
  # Every include line of the tree, "file:line:text", from one grep into a file: bash reads
  # a pipe a byte at a time, a file a buffer at a time.
  local -a files
  mapfile -t files < <(cd "$root" && for f in "${FOLDERS[@]}"; do
             [[ -d $f ]] && find "$f" -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx' \
                                       -o -name '*.h' -o -name '*.hh' -o -name '*.hpp' -o -name '*.hxx' \)
           done | sort -u)
  local includes
  includes=$(mktemp "${TMPDIR:-/tmp}/check-layers-includes-XXXXXX")
  if ((${#files[@]} > 0)); then
    (cd "$root" && grep -nHE '^[[:space:]]*#[[:space:]]*include' -- "${files[@]}" || true) >"$includes"
  fi
  local last=
  while IFS=: read -r file line text; do
    if [[ $file != "$last" ]]; then
      last=$file
      folder_of "$file"
      from=$FOLDER
      dir=${file%/*}
    fi
    if [[ $text =~ $quoted ]]; then
      target=${BASH_REMATCH[1]}
      kind=quoted
    elif [[ $text =~ $angled ]]; then
      target=${BASH_REMATCH[1]}
      kind=angled
    else
      continue
    fi
    # Judged by the folder of the file the compiler would take, its path normalised:
    # a system header (<vector>, <GLES/gl.h>) names no folder of the tree.
    resolve "$dir" "$target" "$kind"
    folder_of "$NORMAL"
    to=$FOLDER
    [[ -n $to ]] || continue
    if ! allowed "$from" "$to"; then
      echo "$file:$line: includes \"$target\": $from/ may not include $to/"
      faults=$((faults + 1))
    fi
  done <"$includes"
  rm -f "$includes"
  if ((faults > 0)); then
    echo "$faults include(s) point up or across the layers."
    return 1
  fi
  return 0
}

# A made-up tree: the faults it holds must be reported, and nothing else.
self_test() {
  local tree
  tree=$(mktemp -d "${TMPDIR:-/tmp}/check-layers-XXXXXX")
  trap 'rm -rf "$tree"' RETURN
  mkdir -p "$tree"/{include,platform,core/fs,gfx,audio,app/services,app/ui/widgets,online,game/entities,tools,entry}
  local f
  for f in include/orvex.h platform/screen.h core/ov_state.h core/fs/fs.h gfx/window.h audio/sound.h \
           app/services/prog.h app/ui/screen.h app/ui/widgets/button.h online/news.h game/scape.h \
           game/entities/entity.h tools/editor.h entry/entry.h; do
    : >"$tree/$f"
  done
  # Allowed: own folder (by path and beside the file), below in the stack, include/.
  printf '#include "core/ov_state.h"\n#include "window.h"\n#include "platform/screen.h"\n#include "orvex.h"\n' >"$tree/gfx/draw.cpp"
  printf '#include "fs.h"\n#include "core/ov_state.h"\n#include <vector>\n' >"$tree/core/fs/files.cpp"
  printf '#include "game/scape.h"\n#include "tools/editor.h"\n#include "online/news.h"\n#include "app/ui/widgets/button.h"\n' >"$tree/entry/entry.cpp"
  printf '#include "game/scape.h"\n#include "entity.h"\n' >"$tree/game/entities/entity.cpp"
  # Faults: up the engine, across the engine, from the application into the engine,
  # up the application.
  printf '#include "core/ov_state.h"\n#include "gfx/window.h"\n' >"$tree/core/startup.cpp"
  printf '#include "audio/sound.h"\n' >"$tree/gfx/hud.cpp"
  printf '#include "app/services/prog.h"\n#include "core/ov_state.h"\n' >"$tree/app/ui/screen.cpp"
  printf '#include "entry/entry.h"\n' >"$tree/game/scape.cpp"
  printf '#include "game/scape.h"\n#include <string.h>\n#include <tools/editor.h>\n' >"$tree/app/ui/widgets/button.cpp"
  # Paths written with "./" and "../" are judged by the folder they end in, and every
  # C and C++ ending is read: allowed ones, then faults up or across written that way.
  printf '#include "./window.h"\n#include "../core/ov_state.h"\n#include "../platform/./screen.h"\n' >"$tree/gfx/text.cc"
  printf '#include "../gfx/window.h"\n' >"$tree/core/net.cc"
  printf '#include "core/../gfx/window.h"\n' >"$tree/core/frame.cpp"
  printf '#include "../../../game/scape.h"\n' >"$tree/app/ui/widgets/list.hpp"
  printf '#include "./../../tools/editor.h"\n' >"$tree/game/entities/kinds.hh"
  printf '#include "../audio/sound.h"\n' >"$tree/gfx/mixer.cxx"

  local out status=0
  out=$(check_tree "$tree") || status=$?
  local expected
  expected=$(printf '%s\n' \
    'app/ui/screen.cpp:2: includes "core/ov_state.h": app/ui/ may not include core/' \
    'app/ui/widgets/button.cpp:1: includes "game/scape.h": app/ui/ may not include game/' \
    'app/ui/widgets/button.cpp:3: includes "tools/editor.h": app/ui/ may not include tools/' \
    'app/ui/widgets/list.hpp:1: includes "../../../game/scape.h": app/ui/ may not include game/' \
    'core/frame.cpp:1: includes "core/../gfx/window.h": core/ may not include gfx/' \
    'core/net.cc:1: includes "../gfx/window.h": core/ may not include gfx/' \
    'core/startup.cpp:2: includes "gfx/window.h": core/ may not include gfx/' \
    'game/entities/kinds.hh:1: includes "./../../tools/editor.h": game/ may not include tools/' \
    'game/scape.cpp:1: includes "entry/entry.h": game/ may not include entry/' \
    'gfx/hud.cpp:1: includes "audio/sound.h": gfx/ may not include audio/' \
    'gfx/mixer.cxx:1: includes "../audio/sound.h": gfx/ may not include audio/' \
    '11 include(s) point up or across the layers.')
  if [[ $status -ne 1 || $out != "$expected" ]]; then
    echo "self-test failed (status $status); the check said:"
    echo "$out"
    echo "expected:"
    echo "$expected"
    return 1
  fi
  echo "self-test passed: the eleven faults of the made-up tree were reported."
}

if [[ ${1:-} == --self-test ]]; then
  self_test
else
  root=${1:-.}
  check_tree "$root"
  echo "Every include points down the layers."
fi
