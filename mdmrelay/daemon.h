// The modem daemon: one object holding everything the daemon knows about its
// modem, its queue and its peers, and the operations of the main loop. It
// talks to the modem through a ModemLine and to the rest of the appliance
// through a Host, so that it runs against a real port in the program and
// against a scripted modem in the unit tests.
#pragma once

#include "mdmrelay/builders.h"
#include "mdmrelay/job_spool.h"
#include "mdmrelay/job_store.h"
#include "mdmrelay/records.h"
#include "mdmrelay/replies.h"
#include "mdmrelay/statistics.h"
#include "mdmrelay/timing.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace mdmrelay {

// The modem's serial line.
class ModemLine {
 public:
  virtual ~ModemLine() = default;
  // Writes the bytes; false when the write failed.
  virtual bool write(std::string_view bytes) = 0;
  enum class Wait { ready, timeout, error };
  // Waits until input is there or the time is up.
  virtual Wait wait_readable(std::chrono::microseconds timeout) = 0;
  // What has arrived, at most max bytes, without waiting: "" when nothing,
  // nothing at all on a read error.
  virtual std::optional<std::string> read(std::size_t max) = 0;
  virtual void discard_input() = 0;
  virtual void discard_input_and_output() = 0;
  // The board driver's reset request; false when the driver refused it.
  virtual bool driver_reset(unsigned long request, const int* argument) = 0;
};

// The rest of the appliance as the daemon reaches it.
class Host {
 public:
  virtual ~Host() = default;
  virtual void sleep(std::chrono::microseconds d) = 0;
  // A line for the system log at priority info (live log, SMS events).
  virtual void log_info(std::string_view line) = 0;
  // A diagnostic trace: standard error and the system log at debug.
  virtual void trace(std::string_view line) = 0;
  // A fixed message of the daemon for standard error, as it stands.
  virtual void complain(std::string_view text) = 0;
  // Input refused or ignored: the system log at warning, and standard error.
  virtual void warn(std::string_view line) = 0;
  // One write to the load distributor's FIFO; false when it was lost.
  virtual bool send_to_ld(std::string_view message) = 0;
  // One datagram to the SMS server's socket (failures only traced).
  virtual void send_to_sms_server(std::string_view datagram) = 0;
  // This modem's byte in the status segment ('0' or '1').
  virtual void set_status_byte(char value) = 0;
  // The encoding hint of the next direct message (segment 9).
  virtual int encoding_hint() = 0;
};

// What the signal thread hands to the main loop.
struct SignalFlags {
  std::atomic<int> usr2{0};           // SIGUSR2 seen, not yet handled
  std::atomic<int> markers_due{0};    // ticks whose signal-strength marker is not queued
  std::atomic<bool> unread_sweep_due{false};
};

// Where the daemon finds its files; the appliance's paths by default, a
// directory tree of a test otherwise.
struct Config {
  std::string device;
  int modem_index = 0;
  int modem_count = 1;
  std::string initstrings;
  std::string international_dialing;
  std::string mung;
  std::string http_server_conf;
  std::string settings;
  std::string stats;
  std::string reregister;
  std::string jobs_list;
  std::string jobs_lock;
  std::string job_dir;         // from the settings; default_job_dir otherwise
  std::string config_prefix;   // prefix of the fixed config paths ("" on the appliance)

  static Config for_device(const std::string& device, int modem_count, const std::string& root = "");
};

class Daemon {
 public:
  Daemon(Config config, const TimeTable& times, ModemLine& line, Host& host, Stats& stats,
         SignalFlags& flags);

  // ---- Start-up, in this order (the runtime does the rest around them).
  void load_settings();            // statistics file, international dialing, HTTP settings, job dir
  void start_modem();              // reset with "AT+CFUN=0", signal query, free report
  // Ends a text entry the modem may still be in after a "> " prompt, so
  // that a reset command that follows is not taken for message text.
  void end_text_entry();
  void send_loopback_message();
  void reload_unfinished_jobs();

  // ---- One main-loop pass.
  // Before the wait: what the timer made due, and the re-register file.
  void pass_before_wait();
  // After the wait: SIGUSR2, character-set check, modem output, one
  // datagram, the pending messages, one job number.
  struct Datagram {
    std::string bytes;
    bool too_long = false;  // more than datagram_max bytes were sent
  };
  void pass_after_wait(bool line_readable, const std::optional<Datagram>& datagram);
  // What the timer made due (also run after an interrupted wait).
  void carry_out_due();

  // ---- The daemon's operations, public for the tests.
  // AT exchange.
  bool write_at_command(std::string_view command);
  std::optional<std::string> read_atcmd_response(std::size_t buffer_size);
  std::string read_from_ttyfd(std::size_t buffer_size);
  void issue_command_to_modem(std::string_view command);
  int check_response(std::string_view reply);
  void write_livelog(std::string_view text, std::string_view direction);
  void write_smslog(std::string_view number, std::string_view event, std::string_view log_name,
                    std::string_view text);
  // Initialisation and reset.
  int init_modem();
  void apply_init_strings();
  void resetmodem(std::string_view command);
  void handle_wind_indication(std::string_view text);
  // Receiving.
  void receive_new_sms();
  void wait_for_any_CMT(Delay wait);
  void read_new_sms_buffer(std::string_view text, bool count);
  void process_rec_unread();
  void readmsg(int index);
  // Sending.
  // switch_state: the character-set state to note when the modem has to be
  // switched back to the message's set before an attempt (1 job, 2 direct).
  int sendsms(std::string number, std::string text, int encoding, int switch_state);
  void send_new_sms();
  void send_pending();
  void charset_check();
  // Commands.
  void put_in_send_queue(const Datagram& datagram);
  // Statistics.
  void signal_strength_query();

  // ---- State, for the tests and the runtime.
  bool sim_ready() const { return sim_ready_; }
  bool free_reported() const { return free_reported_; }
  bool modem_busy() const { return modem_busy_; }
  int modem_charset() const { return modem_charset_; }
  int charset_state() const { return charset_state_; }
  int current_encoding() const { return current_encoding_; }
  int max_digits() const { return max_digits_; }
  const std::string& query_command() const { return query_command_; }
  const HttpSettings& http_settings() const { return http_; }
  // Entries in the job queue, each signal-strength marker counted.
  std::size_t queue_length() const;
  std::size_t pending_count() const { return pending_.size(); }
  bool job_open() const { return job_.open; }
  bool suspended() const { return suspended_; }
  std::uint32_t last_job_id() const { return last_job_id_; }
  const Config& config() const { return config_; }

 private:
  // A node of the job queue: a job file as queued, or a signal-strength marker.
  struct QueueNode {
    std::uint64_t serial = 0;      // this node among the daemon's jobs
    std::string text;              // as queued, "api " prefix and all
    std::uint32_t offset = 0;      // file position after the last number served
    std::uint32_t served = 0;      // numbers served
    int api_result = -1;           // outcome so far of an API job
    std::optional<std::uint32_t> job_id;  // fixed when the job is first opened
    // Markers queued one after the other share one node: a long job's ticks
    // cost no memory while they wait behind it.
    std::uint32_t repeats = 1;
    bool marker() const;
  };
  // The job file being served (the head of the queue).
  struct CurrentJob {
    bool open = false;
    std::uint64_t serial = 0;
    JobSpool::File file;
    std::string path;              // the file, "api " removed
    bool api = false;
    std::uint32_t job_id = 0;
    int encoding = 0;
    int declared_length = 0;
    std::string text;
    SplitPlan plan;
    std::uint64_t next_record = 0; // file position of the next number record
  };
  // A message cut short because the SIM was not ready.
  struct Pending {
    std::string number;
    std::string text;              // the whole message
    int encoding = 0;
    SplitPlan plan;
    int next_part = 1;
    std::uint32_t job_id = 0;
    std::uint64_t job_serial = 0;  // 0 for a direct message
    std::uint32_t resume_offset = 0;  // the job's position once this number is done
  };

  // modem_busy held for the life of a scope by its first taker.
  class Busy {
   public:
    explicit Busy(Daemon& d) : d_(d), owner_(!d.modem_busy_) { d_.modem_busy_ = true; }
    ~Busy() { release(); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    bool owner() const { return owner_; }
    // Clears the flag if this scope set it; runs a due sweep when asked.
    void release(bool run_due_sweep = false);
   private:
    Daemon& d_;
    bool owner_;
    bool released_ = false;
  };

  // AT helpers.
  std::optional<std::string> read_line_now(std::size_t max);
  void trace(const char* source, const char* function, std::string_view what);
  // Receive helpers.
  void report_received(const ReceivedSms& sms, bool stored);
  void read_new_sms(std::string_view piece);
  void sendback(std::string_view reply);
  // Send helpers.
  int wait_for_reply(std::string& reply);
  void switch_charset(int encoding, int state);
  void restore_default_charset();
  bool needs_switch(int encoding, bool spec_rule) const;
  void send_direct_message(const DirectMessage& message);
  int send_parts(Pending& p);
  bool pending_for_job(std::uint64_t serial) const;
  void note_api_result(QueueNode* node, int result);
  void finish_pending(const Pending& p, int last_result);
  // Job helpers.
  bool open_head_job();
  void drop_head_job(int ld_result, const char* why);
  void end_job();
  void save_jobs();
  QueueNode* node_by_serial(std::uint64_t serial);
  void accept_job(std::string text);
  void refuse_job(const std::string& text, std::string_view why);
  void report_to_ld(std::string_view message);
  void report_free_once(bool only_if_written);
  void run_due_sweep();
  void toggle_suspension();
  std::optional<char> mung_character(const char* key) const;

  Config config_;
  TimeTable times_;
  ModemLine& line_;
  Host& host_;
  Stats& stats_;
  SignalFlags& flags_;
  JobSpool spool_;
  JobStore store_;

  bool modem_busy_ = false;
  bool resetting_ = false;       // a reset is in progress (nested requests join it)
  bool sweeping_ = false;        // an unread-message sweep is in progress
  bool sim_ready_ = false;
  bool free_reported_ = false;
  int modem_charset_ = 0;      // the modem's default set: 0 PCCP437, 1 GSM, 2 HEX
  int charset_state_ = 0;      // 0 default, 1 job, 2 direct, 3 direct pending while switched
  int current_encoding_ = 0;   // the encoding the last direct message switched to
  int holds_row_ = 0;          // the set the modem was last switched to
  std::uint32_t last_job_id_ = 0;  // of the last API job or direct message
  int max_digits_ = 0;
  std::string query_command_;
  HttpSettings http_;

  std::deque<QueueNode> queue_;
  std::optional<QueueNode> set_aside_;
  bool suspended_ = false;
  std::uint64_t next_serial_ = 1;
  CurrentJob job_;
  std::deque<Pending> pending_;
};

// The destination number as the modem gets it: a leading "+" kept, every
// other character that is not a digit dropped.
struct CheckedNumber {
  std::string number;
  int digits = 0;
  bool refused = false;  // more digits than max_digits (when not 0)
};
CheckedNumber check_number(std::string_view number, int max_digits);

}  // namespace mdmrelay
