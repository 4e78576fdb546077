#pragma once

namespace quorvel {

// The start operation: registers the facilities, opens the main window and runs the event loop
// until it closes. Returns the process's exit status.
int runApplication(int &argc, char **argv);

} // namespace quorvel
