/*
 * Builds the start-up's configuration texts by joining fixed lines with the caller's paths and
 * numbers; the caller writes the returned strings. One function goes the other way: exchange_of
 * reads back the setting that mdmrelay_conf writes. No state is kept between calls.
 */
#include "appliance_files.h"

#include "bench/common/appliance-setup/appliance_setup.h"

#include <algorithm>
#include <cstdio>

namespace appliance {

std::string rsyslog_conf(int modems, const std::string& work_dir, const std::string& pid_file) {
  std::string c =
      "# The appliance's system logger (written by the appliance start-up).\n"
      "global(workDirectory=\"" +
      work_dir +
      "\")\n"
      "module(load=\"imuxsock\" SysSock.Name=\"/dev/log\" SysSock.RateLimit.Interval=\"0\")\n"
      "# Repeated lines are kept: the live log repeats itself by design.\n"
      "$RepeatedMsgReduction off\n"
      "template(name=\"modem_line\" type=\"string\" string=\"%timegenerated% %syslogtag%%msg%\\n\")\n"
      "# pid file: " +
      pid_file + "\n";
  // Each pair holds the word a log line begins with and the suffix of the file it goes to.
  static const char* const logs[][2] = {
      {"sentlog", "sent"}, {"recvlog", "recv"}, {"faillog", "fail"}, {"livelog", "live"}};
  for (int i = 0; i < modems; ++i) {
    const std::string ident = bench::identity_of(i);
    c += "if $syslogfacility-text == 'local0' and $programname == '" + ident + "' then {\n";
    for (const auto& log : logs)
      c += std::string("  if re_match($msg, '^ ?") + log[0] + ": ') then action(type=\"omfile\" file=\"/var/log/modem" +
           std::to_string(i) + "_" + log[1] + ".log\" template=\"modem_line\")\n";
    // Ends processing for this identity's LOCAL0 lines, so they don't also reach the catch-all,
    // which therefore has to come last.
    c += "  stop\n}\n";
  }
  c += "*.* action(type=\"omfile\" file=\"/var/log/system.log\" template=\"RSYSLOG_TraditionalFileFormat\")\n";
  return c;
}

// The alias maps /a/b to <cgi>/a/b; as the adapter is a plain file, lighttpd runs it and passes
// /a/b as PATH_INFO. The empty cgi.assign pair matches every name and executes the file directly,
// without an interpreter. The request size limit counts kilobytes.
std::string lighttpd_conf(const WebServerPaths& p) {
  return "# The appliance's web server (written by the appliance start-up).\n"
         "server.modules = (\"mod_extforward\", \"mod_alias\", \"mod_cgi\")\n"
         "server.bind = \"" +
         p.socket +
         "\"\n"
         "server.document-root = \"" +
         p.document_root +
         "\"\n"
         "server.errorlog = \"" +
         p.error_log +
         "\"\n"
         "server.pid-file = \"" +
         p.pid_file +
         "\"\n"
         "server.upload-dirs = (\"" +
         p.upload_dir +
         "\")\n"
         "server.tag = \"\"\n"
         "server.max-request-size = 64\n"
         "server.max-connections = 1024\n"
         "server.max-fds = 4096\n"
         "# Every connection comes from the forwarder, which names the client in a\n"
         "# PROXY line first: REMOTE_ADDR is the client's address.\n"
         "extforward.hap-PROXY = \"enable\"\n"
         "extforward.forwarder = (\"all\" => \"trust\")\n"
         "# Every path goes to the CGI adapter, which finds the template itself.\n"
         "alias.url = (\"/\" => \"" +
         p.cgi +
         "/\")\n"
         "cgi.assign = (\"\" => \"\")\n";
}

std::string boa_conf(int port) {
  return "# The web server's port, read by the pages.\nPort " + std::to_string(port) + "\n";
}

// The number's last digits are index + 1, so index 0 gets +49151000001 and index 7 gets
// +49151000008.
std::string initstrings(int index) {
  return "initstring1=AT+CMEE=1\ninitstring2=\ninitstring3=\nsignal_strength_cmd=AT+CSQ\nsim_number=+4915100000" +
         std::to_string(index + 1) + "\nstatus=enable\n";
}

std::string mdmrelay_conf(const std::string& exchange) { return "exchange=" + exchange + "\n"; }

std::string exchange_of(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline runs to the end of the text; start then moves past the size
    // and the loop ends.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // The whole line must match: a trailing space or carriage return after "complete" gives
    // "timed".
    if (line.rfind("exchange=", 0) == 0) return line == "exchange=complete" ? "complete" : "timed";
    start = end + 1;
  }
  return "timed";
}

std::string web_front_conf(const WebFrontSettings& s) {
  char scale[32];
  // %g keeps small scales that std::to_string's six decimals would turn into zero, such as
  // 0.0000001.
  std::snprintf(scale, sizeof scale, "%g", s.time_scale);
  // A scale of 0.05 gives 1000 ms. The cast truncates, so a tiny scale could reach 0; the floor
  // keeps at least 1 ms. The session limits below stay in real seconds, unscaled.
  const long sql_wait = std::max(1L, long(double(sql_display_wait_ms) * s.time_scale));
  return "templates=" + s.templates + "\npagewright=" + s.pagewright + "\nbin=" + s.bin + "\ntime_scale=" + scale +
         "\nsql_timeout_ms=" + std::to_string(sql_wait) +
         "\nsession_idle_seconds=" + std::to_string(s.session_idle_seconds) +
         "\nsession_lifetime_seconds=" + std::to_string(s.session_lifetime_seconds) + "\n";
}

}  // namespace appliance
