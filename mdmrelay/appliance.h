// The daemon's contract with the rest of the appliance, in one place: paths,
// ports, commands, texts and the limits of its fields.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace mdmrelay {

// ---- Files ---------------------------------------------------------------

inline constexpr std::string_view pid_file = "/var/run/mdmrelay_pid_file";
// Per-modem files: the prefix, the modem index in decimal, the suffix.
inline constexpr std::string_view stats_file_prefix = "/var/run/sms_stats_modem";
inline constexpr std::string_view reregister_file_prefix = "/var/run/reregister_now.";
inline constexpr std::string_view initstrings_file_prefix = "/var/config/mdm";
inline constexpr std::string_view initstrings_file_suffix = "_initstrings";
inline constexpr std::string_view international_dialing_file = "/var/config/international_dialing";
inline constexpr std::string_view mung_file = "/var/config/mung.conf";
inline constexpr std::string_view http_server_conf_file = "/var/config/http_server_conf";
inline constexpr std::string_view sms_server_socket = "/var/run/UNIXSOCKET";
inline constexpr std::string_view ld_fifo = "/var/run/LD_FIFO";

// Unfinished jobs, one list per modem ("/var/run/unfinished_jobs.<index>"),
// each line carrying the job's own resume position; updates of all daemons
// are serialised by an advisory lock on one lock file.
inline constexpr std::string_view unfinished_jobs_prefix = "/var/run/unfinished_jobs.";
inline constexpr std::string_view unfinished_jobs_lock = "/var/run/unfinished_jobs.lock";

// The daemon's own settings (key=value lines).
inline constexpr std::string_view settings_file = "/var/config/mdmrelay.conf";
// Job files are accepted only directly inside this directory.
inline constexpr std::string_view job_dir_key = "job_dir";
inline constexpr std::string_view default_job_dir = "/var/spool/sms";

// The signal-strength marker in the job queue (no file is read).
inline constexpr std::string_view signal_strength_marker = "/var/config/signal_strength";

// ---- Shared memory --------------------------------------------------------

inline constexpr int status_segment_key = 99;  // one status byte per modem
inline constexpr int hint_segment_key = 9;     // encoding of the next direct message
inline constexpr std::size_t hint_segment_size = 5;

// ---- Ports ----------------------------------------------------------------

inline constexpr int command_port_base = 40403;  // + modem index 0..6
inline constexpr int command_port_last = 40411;  // modem index 7 (40410 unused)
constexpr int command_port(int modem_index) {
  return modem_index == 7 ? command_port_last : command_port_base + modem_index;
}

// ---- Limits of the fields -------------------------------------------------

// A reply read takes at most this many bytes; the rest waits for the next read.
inline constexpr std::size_t general_reply_max = 599;
// A read of the reply to a command sent until its OK takes at most this.
inline constexpr std::size_t command_reply_max = 299;
inline constexpr std::size_t ind_look_max = 128;  // one look for "IND: 4"
inline constexpr std::size_t initstring_reply_max = 127;
// An init-strings line is read in pieces of at most this many characters;
// a longer line goes on in the next piece.
inline constexpr std::size_t initstring_line_max = 126;
// A read that ends inside a received message goes on up to this size.
inline constexpr std::size_t message_read_max = std::size_t{64} * 1024;
// The unread-message listing is read in at most five reads of at most 2047
// bytes each; what comes after them is not read as part of the listing.
inline constexpr std::size_t sweep_chunk_max = 2047;
inline constexpr std::size_t sweep_max_chunks = 5;
inline constexpr std::size_t delete_all_reply_max = 299;
// A command-port datagram holds at most this many bytes; a longer one is
// refused whole.
inline constexpr std::size_t datagram_max = 2047;
inline constexpr std::size_t number_max = 50;          // destination / sender
inline constexpr std::size_t number_record_size = 50;  // job file number record
inline constexpr std::size_t job_path_max = 51;        // queue node path
inline constexpr std::size_t query_command_max = 49;
inline constexpr std::size_t sig_val_max = 99;
inline constexpr std::size_t sim_status_max = 29;
// A hexadecimal text decodes to at most this many bytes; the rest is dropped.
inline constexpr std::size_t decoded_hex_max = 280;
inline constexpr std::size_t sms_report_max = 649;
// A line of the international-dialing file is read in pieces of at most this
// many characters.
inline constexpr std::size_t dialing_line_max = 29;
inline constexpr std::size_t sim_number_max = 127;
inline constexpr std::size_t settings_value_max = 1023;
// More parts than an 8-bit part number counts are refused.
inline constexpr int max_parts = 255;
// Direct messages held while the SIM is not ready.
inline constexpr std::size_t max_pending_messages = 64;
// Settings and list files are read up to this size.
inline constexpr std::size_t settings_file_max = std::size_t{64} * 1024;
// Jobs a daemon holds (queued, in hand or set aside); more are refused. The
// unfinished-jobs list is rewritten whole after every number served, and a
// list of this many jobs stays well inside what the daemon reads back.
inline constexpr std::size_t max_queued_jobs = 512;
inline constexpr std::size_t unfinished_line_max = 10 + 1 + 10 + 1 + 2 + 1 + job_path_max + 1;
static_assert(max_queued_jobs * unfinished_line_max <= settings_file_max,
              "a full unfinished-jobs list is read back whole");
// Text of a job file read into memory: a longer text needs more than 255
// parts in every encoding and is refused whatever follows.
inline constexpr std::size_t job_text_max = std::size_t{64} * 1024;
static_assert(std::size_t{max_parts} * 256 < job_text_max, "256: the text of the largest part (UCS2 hex)");

// ---- Texts ----------------------------------------------------------------

inline constexpr std::array<std::string_view, 8> init_table = {
    "ATE0", "AT+CMEE=1", "AT+CMGF=1", "AT+CSDH=1", "AT+WUSS=1", "AT+CSMS=0", "AT+WIND=9", "AT+CNMI=2,2,0,0,0"};
inline constexpr std::string_view cnmi_command = "AT+CNMI=2,2,0,0,0";
inline constexpr std::string_view default_reset_command = "AT+CFUN=0";
inline constexpr std::string_view reregister_reset_command = "AT+CFUN=1";
inline constexpr std::string_view default_query_command = "AT+CSQ";
inline constexpr std::string_view list_unread_command = "AT+CMGL=\"REC UNREAD\"";
inline constexpr std::string_view delete_all_command = "AT+CMGD=1,4";
// The modem settings of each character-set row: 0 PCCP437, 1 GSM, 2 HEX.
inline constexpr std::array<std::string_view, 3> parameters_commands = {"AT+CSMP=1,167,0,0", "AT+CSMP=1,167,0,4",
                                                                        "AT+CSMP=1,167,0,8"};
inline constexpr std::array<std::string_view, 3> charset_commands = {"AT+CSCS=\"PCCP437\"", "AT+CSCS=\"GSM\"",
                                                                     "AT+CSCS=\"HEX\""};
inline constexpr std::string_view send_command = "AT+CMGS";
inline constexpr std::string_view read_command = "AT+CMGR";
inline constexpr std::string_view delete_command = "AT+CMGD";
inline constexpr char ctrl_z = '\x1a';
inline constexpr char esc = '\x1b';
// Bytes that end a command line or a text entry.
inline constexpr std::string_view command_breakers = "\r\n\x1a\x1b";
// What stands in for Ctrl-Z and ESC in a text of encoding 0 or 1.
inline constexpr char text_breaker_stand_in = '?';
// Written once at start-up, before the reset.
inline constexpr std::string_view cancel_text_entry = "\x1b\r";
// The board driver's reset requests.
inline constexpr unsigned long reset_request_single = 0x545F;
inline constexpr unsigned long reset_request_multi = 0x5462;
inline constexpr std::array<int, 4> reset_argument_four = {0, 2, 4, 6};

inline constexpr std::string_view loopback_text = "TIMESETTINGS_LOOP_BACK_MSG";

inline constexpr std::string_view status_no_sim = "Disabled - No SIM";
inline constexpr std::string_view status_inactive = "Disabled - SIM Inactive";
inline constexpr std::string_view status_enabled = "Enabled";

inline constexpr std::string_view international_refusal =
    "International messaging is disabled, message cannot be sent.";

inline constexpr std::string_view not_hex_refusal = "Message text is not hexadecimal, message cannot be sent.";
inline constexpr std::string_view no_length_refusal = "Message length is not positive, message cannot be sent.";
inline constexpr std::string_view no_text_refusal = "Message has no text, message cannot be sent.";
inline constexpr std::string_view short_text_refusal =
    "Message text is shorter than its declared length, message cannot be sent.";

// The job id reported for a SIGUSR2 set-aside while the SIM is ready.
inline constexpr unsigned all_ones_job_id = 4294967295u;

}  // namespace mdmrelay
