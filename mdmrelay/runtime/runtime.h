// The running program: start-up in the appliance's order, the signal
// thread, the main loop. main() only calls run().
#pragma once

namespace mdmrelay {

// Runs the daemon for the device named by the last argument; returns only
// when start-up failed (the exit status).
int run(int argc, char** argv);

}  // namespace mdmrelay
