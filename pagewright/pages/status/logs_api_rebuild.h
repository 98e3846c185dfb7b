// Rebuilds the text logs of the HTTP send interface from its binary status
// file, for the log viewer.
#pragma once

#include "pagewright/services/logs_api_status.h"

namespace pagewright {

// The text logs rebuilt from the send interface's status files.
inline constexpr const char* http_sent_log = "/var/run/http-sent-logs";
inline constexpr const char* http_send_failure_log = "/var/run/http-send-failure-log";

// The rebuilt file of a log.
const char* rebuilt_log_path(ApiLog log);

// Rewrites the log's file from the status file, one line per record of the
// log. Without a status file nothing is rebuilt and the previous file stays.
// The new file replaces the old one whole (written beside it, then renamed),
// so a page shown at the same time never reads half a log. Returns true
// when the file was rewritten.
bool rebuild_api_log(ApiLog log);

}  // namespace pagewright
