#pragma once

// Opens the converter window and runs until it is closed. Without a display
// it says so in one line on standard error and returns 1.
int RunWindow(int argc, char** argv);
