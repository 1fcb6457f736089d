# Sourced by scripts/run.sh and scripts/dev-edits.sh: the player's run folder, the rule
# the program itself follows when it is started outside a run folder (core/fs/runfolder.h).
# Its data/ holds the player's files (user://), so the program run from anywhere and
# the scripts keep the same profiles. The data home is XDG_DATA_HOME when that names an
# absolute folder, else $HOME/.local/share; test_program_anywhere checks that the program
# and these functions agree.
#
# What makes a folder a run folder is its app/native being a link to a program directory
# (orvex_lay_out_run_folder makes it): the build folder's app/native is the program
# directory itself, a folder, and the program started there is not in a run folder.

# Prints the run folder; fails, saying why, when neither variable names an absolute folder.
orvex_run_folder() {
  local home
  case "${XDG_DATA_HOME:-}" in
    /*) home="$XDG_DATA_HOME" ;;
    *)
      case "${HOME:-}" in
        /*) home="$HOME/.local/share" ;;
        *) echo "no place for the player's files: neither XDG_DATA_HOME nor HOME names an absolute folder" >&2
           return 1 ;;
      esac ;;
  esac
  home="${home%/}"
  printf '%s/orvex-game\n' "$home"
}

# Lays out DIR as a run folder of the program directory NATIVE: DIR/app/native a link to
# it (made or pointed anew). Fails, saying why, when something other than a link stands
# at app/native (it is left as it is).
orvex_lay_out_run_folder() {
  local dir="$1" native="$2"
  mkdir -p "$dir/app"
  if [ -e "$dir/app/native" ] && [ ! -L "$dir/app/native" ]; then
    echo "$dir/app/native is not a link: a run folder's app/native is a link to the program directory; move it away" >&2
    return 1
  fi
  ln -sfnT "$native" "$dir/app/native"
}
