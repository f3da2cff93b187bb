// Compiled once per layer with a header of another layer; see CMakeLists.txt beside it.
#include QC_PROBE_HEADER
