#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// --watch: runs `convert`, then again each time one of the pictures is written
// or renamed into place, until SIGINT or SIGTERM, which end it after the run
// in progress. Each run prints a line on `out` ("OUTPUT: written from ..."),
// or its error on `err`; `convert` throws on failure, having written nothing.
// A save is run 20 ms after its last event, and saves that keep coming are run
// at least every 100 ms; other files' events are not waited for. A picture
// that goes away, alone or with its folder, is said once, and watched for its
// return. Returns the exit status.
int WatchPictures(const std::vector<std::string>& pictures, const std::string& output,
                  const std::function<void()>& convert, std::ostream& out, std::ostream& err);
