/*
 * Plays a scripted user against a running appliance and prints what each side saw. A small browser
 * sends pages and forms to the web server's Unix socket, while a second client asks modem 1's
 * simulator what it received. The order matters: the login supplies the cookies the forms use, the
 * address book entries come before the group that is sent to, and the job counts are read after
 * both sends. The daemons work in their own time, so results are waited for with a limit, and a
 * missed step is noted without ending the walk.
 */
#include "walkthrough.h"

#include "forwarder_limits.h"

#include "bench/common/files.h"
#include "bench/common/http_client.h"
#include "bench/modem-sim/client.h"

#include <netinet/in.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace appliance {
namespace {

using namespace std::chrono_literals;

constexpr const char* job_text = "Meeting moved to 10:30, room 4.";
// The colon, comma and spaces in these texts are why they pass through url_encoded before they go
// into a form.
constexpr const char* direct_text = "Your code is 4711";
// The markup is there to show on the inbox page that it comes back escaped.
constexpr const char* incoming_text = "On my way! <b>see you</b>";
// The inbox wait searches the page for exactly this text.
constexpr const char* phone = "+4915255501";

// Holds what has to last between requests, since each request opens its own stream. take_cookies
// must have seen the login's response before post is called, or the form goes out with an empty
// token.
struct Browser {
  std::string socket;
  std::string cookie;
  std::string form_token;
  int pages = 0;

  // One page request; the whole response.
  std::string exchange(const std::string& method, const std::string& target, const std::string& body = "") {
    // The web server reads who the client is first, as the forwarder tells it.
    const std::string request = appliance::proxy_line(INADDR_LOOPBACK, 1, INADDR_LOOPBACK, 1) +
                                bench::http::wire_text(bench::http::page_request(method, target, cookie, body));
    // Counted before the exchange, so form posts, repeated polls and failed requests are in the
    // total too.
    ++pages;
    return bench::http::exchange(bench::http::unix_stream(socket, std::chrono::seconds(30)), request);
  }
  void take_cookies(const std::string& response) {
    // A response that does not set a cookie leaves the earlier value in place.
    if (auto c = bench::http::cookie_set(response, "gw_session"); !c.empty()) cookie = c;
    // The name is cut off because post writes "form_token=" itself and needs the bare value.
    if (auto t = bench::http::cookie_set(response, "gw_form_token"); !t.empty())
      form_token = t.substr(std::string_view("gw_form_token=").size());
  }
  // Posts a form of the pages; the text of its result paragraph.
  std::string post(const std::string& fields) {
    // The fields must arrive already encoded; nothing here escapes them.
    const std::string r = exchange("POST", "/action", fields + "&form_token=" + form_token);
    const auto at = r.find("<p id=\"result\">");
    if (at == std::string::npos) return "(no result)";
    // 15 is the length of the opening tag. Without a closing tag the count becomes huge and substr
    // stops at the end of the page.
    return r.substr(at + 15, r.find("</p>", at) - at - 15);
  }
};

std::string url_encoded(const std::string& s) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because isalnum is undefined for negative values and the shifts below need 0 to 255.
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      out.push_back(char(c));
    } else {
      out += '%';
      // High half first: ':' is 0x3A and becomes "%3A", so "10:30" is sent as "10%3A30".
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

void block(const char* title, const char* what_to_look_for) {
  std::printf("\n== %s\n   (%s)\n", title, what_to_look_for);
}

std::string read_file(const std::string& path) { return bench::read_whole_file(path).value_or(""); }

void print_lines(const std::string& text, const std::string& prefix = "   ") {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) std::printf("%s%s\n", prefix.c_str(), line.c_str());
}

// The rows of a page's textareas (the message lists print their texts so).
std::vector<std::string> textareas(const std::string& page) {
  std::vector<std::string> out;
  // Returns the inner text as it stands in the page, entities included. An unclosed tag ends the
  // search and keeps the rows found so far.
  for (std::size_t at = 0; (at = page.find("<textarea", at)) != std::string::npos;) {
    const auto open = page.find('>', at);
    const auto close = page.find("</textarea>", open);
    if (open == std::string::npos || close == std::string::npos) break;
    out.push_back(page.substr(open + 1, close - open - 1));
    // Going on from the closing tag cannot match it again, as its slash keeps it from reading
    // "<textarea".
    at = close;
  }
  return out;
}

}  // namespace

// Drives modem 1 alone; modems is only printed in the summary.
int walkthrough(const std::string& web_socket, int modems, bench::Rig& rig) {
  Browser b{web_socket, "", "", 0};
  bool ok = true;
  // One missed step makes the final result 1, but the later steps still run and print.
  auto step = [&](bool seen, const char* what) {
    if (!seen) std::printf("   !! not seen: %s\n", what);
    ok = ok && seen;
  };
  // Simulators are counted from 0 and the printed names from 1, so path 0 is modem 1.
  modem_sim::Client modem(rig.sim_control_path(0));

  block(
      "The modems start",
      "each mdmrelay resets its modem, then walks the init table; the ESC it sends first and its ERROR are the designed start-up");
  // Waiting for this command first gives the list read next the start-up commands to show.
  step(modem.wait_for_command("AT+CNMI=*", 60s).has_value(), "modem 1 initialised");
  const auto init = modem.commands().value_or(std::vector<modem_sim::Command>{});
  for (const auto& c : init)
    std::printf("   modem 1 got: %s\n", c.line.empty()
                                            ? "(ESC, then an empty line: the daemon clears any half-typed command)"
                                            : c.line.c_str());
  std::printf("   (a \"Modem Reset unsuccessful\" live-log line is expected: the bench has no modem board to reset)\n");

  block("Log in as the administrator", "the web front checks the crypt(3) hash and sets an HttpOnly session cookie");
  b.take_cookies(b.exchange("POST", "/login", "username=admin&password=" + url_encoded("admin")));
  step(!b.cookie.empty(), "a session");
  std::printf("   session cookie set: %s\n", b.cookie.empty() ? "no" : "yes");

  block("Address book and group through the pages' forms",
        "each form becomes one SMS server request; its answer is shown");
  std::printf("   add Ann:   %s\n", b.post("verb=add-entry&name=Ann&number=%2B4917011&description=colleague").c_str());
  std::printf("   add Bob:   %s\n", b.post("verb=add-entry&name=Bob&number=%2B4917022&description=").c_str());
  std::printf("   group:     %s\n", b.post("verb=add-members&group=Team&numbers=%2B4917011,%2B4917022").c_str());

  block(
      "A job: Send SMS to the group",
      "the SMS server writes a job file and hands it to the load distributor, which sends it as an API job to modem 1's "
      "command port once that modem is free");
  // One post with two recipients: it adds two messages at the modem but a single job to the
  // statistics checked later.
  const std::string job = b.post("verb=send&modem=1&encoding=0&recipients=group%3ATeam&text=" + url_encoded(job_text));
  std::printf("   answer: %s\n", job.c_str());
  block(
      "A direct message: Send SMS to one number",
      "one number is a \"message\" datagram; the load distributor holds it until modem 1 has reported the job's result");
  const std::string direct =
      b.post("verb=send&modem=1&encoding=0&recipients=%2B4917099&text=" + url_encoded(direct_text));
  std::printf("   answer: %s\n", direct.c_str());

  block("What modem 1 sent", "each AT+CMGS and its text as the simulated modem received them");
  const auto sent = modem.wait_for_sent(4, 60s);  // the start-up's own loop-back message, 2 job numbers, 1 direct
  // An absent answer fails this step, and the loop below then runs over an empty list.
  step(sent && sent->size() >= 4, "four messages at the modem");
  std::size_t sent_count = 0;
  for (const auto& s : sent.value_or(std::vector<modem_sim::SentSms>{})) {
    std::printf("   to %-16s %-9s \"%s\"\n", s.number.c_str(), s.outcome.c_str(), s.text.c_str());
    // Counts by outcome, so the summary can show fewer messages than the modem lists.
    if (s.outcome == "sent") ++sent_count;
  }
  std::printf("   (the first is the daemon's own loop-back message to its SIM number, sent at start-up)\n");

  block("A simulated phone sends an SMS in",
        "the modem announces it with +CMT:, mdmrelay reports it to the SMS server as one SMSG datagram");
  modem_sim::IncomingSms in;
  in.sender = phone;
  in.text = incoming_text;
  step(modem.inject_sms(in).has_value(), "the SMS injected");
  std::string inbox;
  // Each try fetches the page anew and leaves it in inbox, so after a timeout the last page
  // fetched is still the one examined.
  bench::Rig::wait_until(
      [&] {
        inbox = b.exchange("GET", "/smsInbox.html?1&1&1");
        return inbox.find(phone) != std::string::npos;
      },
      30s, 200ms);
  const auto rows = textareas(inbox);
  // A message takes two textareas, the sender and then the text, so two is one message.
  step(rows.size() >= 2, "the inbox row");
  block("The inbox page", "the SQL display service's row; the markup in the text arrives escaped");
  // Steps by pairs and leaves out a last textarea without a partner; four textareas give the
  // messages at 0 and 2.
  for (std::size_t i = 0; i + 1 < rows.size(); i += 2)
    std::printf("   from %s: %s\n", rows[i].c_str(), rows[i + 1].c_str());

  block("The outbox page", "every message sent through the pages, with the modem and what became of it");
  // The outcome of this wait is not a step: if "(sent)" does not appear in time, the page is
  // printed as it is and the result stays unchanged.
  bench::Rig::wait_until([&] { return b.exchange("GET", "/smsSent.html?1&1").find("(sent)") != std::string::npos; },
                         30s, 200ms);
  const std::string outbox = b.exchange("GET", "/smsSent.html?1&1");
  // Prints from each "Modem" up to the next tag; the ++at moves past the current match, which
  // would otherwise be found forever.
  for (std::size_t at = 0; (at = outbox.find("Modem", at)) != std::string::npos; ++at) {
    const auto end = outbox.find('<', at);
    std::printf("   %s\n", outbox.substr(at, end - at).c_str());
  }

  block("The load distributor", "each daemon's free/busy state and its job results on /var/run/LD_FIFO");
  for (const auto& l : rig.ld_lines()) {
    std::string t = l.text;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    std::printf("   %s\n", t.c_str());
  }
  std::printf("   its account of the modems (/var/run/ld_modem_state: index, state, jobs, last job, last result):\n");
  print_lines(read_file("/var/run/ld_modem_state"), "     ");
  // Lines: total, low, normal and high priority queued, distributed, dispatched.
  long counts[6] = {-1, -1, -1, -1, -1, -1};
  // The statistics may trail the modem, so the file is read again until no job is unfinished.
  bench::Rig::wait_until(
      [&] {
        std::istringstream stats(read_file("/var/run/job_stats_file"));
        // Reading from an empty text leaves the counts untouched, so the -1 they start with cannot
        // pass for zero unfinished jobs.
        for (long& c : counts) stats >> c;
        return counts[0] == 0;
      },
      10s, 100ms);
  std::printf(
      "   its job statistics (/var/run/job_stats_file): %ld unfinished, queued %ld low, %ld normal, %ld high; "
      "%ld distributed to other gateways, %ld dispatched to modems\n",
      counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]);
  // Two is the group job plus the direct message; the start-up's own message is not among the
  // dispatched jobs expected here.
  step(counts[0] == 0 && counts[5] == 2, "both sends dispatched and finished");

  block(
      "The system logger's files",
      "rsyslog sorted modem 1's LOCAL0 lines into its logs; repeated live-log lines are the daemon's polling, by design");
  // The log names count from 0 as well: modem0 is modem 1.
  for (const char* log : {"sent", "recv"}) {
    std::printf("   /var/log/modem0_%s.log:\n", log);
    print_lines(read_file(std::string("/var/log/modem0_") + log + ".log"), "     ");
  }
  const std::string live = read_file("/var/log/modem0_live.log");
  std::printf("   /var/log/modem0_live.log: %zu lines\n", std::size_t(std::count(live.begin(), live.end(), '\n')));

  // No step may follow this line, or the title would disagree with the value returned.
  block("Summary", ok ? "every step was seen" : "some steps were not seen (marked !!)");
  std::printf("   modems: %d; messages sent by modem 1: %zu; received: %zu; pages rendered: %d\n", modems, sent_count,
              rows.size() / 2, b.pages);
  std::printf(
      "   (after SIGTERM each daemon writes its statistics once more before it exits: that is the stop, not a fault)\n");
  return ok ? 0 : 1;
}

}  // namespace appliance
