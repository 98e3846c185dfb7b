// A scripted modem and host for the daemon object: the modem answers every
// command line at once (replies can be scripted per line), time passes only
// in sleeps and waits, and everything the daemon did is recorded.
#pragma once

#include "mdmrelay/daemon/daemon.h"

#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fake {

using namespace std::chrono_literals;

struct StoredSms {
  std::string sender = "+123";
  std::string text = "Hi";
  std::string sca = "\"+447785016005\"";
  int dcs = 0;
};

class Modem : public mdmrelay::ModemLine {
 public:
  // Seconds of simulated time, advanced by waits that time out and by the
  // host's sleeps.
  double now = 0;
  std::string output;              // what the daemon reads next
  std::vector<std::string> lines;  // command lines; texts as "<text>..."
  std::vector<double> line_times;  // when each line was complete
  std::vector<std::string> texts;  // texts submitted after the prompt
  std::vector<unsigned long> reset_requests;
  std::vector<int> reset_arguments;
  std::map<int, StoredSms> storage;
  bool sim_ready_after_restart = true;
  bool silent = false;  // no reply at all
  bool write_ok = true;
  int reference = 0;
  // Replies for exact lines, used before the defaults, one per line seen.
  std::map<std::string, std::deque<std::string>> script;
  // Called for every command line before the defaults; a reply ends it.
  std::function<std::optional<std::string>(const std::string&)> hook;
  // Above 0: an AT+CMGS that the hook answers with silence still opens the
  // text entry, and its prompt comes this many seconds later.
  double late_prompt = 0;
  // More command lines than this abort the test: the daemon runs away.
  std::size_t max_lines = 20000;

  // Bytes the modem sends unasked at simulated time t.
  void emit_at(double t, const std::string& bytes) { later_.emplace_back(t, bytes); }
  bool write(std::string_view bytes) override;
  Wait wait_readable(std::chrono::microseconds timeout) override;
  std::optional<std::string> read(std::size_t max) override;
  void discard_input() override { output.clear(); }
  void discard_input_and_output() override { output.clear(); }
  bool driver_reset(unsigned long request, const int* argument) override;

  // Lines equal to line.
  int count(const std::string& line) const;
  // Position of the first line equal to line at or after from; -1 if none.
  int find(const std::string& line, std::size_t from = 0) const;
  // The command lines only (no texts), from position from.
  std::vector<std::string> commands(std::size_t from = 0) const;
  static std::string cmt(const StoredSms& sms, const std::string& time = "21/03/05,10:11:12+04");

 private:
  std::string reply_to(const std::string& line);
  // The reply of a modem that has no script or hook for the line.
  std::string default_reply(const std::string& line);
  // One byte while the modem takes a text (after the prompt).
  void take_text_byte(char c);
  // A command line ended by CR or LF.
  void take_line();
  void release_due();
  std::vector<std::pair<double, std::string>> later_;
  std::string input_;
  bool in_text_ = false;
  bool last_was_cr_ = false;
};

class Host : public mdmrelay::Host {
 public:
  explicit Host(Modem& m) : modem_(m) {}
  std::vector<std::string> info, traces, warnings, ld, reports;
  std::string stderr_text;
  std::string status = "0";
  int hint = -1;
  bool ld_ok = true;

  void sleep(std::chrono::microseconds d) override { modem_.now += static_cast<double>(d.count()) / 1e6; }
  std::chrono::microseconds now() override { return std::chrono::microseconds(std::llround(modem_.now * 1e6)); }
  void log_info(std::string_view line) override { info.emplace_back(line); }
  void trace(std::string_view line) override { traces.emplace_back(line); }
  void complain(std::string_view text) override { stderr_text += text; }
  void warn(std::string_view line) override { warnings.emplace_back(line); }
  bool send_to_ld(std::string_view m) override {
    if (ld_ok) ld.emplace_back(m);
    return ld_ok;
  }
  void send_to_sms_server(std::string_view d) override {
    reports.emplace_back(d);
    if (on_report) on_report();
  }
  // Called after each report to the SMS server is recorded.
  std::function<void()> on_report;
  void set_status_byte(char v) override { status = std::string(1, v); }
  int encoding_hint() override { return hint; }

 private:
  Modem& modem_;
};

// A daemon of modem index (on "/dev/ttyMU1a".. of a model of count modems)
// over a temporary directory tree that holds /var/config, /var/run and the
// job spool /var/spool/sms.
class Rig {
 public:
  explicit Rig(int index = 0, int count = 1);
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  Modem modem;
  Host host;
  mdmrelay::Stats stats;
  mdmrelay::SignalFlags flags;
  std::unique_ptr<mdmrelay::Daemon> daemon;
  std::string root;

  mdmrelay::Daemon& d() { return *daemon; }
  // Runs the start-up steps up to the unfinished jobs (after settings files
  // were written).
  void start();
  // A new daemon process on the same files (the old one is gone).
  void restart();
  // One main-loop pass, with a datagram when given.
  void pass(const std::string& datagram = "", bool with_datagram = false);
  void command(const std::string& datagram) { pass(datagram, true); }
  // Passes until the queue and the pending messages are empty (bounded).
  void drain(int max_passes = 200);

  std::string path(const std::string& appliance_path) const { return root + appliance_path; }
  void write(const std::string& appliance_path, const std::string& content);
  std::string read(const std::string& appliance_path) const;
  // A job file in the spool; returns its appliance path.
  std::string job(const std::string& name, int encoding, const std::string& text,
                  const std::vector<std::string>& numbers, std::optional<int> declared = {});
  static std::string job_bytes(int encoding, const std::string& text, const std::vector<std::string>& numbers,
                               std::optional<int> declared = {});
  std::string spool() const { return root + "/var/spool/sms"; }

 private:
  int index_;
  int count_;
};

}  // namespace fake
