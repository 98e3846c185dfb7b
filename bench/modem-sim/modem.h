// The simulated modem itself: an AT command interpreter fed with the
// daemon's bytes and the time, producing the modem's bytes on a schedule.
// No I/O: the program around it moves bytes between this object, the
// pseudo-terminal and the control channel.
//
// Time is in milliseconds on any monotonic scale the caller chooses; every
// call passes "now". Output is a queue of pieces, each with the time it is
// due; pieces leave in order (a piece is never due before the one ahead of
// it), so a delayed reply holds back what follows it, as on a serial line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/modem-sim/charset.h"
#include "bench/modem-sim/messages.h"
#include "bench/modem-sim/queries.h"

namespace modem_sim {

// Limits of the simulated modem.
inline constexpr std::size_t kMaxCommandLine = 512;  // longer lines: ERROR
inline constexpr std::size_t kMaxSmsText = 4096;     // bytes kept after "> "
inline constexpr int kMaxStorage = 255;              // storage slots at most
inline constexpr std::size_t kMaxLoggedCommands = 1'000'000;
inline constexpr std::size_t kMaxSentRecords = 200'000;

// Error codes the simulator answers with (3GPP 27.005 / 27.007).
inline constexpr int kCmsOperationNotAllowed = 302;
inline constexpr int kCmsInvalidTextParameter = 305;
inline constexpr int kCmsSimNotInserted = 310;
inline constexpr int kCmsInvalidIndex = 321;
inline constexpr int kCmeOperationNotAllowed = 3;
inline constexpr int kCmeBusy = 515;  // initialisation in progress

// Settings at power-on and the simulator's knobs.
struct Config {
  bool echo = true;                    // echo at power-on (and after every restart)
  Charset charset = Charset::pccp437;  // AT+CSCS at power-on (and after every restart)
  bool sim_present = true;             // SIM in the holder at power-on
  std::int64_t ready_delay_ms = 100;   // restart / insertion to "+WIND: 4"
  std::int64_t reply_delay_ms = 0;     // before every reply (slow modem)
  int rssi = 17;
  int ber = 99;
  int storage_slots = 30;
  int first_reference = 1;   // first +CMGS reference (then 0..255 round)
  int wind_mask = 9;         // kept across restarts, like the modem does
  bool length_check = true;  // refuse texts longer than one SMS
  // The network's time to take a message: between the text's Ctrl-Z and the
  // "+CMGS:" reply of a message that is sent (on top of reply_delay_ms).
  std::int64_t network_delay_ms = 0;
  // Answer the identity, storage and network queries of queries.h (other
  // SMS daemons make them); off, they get ERROR.
  bool answer_queries = false;
};

// Texts the modem writes.
std::string final_ok();                        // "\r\nOK\r\n"
std::string final_error();                     // "\r\nERROR\r\n"
std::string info_line(std::string_view line);  // "\r\n" line "\r\n"

// One fault with a count: < 0 forever, 0 off, > 0 that many more.
struct CountedFault {
  int remaining = 0;
  std::string prefix;  // upper case; "" matches every command
  std::string reply;   // the error fault's reply
  bool active() const { return remaining != 0; }
  void use() {
    if (remaining > 0) --remaining;
  }
};

struct Faults {
  CountedFault silence;
  CountedFault error;
  // Output cut into chunks.
  int split_remaining = 0;
  std::size_t split_size = 0;
  std::int64_t split_gap_ms = 0;
  // Replies delayed (on top of Config::reply_delay_ms).
  int slow_remaining = 0;
  std::int64_t slow_delay_ms = 0;
  // Bytes put before replies.
  int garbage_remaining = 0;
  std::string garbage;
  // "+WIND: 4" never announced.
  bool no_ready = false;
};

struct LoggedCommand {
  std::int64_t ms = 0;
  std::string line;
  std::string fault;  // "", "silence", "error"
};

struct SentRecord {
  std::int64_t ms = 0;
  std::string number;
  std::string raw;
  std::string text;
  std::string charset;  // "PCCP437", "GSM", "HEX"
  std::string csmp;
  std::string outcome;  // sent, refused, cancelled, silenced
  int reference = -1;
  std::string reply;
};

struct StoredMessage {
  bool used = false;
  bool read = false;
  IncomingMessage message;
};

// What inject() did.
struct InjectOutcome {
  bool ok = false;
  bool direct = false;
  int index = 0;
  std::string error;  // when !ok
};

class Modem {
 public:
  Modem(const Config& config, std::int64_t now_ms);

  // --- the serial line --------------------------------------------------
  // Bytes written by the daemon.
  void feed(std::string_view bytes, std::int64_t now_ms);
  // Applies what has fallen due and returns the bytes to write now.
  std::string take_due(std::int64_t now_ms);
  // When the next piece (or timed state change) falls due; nullopt: none.
  std::optional<std::int64_t> next_due() const;

  // --- the network and the test ------------------------------------------
  InjectOutcome inject(const IncomingMessage& message, Delivery delivery, std::int64_t now_ms);
  // Bytes to the daemon now (after what is queued).
  void emit(std::string_view bytes, std::int64_t now_ms);
  void remove_sim(std::int64_t now_ms);
  void insert_sim(std::int64_t now_ms);
  // A restart: settings back to power-on, "+WIND: 1", later "+WIND: 4".
  void restart(std::int64_t now_ms);

  Config& config() { return config_; }
  const Config& config() const { return config_; }
  Faults& faults() { return faults_; }
  void clear_storage();

  // --- records --------------------------------------------------------------
  const std::deque<LoggedCommand>& commands() const { return commands_; }
  // Commands dropped from the front of the log (it is bounded).
  std::size_t commands_dropped() const { return commands_dropped_; }
  const std::deque<SentRecord>& sent() const { return sent_; }
  std::size_t sent_dropped() const { return sent_dropped_; }
  const std::vector<StoredMessage>& storage() const { return storage_; }
  // Forgets the command log and the sent list; references start again.
  void reset_records();
  // Counts reset_records() calls: log positions before it mean nothing after.
  std::uint64_t records_epoch() const { return records_epoch_; }

  // --- state, for status and tests ----------------------------------------
  bool echo() const { return echo_; }
  int cmee() const { return cmee_; }
  int cmgf() const { return cmgf_; }
  int csdh() const { return csdh_; }
  const std::string& cnmi() const { return cnmi_; }
  Charset charset() const { return charset_; }
  const std::string& csmp() const { return csmp_; }
  bool sim_present() const { return sim_present_; }
  bool ready() const { return ready_; }
  int next_reference() const { return reference_; }
  bool in_text() const { return mode_ == Mode::text; }
  int stored_count() const;

 private:
  enum class Mode { command, text };
  struct Piece {
    std::int64_t due = 0;
    std::string bytes;
  };
  // The SIM turning ready after a restart or an insertion; void when a
  // later restart or removal changed the generation.
  struct ReadyTimer {
    std::int64_t due = 0;
    unsigned generation = 0;
  };

  void end_of_line(std::int64_t now);
  void execute(const std::string& line, std::int64_t now);
  void submit_text(bool cancelled, std::int64_t now);
  // Runs the fault schedule for a command; true when the command is taken
  // by a fault (silenced or answered with the error reply).
  bool fault_takes(const std::string& name, std::int64_t now, std::string* fault);
  // A reply to a command: slow, garbage and split faults apply; extra_ms
  // more (the network's delay) before it.
  void reply(std::string bytes, std::int64_t now, std::int64_t extra_ms = 0);
  // An indication or other unsolicited output: the split fault applies.
  void unsolicited(std::string bytes, std::int64_t now);
  void enqueue(std::string bytes, std::int64_t due, bool split);
  void flush_echo(std::int64_t now);
  void schedule_ready(std::int64_t now);
  void power_on_settings();
  void log_command(std::string line, std::string fault, std::int64_t now);
  void record_sent(SentRecord record);

  std::string cms_error(int code) const;
  std::string cme_error(int code) const;
  // Error for SMS commands that need the SIM; "" when they may go on.
  std::string sim_refusal() const;

  // Command handlers: the argument text after '=' (or "?" / "=?").
  std::string at_cmgs(const std::string& args, std::int64_t now);
  std::string at_cmgl(const std::string& args);
  std::string at_cmgr(const std::string& args);
  std::string at_cmgd(const std::string& args);
  std::string at_cscs(const std::string& suffix);
  std::string at_csmp(const std::string& suffix);
  std::string at_cnmi(const std::string& suffix);
  std::string at_csms(const std::string& suffix);
  std::string at_cfun(const std::string& suffix) const;
  std::string at_csq(const std::string& suffix) const;
  // A setting that is one integer from lo to hi: "?" and "=?" answered,
  // "=<n>" stored in *value; anything else refused.
  std::string at_int_setting(const char* name, int lo, int hi, const std::string& suffix, int* value) const;
  // The answer to "AT" followed by body (upper case) when it is no extended
  // command ("+..."); nullopt for an extended one.
  std::optional<std::string> basic_answer(const std::string& body);
  // The answer to an extended command name with its suffix.
  std::string extended_answer(const std::string& name, const std::string& suffix, std::int64_t now);
  // One of the queries of queries.h, when they are answered; "" otherwise.
  std::string query(const std::string& name, const std::string& suffix);
  std::string listing_entry(std::size_t slot, bool cmgl);
  int free_slot() const;

  Config config_;
  Faults faults_;

  // Line state.
  Mode mode_ = Mode::command;
  std::string line_;
  bool line_overflow_ = false;
  bool swallow_lf_ = false;  // an LF right after the CR that ended a line
  std::string text_;
  bool text_overflow_ = false;
  std::string cmgs_number_;

  // Settings (volatile ones return to power-on at a restart).
  bool echo_ = true;
  int cmee_ = 0;
  int cmgf_ = 0;
  int csdh_ = 0;
  int wuss_ = 0;
  int csms_ = 0;
  int wind_mask_ = 9;
  std::string cnmi_ = "0,0,0,0,0";
  int cnmi_mt_ = 0;
  Charset charset_ = Charset::pccp437;
  std::string csmp_ = "17,167,0,0";
  int csmp_dcs_ = 0;
  QuerySettings queries_;

  bool sim_present_ = true;
  bool ready_ = false;
  unsigned generation_ = 0;
  int reference_ = 1;

  std::vector<StoredMessage> storage_;
  std::deque<Piece> out_;
  std::vector<ReadyTimer> timers_;
  std::string echo_pending_;
  std::deque<LoggedCommand> commands_;
  std::size_t commands_dropped_ = 0;
  std::deque<SentRecord> sent_;
  std::size_t sent_dropped_ = 0;
  std::uint64_t records_epoch_ = 0;
};

}  // namespace modem_sim
