# Sourced by scripts/run.sh and scripts/dev-edits.sh: the player's run folder, the rule
# the program itself follows when it is started outside a run folder (core/fs/runfolder.h).
# Its data/ holds the player's files (user://), so the program run from anywhere and
# the scripts keep the same profiles. The data home is XDG_DATA_HOME when that names an
# absolute folder, else $HOME/.local/share; test_program_anywhere checks that the program
# and this function agree.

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
