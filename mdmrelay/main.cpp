// mdmrelay: drives one GSM modem. Started by the appliance with the modem's
// serial device as the last argument; runs until SIGTERM.
#include "mdmrelay/runtime/runtime.h"

int main(int argc, char** argv) { return mdmrelay::run(argc, argv); }
