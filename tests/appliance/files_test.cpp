/*
 * Builds the appliance's settings texts in memory from plain arguments and searches them for the
 * lines the services depend on; no service is started and no file is written. The searches are for
 * fragments, so the rest of a text may change freely, and a newline on both sides of a fragment
 * pins a whole line. Where a setting must not appear twice, occurrences are counted instead. The
 * daemon's exchange setting is also read back from text, with its fallback.
 */
#include "bench/appliance/appliance_files.h"

#include <gtest/gtest.h>

namespace {

// Moves on by one character after a match, not by the length of what, so overlapping matches count
// too: "aa" is found twice in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(RsyslogConf, EveryModemIdentityRoutedIntoItsFourLogs) {
  const std::string c = appliance::rsyslog_conf(8, "/w", "/p");
  EXPECT_NE(c.find("$programname == 'modem' then"), std::string::npos);
  // Starts at 1 because modem 0 logs under the plain name "modem", checked above.
  for (int i = 1; i < 8; ++i)
    EXPECT_NE(c.find("$programname == 'mdmrelay" + std::to_string(i) + "-modem' then"), std::string::npos) << i;
  // Exactly one mention of each log file: a missing one would lose lines, and a second action on
  // the same file could write a line twice.
  for (int i = 0; i < 8; ++i)
    for (const char* log : {"sent", "recv", "fail", "live"})
      EXPECT_EQ(count(c, "file=\"/var/log/modem" + std::to_string(i) + "_" + log + ".log\""), 1u) << i << log;
  EXPECT_NE(c.find("re_match($msg, '^ ?sentlog: ')"), std::string::npos);
  EXPECT_NE(c.find("SysSock.Name=\"/dev/log\""), std::string::npos);
  // With the reduction on, rsyslog folds identical messages in a row into one note, and the logs
  // would lack the separate lines.
  EXPECT_NE(c.find("$RepeatedMsgReduction off"), std::string::npos);
  const std::string one = appliance::rsyslog_conf(1, "/w", "/p");
  EXPECT_EQ(count(one, "$programname =="), 1u);
  EXPECT_EQ(one.find("modem1_"), std::string::npos);
}

TEST(LighttpdConf, EveryPathToTheAdapterOnTheUnixSocket) {
  appliance::WebServerPaths p{"/tmp/x/web.sock", "/b/web-cgi", "/d", "/e", "/pid", "/u"};
  const std::string c = appliance::lighttpd_conf(p);
  EXPECT_NE(c.find("server.bind = \"/tmp/x/web.sock\""), std::string::npos);
  // The alias maps the whole URL space onto the adapter, and the empty pattern in cgi.assign
  // matches any file name; its empty handler makes lighttpd run the file itself. The two settings
  // work together.
  EXPECT_NE(c.find("alias.url = (\"/\" => \"/b/web-cgi/\")"), std::string::npos);
  EXPECT_NE(c.find("cgi.assign = (\"\" => \"\")"), std::string::npos);
  // The client's address from the forwarder's PROXY line.
  EXPECT_NE(c.find("\"mod_extforward\""), std::string::npos);
  EXPECT_NE(c.find("extforward.hap-PROXY = \"enable\""), std::string::npos);
}

TEST(WebFrontConf, TheSqlWaitScalesWithTheAppliancesTimes) {
  appliance::WebFrontSettings w;
  w.templates = "/t";
  w.pagewright = "/p";
  w.bin = "/b";
  w.session_idle_seconds = 3;
  w.session_lifetime_seconds = 6;
  w.time_scale = 1;
  const std::string life = appliance::web_front_conf(w);
  EXPECT_NE(life.find("\nsql_timeout_ms=20000\n"), std::string::npos) << life;
  EXPECT_NE(life.find("\nsession_idle_seconds=3\nsession_lifetime_seconds=6\n"), std::string::npos) << life;
  // 20000 ms * 0.05 = 1000 ms. The next scale would give 0.2 ms, which is raised to 1 so that the
  // wait does not become 0.
  w.time_scale = 0.05;
  EXPECT_NE(appliance::web_front_conf(w).find("\nsql_timeout_ms=1000\n"), std::string::npos);
  w.time_scale = 0.00001;
  EXPECT_NE(appliance::web_front_conf(w).find("\nsql_timeout_ms=1\n"), std::string::npos);
}

TEST(SettingsTexts, PortAndInitStrings) {
  EXPECT_EQ(appliance::boa_conf(8080).find("\nPort 8080\n") != std::string::npos, true);
  const std::string s = appliance::initstrings(2);
  EXPECT_NE(s.find("status=enable\n"), std::string::npos);
  EXPECT_NE(s.find("sim_number=+49151000003\n"), std::string::npos);
}

TEST(SettingsTexts, TheDaemonsExchange) {
  EXPECT_EQ(appliance::mdmrelay_conf("complete"), "exchange=complete\n");
  struct Case {
    const char* text;
    const char* exchange;
  } cases[] = {{"exchange=complete\n", "complete"},
               {"exchange=timed\n", "timed"},
               {"", "timed"},
               {"job_dir=/x\nexchange=complete", "complete"},
               {"exchange=complete\nexchange=timed\n", "complete"},
               {"exchange=fast\n", "timed"}};
  // The first exchange line wins, wherever it stands and even without a newline at its end. No
  // such line, or an unknown word such as "fast", means timed.
  for (const auto& c : cases) EXPECT_EQ(appliance::exchange_of(c.text), c.exchange) << c.text;
}

}  // namespace
