// daemon-demo-stage: the demo's daemon stage. Inside an appliance box (it
// enters one of its own when it is not in one), it lays out the start-up
// pieces, starts the stand-ins and one simulated modem, runs mdmrelay for
// it at a small time scale, queues a job of two numbers and a direct
// message on its command port, lets an SMS arrive, and prints what
// happened: the AT exchange on the wire, the load-distributor lines, the
// report to the SMS server and the system-log lines.
//
//   daemon-demo-stage --build DIR [--scale S]
//
// Exit status 0 when every step was seen, 1 otherwise.
#include "bench/appliance-setup/appliance_setup.h"
#include "bench/appliance-setup/bench_paths.h"
#include "bench/appliance-setup/bench_rig.h"
#include "bench/box/box.h"
#include "bench/modem-sim/client.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <syslog.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr const char* job_text = "Meeting moved to 10:30, room 4.";
constexpr const char* direct_text = "Your code is 4711";
constexpr const char* incoming_text = "On my way!";
constexpr std::uint32_t direct_id = 42;

void heading(const char* text) {
  std::printf("\n== %s\n", text);
  std::fflush(stdout);
}

bool step(bool ok, const char* what, const bench::Rig& rig) {
  if (ok) return true;
  std::fprintf(stderr, "daemon stage: %s\n%s", what, rig.diagnostics().c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string build;
  double scale = 0.02;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--build") == 0) {
      build = argv[i + 1];
    } else if (std::strcmp(argv[i], "--scale") == 0) {
      scale = std::strtod(argv[i + 1], nullptr);
    }
  }
  if (build.empty() || !(scale > 0)) {
    std::fprintf(stderr, "usage: daemon-demo-stage --build DIR [--scale S]\n");
    return 2;
  }
  if (const std::string err = box::enter(); !err.empty()) {
    std::fprintf(stderr, "daemon stage: %s\n", err.c_str());
    return 1;
  }
  if (const std::string err = box::reset(""); !err.empty()) {
    std::fprintf(stderr, "daemon stage: %s\n", err.c_str());
    return 1;
  }

  bench::RigOptions o;
  o.time_scale = scale;
  // The SIM is ready a little after the daemon read the reply to ATE0, as
  // with a real modem (7.5 s after a restart at the real timings).
  o.simulator_args = {"--ready-delay", std::to_string(std::max(1L, long(7500 * scale)))};
  bench::Rig rig(build, o);
  heading("mdmrelay: the appliance's start-up pieces, the stand-ins and a simulated modem");
  if (const std::string err = rig.start(); !err.empty()) {
    std::fprintf(stderr, "daemon stage: %s\n", err.c_str());
    return 1;
  }
  std::printf("model file \"GW1-MDM\", pid file, shared memory 99 (status bytes) and 9 (hint -1),\n"
              "SMS server socket %s, load-distributor FIFO %s, system log %s,\n"
              "simulated modem on %s\n",
              bench::sms_server_socket, bench::ld_fifo, bench::syslog_socket, bench::device_of(0).c_str());
  modem_sim::Client sim(rig.sim_control_path(0));

  heading("starting mdmrelay /dev/ttyMU1a");
  std::printf("MDMRELAY_TIME_SCALE=%g: every wait of the daemon is %g of its real length\n", scale, scale);
  if (!step(rig.start_daemon(0).empty(), "mdmrelay did not start", rig)) return 1;
  const auto started = sim.wait_for_command("AT+CSQ", std::chrono::milliseconds(long(400000 * scale) + 10000));
  if (!step(started.has_value(), "mdmrelay did not initialise the modem", rig)) return 1;
  std::printf("the modem is initialised, its SIM ready; segment 99 holds \"%s\"\n",
              bench::read_status_segment().value_or("?").c_str());

  heading("queueing a job of two numbers, then a direct message, on UDP 127.0.0.1:40403");
  const std::string job = rig.write_job("demo-job", 0, job_text, {"+4917012345678", "+4917087654321"});
  if (!step(!job.empty(), "the job file could not be written", rig)) return 1;
  std::printf("job file %s: encoding 0, \"%s\", 2 numbers\n", job.c_str(), job_text);
  if (!step(bench::send_command(0, job).empty(), "the job could not be sent", rig)) return 1;
  const std::string direct = bench::direct_message(direct_id, "+4916099999999", 0, direct_text);
  std::printf("direct message datagram: %s\n", direct.c_str());
  if (!step(bench::send_command(0, direct).empty(), "the direct message could not be sent", rig)) return 1;
  const auto timeout = std::chrono::milliseconds(long(200000 * scale) + 10000);
  // Two end reports: the job's and the direct message's.
  const auto reports = [&] {
    std::size_t n = 0;
    for (const auto& l : rig.ld_lines()) n += l.text.rfind("Msg_Modem:0:", 0) == 0 ? 1 : 0;
    return n;
  };
  if (!step(bench::Rig::wait_until([&] { return reports() >= 2; }, timeout),
            "the job and the direct message were not both reported", rig))
    return 1;

  heading("an SMS arrives from +4930123456");
  modem_sim::IncomingSms sms;
  sms.sender = "+4930123456";
  sms.text = incoming_text;
  sms.timestamp = "26/12/21,09:15:00+04";
  sms.delivery = modem_sim::Delivery::direct;
  if (!step(sim.inject_sms(sms).has_value(), "the simulator refused the SMS", rig)) return 1;
  if (!step(bench::Rig::wait_until([&] { return !rig.sms_reports().empty(); }, timeout),
            "no report reached the SMS server", rig))
    return 1;
  // The daemon logs the receive line around the report; give it a moment.
  bench::Rig::wait_until(
      [&] {
        for (const auto& r : rig.syslog_records())
          if (r.text.find("RECV FROM") != std::string::npos) return true;
        return false;
      },
      2s);

  heading("on the wire (the simulated modem's transcript: ms since it started, >> to the modem, << from it)");
  if (const auto t = sim.transcript()) std::printf("%s", modem_sim::format_transcript(*t).c_str());

  heading("the load distributor read (/var/run/LD_FIFO)");
  for (const auto& l : rig.ld_lines()) std::printf("  %s\n", bench::escape(l.text).c_str());

  heading("the SMS server received (/var/run/UNIXSOCKET; raw bytes escaped)");
  for (const auto& r : rig.sms_reports())
    std::printf("  %zu bytes: %s\n", r.bytes.size(), bench::escape(r.bytes).c_str());

  heading("the system log (/dev/log): SMS events and live log, facility local0, priority info");
  std::size_t debug_lines = 0;
  for (const auto& r : rig.syslog_records()) {
    if (r.priority == LOG_DEBUG) {
      ++debug_lines;
      continue;
    }
    std::printf("  %s %s.%s: %s\n", r.ident.c_str(), bench::facility_name(r.facility),
                bench::priority_name(r.priority), bench::escape(r.text).c_str());
  }
  if (debug_lines > 0) std::printf("  (and %zu diagnostic lines at priority debug)\n", debug_lines);

  heading("stopping mdmrelay (SIGTERM)");
  const int status = rig.stop_daemon(0, 10s);
  std::printf("exit status %d; segment 99 holds \"%s\"; /var/run/sms_stats_modem0:\n", status,
              bench::read_status_segment().value_or("?").c_str());
  std::printf("%s", bench::read_whole_file("/var/run/sms_stats_modem0").value_or("  (none)\n").c_str());
  rig.stop_all();
  return 0;
}
