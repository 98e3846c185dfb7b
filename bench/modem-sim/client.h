// Client of the modem simulator's control channel.
//
// A `modem-sim` process plays one GSM modem on a pseudo-terminal and takes
// commands from tests (and from the demo) on a Unix stream socket, the path
// given to it with --control. This library wraps that channel: every call
// opens a connection, sends one command line, reads one reply line and
// closes; every call is bounded by the client's time-out (wait_for_command()
// by its own time-out plus the client's). Calls never throw: they return
// false or std::nullopt and leave the reason in last_error().
//
// Texts and numbers travel hex-encoded, so any byte is safe in either
// direction. The control protocol itself is described in docs/modem-sim.md.
//
// Typical use in a scenario test:
//
//   modem_sim::Client modem("/var/bench/modem-a.ctl");
//   ASSERT_TRUE(modem.wait_for_command("AT+CNMI=2,2,0,0,0", 5s));
//   modem_sim::IncomingSms sms;
//   sms.sender = "+123";
//   sms.text = "Hi";
//   ASSERT_TRUE(modem.inject_sms(sms));
//   ...
//   auto sent = modem.sent();       // what the daemon sent with AT+CMGS
//   auto lines = modem.commands();  // every command line, in order
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/modem-sim/types.h"  // Charset, Delivery, ScaForm, IncomingSms

namespace modem_sim {

using Millis = std::chrono::milliseconds;

// Where inject_sms() put the message.
struct InjectResult {
  bool direct = false;  // sent as "+CMT:" (false: stored)
  int index = 0;        // storage index when stored
};

// One message the daemon submitted with AT+CMGS=<number> ... Ctrl-Z/ESC.
struct SentSms {
  std::string number;  // the argument of AT+CMGS as written (quotes kept)
  std::string raw;     // every byte between the "> " prompt and Ctrl-Z/ESC
  // raw decoded by the character set in force and the dcs of AT+CSMP:
  // ISO-8859-1 for the default alphabet and 8-bit data, upper-case
  // hexadecimal UCS-2 for dcs 8. Empty when raw cannot be decoded (bad hex).
  std::string text;
  Charset charset = Charset::pccp437;  // AT+CSCS at the time of Ctrl-Z
  std::string csmp;                    // AT+CSMP in force, e.g. "1,167,0,8"
  // "sent" (answered +CMGS), "refused" (answered an error), "cancelled"
  // (ESC), "silenced" (swallowed by a silence fault).
  std::string outcome;
  int reference = -1;   // the +CMGS reference given, -1 if none
  std::string reply;    // the reply bytes the simulator answered with
  std::int64_t ms = 0;  // simulator time of the Ctrl-Z/ESC
};

// One command line the simulator received, in order. The text that follows
// a "> " prompt is logged as the pseudo-command "<ctrl-z>" (submitted) or
// "<esc>" (cancelled).
struct Command {
  std::size_t index = 0;  // position in the log, from 0
  std::int64_t ms = 0;    // simulator time (milliseconds since its start)
  std::string line;       // without the line end
  std::string fault;      // "" (answered normally), "silence" or "error"
};

// One piece of the byte transcript.
struct TranscriptEntry {
  std::int64_t us = 0;    // simulator time in microseconds
  bool to_modem = false;  // true: written by the daemon; false: by the modem
  std::string bytes;
};

// A message in the simulator's storage.
struct StoredSms {
  int index = 0;
  std::string status;  // "REC UNREAD" or "REC READ"
  std::string sender;
  std::string timestamp;
  int dcs = 0;
};

// The simulator's state as the daemon has left it.
struct Status {
  bool echo = true;
  int cmee = 0;
  int cmgf = 0;
  int csdh = 0;
  std::string cnmi;  // e.g. "2,2,0,0,0"
  Charset charset = Charset::pccp437;
  std::string csmp;
  bool sim_present = true;
  bool ready = false;  // the SIM is ready (what "+WIND: 4" announces)
  int rssi = 0;
  int ber = 0;
  int stored = 0;  // messages in the storage
  int next_reference = 0;
  bool in_text = false;  // waiting for the text after a "> " prompt
  std::int64_t network_delay_ms = 0;
};

// Faults. A count of forever applies until cleared.
inline constexpr int forever = -1;

class Client {
 public:
  explicit Client(std::string control_path, Millis timeout = Millis(5000));

  const std::string& path() const { return path_; }
  const std::string& last_error() const { return error_; }

  // True when the simulator answers.
  bool ping();
  // Polls ping() until it answers or the time-out passes.
  bool wait_until_up(Millis timeout);

  std::optional<Status> status();

  // --- the network side -------------------------------------------------
  // Delivers or stores an SMS. Fails when the storage is full or the text
  // cannot be converted (dcs 8 with a text that is not hexadecimal UCS-2).
  std::optional<InjectResult> inject_sms(const IncomingSms& sms);
  // Writes bytes to the daemon now, as the modem would (any indication,
  // garbage, a stray "+CMTI:").
  bool emit(const std::string& bytes);
  // The SIM is taken out: "+WIND: 0"; sends and storage commands are
  // refused until it is back.
  bool remove_sim();
  // The SIM is back: "+WIND: 1", then after the ready delay "+WIND: 4".
  bool insert_sim();
  // The modem restarts by itself, as after AT+CFUN=1 but unasked.
  bool restart();
  bool set_csq(int rssi, int ber);
  // Delay between a restart (or SIM insertion) and "+WIND: 4".
  bool set_ready_delay(Millis delay);
  // Whether AT+CMGS texts longer than one SMS are refused (default on).
  bool set_length_check(bool on);
  // The network's delay per sent message: between the text's Ctrl-Z and its
  // "+CMGS:" reply.
  bool set_network_delay(Millis delay);
  // Empties the message storage.
  bool clear_storage();
  std::optional<std::vector<StoredSms>> storage();

  // --- faults -----------------------------------------------------------
  // The next count command lines (only those that begin with prefix, case
  // ignored, when prefix is not empty) get no reply at all and are not
  // carried out. "<ctrl-z>" as prefix silences the reply to a message text.
  bool fault_silence(int count, const std::string& prefix = "");
  // The next count command lines (matching prefix as above) are answered
  // with reply instead of being carried out.
  bool fault_error(int count, const std::string& prefix = "", const std::string& reply = "\r\nERROR\r\n");
  // The next count pieces of output are cut into chunks of chunk_size
  // bytes, written gap apart.
  bool fault_split(std::size_t chunk_size, Millis gap, int count = forever);
  // The next count replies wait delay before they are written.
  bool fault_slow(Millis delay, int count = forever);
  // The next count replies are preceded by these bytes.
  bool fault_garbage(const std::string& bytes, int count = 1);
  // After restarts and SIM insertions, "+WIND: 4" is never sent (the modem
  // becomes ready all the same).
  bool fault_no_ready(bool on);
  // Clears one fault ("silence", "error", "split", "slow", "garbage",
  // "noready") or all of them ("all").
  bool clear_faults(const std::string& which = "all");

  // --- what happened ----------------------------------------------------
  // Lists from position `from` (as returned earlier) on.
  std::optional<std::vector<SentSms>> sent(std::size_t from = 0);
  std::optional<std::vector<Command>> commands(std::size_t from = 0);
  std::optional<std::vector<TranscriptEntry>> transcript(std::size_t from = 0);
  // Waits until `count` command lines matching pattern have been received at
  // log positions >= from; returns the last of them. Pattern: the whole line,
  // case ignored, where '*' stands for any run of characters and '?' for one.
  // Lines already received count, so wait_for_command("AT+CMGS=*", 5s) is
  // true at once after the first send.
  std::optional<Command> wait_for_command(const std::string& pattern, Millis timeout, std::size_t from = 0,
                                          std::size_t count = 1);
  // Waits until at least count messages were submitted (any outcome) and
  // returns them all.
  std::optional<std::vector<SentSms>> wait_for_sent(std::size_t count, Millis timeout);
  // Forgets the transcript, the command log and the sent list, and starts
  // the +CMGS references again. Faults, storage and settings stay.
  bool reset();

  // The transcript, readable: one line per piece, "<ms> >> <bytes>" for the
  // daemon's bytes, "<ms> << <bytes>" for the modem's, with \r, \n and other
  // control bytes escaped. For test failure messages.
  std::string transcript_text();

  // Sends one raw command line and returns the reply line (for commands
  // this class does not wrap). nullopt on a transport failure; an "error"
  // reply is returned as it stands.
  std::optional<std::string> request(const std::string& line, Millis extra_wait = Millis(0));

 private:
  // request() that fails unless the reply begins with "ok".
  std::optional<std::string> ok_request(const std::string& line, Millis extra_wait = Millis(0));

  std::string path_;
  Millis timeout_;
  std::string error_;
};

// Formats transcript entries as transcript_text() does.
std::string format_transcript(const std::vector<TranscriptEntry>& entries);

// Command line for starting a simulator (for harnesses):
// program --link LINK --control CONTROL [--transcript FILE] plus extra.
std::vector<std::string> command_line(const std::string& program, const std::string& link, const std::string& control,
                                      const std::string& transcript = "", const std::vector<std::string>& extra = {});

}  // namespace modem_sim
