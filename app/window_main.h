#pragma once

// Opens the converter window and runs until it is closed; Qt's own options
// apply, and a picture named after them is converted as if it were chosen.
// Without a display it says so in one line on standard error and returns 1.
int RunWindow(int argc, char** argv);
