// The guided walk of the appliance: from inside its box, as a browser
// would, through the real web server and its pages and forms: log in, add
// an address-book group, send a job to it, send a direct message, let a
// simulated phone send an SMS in, and print what every peer saw.
#pragma once

#include "bench/common/appliance-setup/bench_rig.h"

#include <string>

namespace appliance {

// web_socket: the web server's Unix socket. Returns 0 when every step was
// seen, 1 otherwise.
int walkthrough(const std::string& web_socket, int modems, bench::Rig& rig);

}  // namespace appliance
