// Compiled by the layer tests only: PROBE_HEADER is the one header a library
// includes, to show whether its layer may see it.
#include PROBE_HEADER

int main() { return 0; }
