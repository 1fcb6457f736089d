# Sourced by the test command and scripts/fuzz-long.sh: the compile flags of their
# RelWithDebInfo builds, line tables only (-g1). Reports and backtraces keep their files,
# lines and functions; full debug information took more than twice the disk (a clean
# clone's run about 12 GB instead of 8) and longer links. Exported, for the late builds'
# own shell; one place, so that the two scripts never configure build-fuzz differently.
export line_tables_c="-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
export line_tables_cxx="-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
