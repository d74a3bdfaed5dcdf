/*
 * Hands the program's arguments to RunWindow and returns its result.
 */
#include "app/window_main.h"

int main(int argc, char** argv) { return RunWindow(argc, argv); }
