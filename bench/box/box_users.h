// Who runs as whom in the appliance box. The web server, the CGI adapter
// and pagewright run as the web user; the daemons and the stand-ins stay
// root (they open the serial ports, the shared memory, the system log's
// files). Numeric ids: the box adds no names to the host's user database.
#pragma once

#include <sys/types.h>

namespace box {

inline constexpr uid_t web_uid = 20100;
inline constexpr gid_t web_gid = 20100;
// The group of the Unix sockets the pages speak to (the SQL display
// service's) and of the simulated modems' control sockets the phones page
// uses: the web user is in it, no other unprivileged process.
inline constexpr gid_t pages_sockets_gid = 20101;

// True when this process may take on other users' ids (the box was made by
// the real root, not in an unprivileged user namespace that maps root only).
bool can_switch_users();

}  // namespace box
