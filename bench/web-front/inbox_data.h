// GET /data/inbox?modem=M&start=S: the inbox's count per modem and one page
// of a modem's messages (modem 0: every modem, newest first) as JSON for
// the inbox's page scripts (inbox_view.h), for both roles. The messages
// come from the SQL display service, asked from a client address of this
// process's own, so that no page's fixed address is taken.
#pragma once

#include "cgi_io.h"

namespace web_front {

void inbox_data(const Config& c);

}  // namespace web_front
