#include "tests/daemon/mdmrelay/scenario.h"
