// The texts the appliance's start-up writes that depend on the model or on
// where things run: the system logger's and the web server's
// configuration, the modems' init strings, the web port file. Pure
// functions; appliance_main.cpp writes them.
#pragma once

#include <string>

namespace appliance {

// rsyslog: /dev/log for every process of the box; the daemons' LOCAL0
// lines sorted by identity ("modem" for modem index 0, "mdmrelay<N>-modem"
// for index N) and by the word they begin with ("sentlog", "recvlog",
// "faillog", "livelog") into /var/log/modem<N>_sent.log, _recv.log,
// _fail.log and _live.log; everything else into /var/log/system.log.
std::string rsyslog_conf(int modems, const std::string& work_dir, const std::string& pid_file);

struct WebServerPaths {
  std::string socket;  // the Unix socket the front listens on (reached from the host)
  std::string cgi;     // the CGI adapter
  std::string document_root;
  std::string error_log;
  std::string pid_file;
  std::string upload_dir;
};
// lighttpd: every request goes to the CGI adapter, the path in PATH_INFO.
std::string lighttpd_conf(const WebServerPaths& paths);

// /var/config/boa.conf: the port the pages build addresses with.
std::string boa_conf(int port);

// /var/config/mdm<index>_initstrings of an enabled modem.
std::string initstrings(int index);

// /var/config/mdmrelay.conf: the daemons' exchange ("timed" or "complete").
std::string mdmrelay_conf(const std::string& exchange);
// The exchange a daemons' settings file names: "complete" when its first
// "exchange=" line says so (the daemons read the first), else "timed".
std::string exchange_of(const std::string& mdmrelay_conf_text);

// /var/bench/web-front.conf (bench/web-front/cgi_io.h reads it).
struct WebFrontSettings {
  std::string templates;
  std::string pagewright;
  std::string bin;
  double time_scale = 1;
  long session_idle_seconds = 30L * 60;
  long session_lifetime_seconds = 12L * 3600;
};
// The inbox and outbox pages' 20 s wait for the SQL display service is
// scaled with the appliance's times, as the daemons' waits are.
inline constexpr long sql_display_wait_ms = 20000;
std::string web_front_conf(const WebFrontSettings& s);

}  // namespace appliance
