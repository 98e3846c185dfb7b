// GET /data/dashboard: the home page's dashboard (dashboard_view.h) for
// both roles, from the daemons' statistics files, the load distributor's
// account of the modems and its pending-jobs file, and the SMS server's
// hourly counts. Nothing here waits: the SMS server keeps the daemons'
// statistics files at most about two seconds old.
#pragma once

#include "cgi_io.h"

namespace web_front {

void dashboard_data(const Config& c);

}  // namespace web_front
