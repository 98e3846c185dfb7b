// pagewright's contract with the rest of the appliance in one place: the
// files it reads and writes, the services it talks to, the fixed texts it
// prints, and the limits that callers can observe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pagewright {

// --- Command line and start-up ------------------------------------------------

// Rewritten by every run: the word count and the words of the call.
inline constexpr const char* trace_file = "/var/run/page_wright_test";
inline constexpr const char* usage_line_1 = "Error: Too few argument(s)";
inline constexpr const char* usage_line_2 = "Usage: pagewright <source.html> [...]";

// The Wi-Fi independence flag: set when this key's value begins with 'e'.
inline constexpr const char* wifi_ap_config = "/var/config/wifi_ap_config";
inline constexpr const char* wifi_independence_key = "wifi-ind-subnet";
inline constexpr char wifi_independence_on = 'e';

// The request path that sends an SMS instead of rendering a page.
inline constexpr std::string_view sendmsg_path = "/sendmsg";
// The send request buffer: 256 bytes, so at most 255 characters.
inline constexpr std::size_t sendmsg_request_size = 256;
// The request is "send-sms %s" with the first argument.
inline constexpr std::string_view sendmsg_request_prefix = "send-sms ";

// --- Templates and directives -------------------------------------------------

// A template is read in pieces of at most this many characters (a line
// reader with a 255-byte buffer).
inline constexpr std::size_t piece_max = 254;
inline constexpr char directive_delimiter = '~';
inline constexpr std::string_view get_prefix = "get ";
inline constexpr std::string_view webscript_prefix = "webscript ";

// Model blocks.
inline constexpr std::string_view model_block_start = "STARTTAG";
inline constexpr std::string_view model_block_end = "ENDTAG";
inline constexpr std::string_view model_block_eight = "eightmodems";
inline constexpr std::string_view model_block_four = "fourmodems";

// The argument string: 259 bytes, so at most 258 characters.
inline constexpr std::size_t argument_string_max = 258;
// One directive with the argument string appended (a directive holds at
// most piece_max - 2 characters, so both always fit).
inline constexpr std::size_t directive_buffer_size = 1024;
// Word list of a "webscript" directive.
inline constexpr std::size_t max_words = 10;

// --- Value service ("get" directives) -----------------------------------------

inline constexpr const char* value_service_address = "127.0.0.1";
inline constexpr std::uint16_t value_service_port = 32000;
inline constexpr std::size_t value_datagram_size = 1024;

// --- Dispatcher ---------------------------------------------------------------

// Appended to before the "sms_users" generator runs.
inline constexpr const char* sms_users_trace_file = "/var/run/mypagewright";
inline constexpr std::string_view sms_users_keyword = "sms_users";

// --- User context ---------------------------------------------------------------

inline constexpr const char* user_id_file = "/var/run/user_id";
inline constexpr const char* user_id_key = "id";

// The session user file: lines of at most 49 characters (a 50-byte line
// reader), among them "RADDR=<client address>" and "username=<name>".
inline constexpr const char* session_user_file = "/var/run/tmp_ses_file";
inline constexpr std::size_t session_line_limit = 49;
inline constexpr std::string_view remote_address_prefix = "RADDR=";
inline constexpr std::string_view user_name_prefix = "username=";
inline constexpr std::string_view administrator_user_name = "admin";

// The access check rewrites one of these with the user line that decided it.
inline constexpr const char* ordinary_access_trace = "/var/run/tmp";
inline constexpr const char* administrator_access_trace = "/var/run/tmpp";

// The signal file: line 1 the signal strength, line 2 the sent total, each
// read 255 characters at a time.
inline constexpr const char* signal_file = "/var/run/sigStrength";
inline constexpr std::size_t signal_line_read_size = 256;

// --- Shared page fragments ---------------------------------------------------------

// The API settings: these keys are "enable" when switched on.
inline constexpr const char* api_settings_file = "/var/config/api.conf";
inline constexpr const char* unicode_status_key = "unicode-status";
inline constexpr const char* extended_ascii_status_key = "extendedAscii-status";
inline constexpr std::string_view setting_enable = "enable";

// The CSV import page: the preview lines (read 1999 characters at a time),
// the trace of the last line's fields, and the format flag.
inline constexpr const char* csv_preview_file = "/var/run/max_filled_row";
inline constexpr std::size_t csv_line_read_size = 2000;
inline constexpr const char* csv_trace_file = "/var/run/hp_trg";
inline constexpr const char* csv_format_flag_file = "/var/run/csv_format";

// --- Modem daemons ------------------------------------------------------------------

// One 20-byte record per modem daemon, written by the daemon.
inline constexpr const char* pid_file = "/var/run/mdmrelay_pid_file";

// --- Configuration readers ----------------------------------------------------

// Settings files are read 255 characters (a 256-byte buffer) at a time.
inline constexpr std::size_t config_read_size = 256;

inline constexpr const char* boa_config_upgrade = "/var/upgrade/config/boa.conf";
inline constexpr const char* boa_config = "/var/config/boa.conf";
inline constexpr std::string_view boa_port_prefix = "Port ";
inline constexpr const char* default_web_port = "80";
// The web server port text is kept in a 512-byte buffer.
inline constexpr std::size_t web_port_max = 511;

// --- Product identity -----------------------------------------------------------

inline constexpr std::string_view wan_two_code = "-P2";
inline constexpr std::string_view wan_one_code = "-P1";
inline constexpr std::string_view wifi_one_code = "-Q1";
inline constexpr std::string_view wifi_two_code = "-Q2";

// --- Boot-loader model ----------------------------------------------------------

inline constexpr const char* boot_loader_query = "redboot_config -r -n model_number";
inline constexpr const char* boot_loader_answer = "/var/run/config-model";
// The answer's first line is read into 64 bytes: at most 63 characters.
inline constexpr std::size_t boot_loader_model_max = 63;
inline constexpr std::string_view boot_loader_ignored_prefix = "KBZVPN";
inline constexpr const char* boot_loader_auto = "AUTO";

// --- Product identity generators --------------------------------------------------

inline constexpr std::string_view model_info_wireless = "wireless";
inline constexpr std::string_view model_info_wifi_independent = "wifi-independant";

inline constexpr const char* prod_variant_single =
    "<input type=\"hidden\" name=\"prod_variant\" id=\"prod_variant\" value=\"GW1MD\">";
inline constexpr const char* prod_variant_multi =
    "<input type=\"hidden\" name=\"prod_variant\" id=\"prod_variant\" value=\"GW4MD-8MD\">";
inline constexpr const char* spec_prod_variant_one =
    "<input type=\"hidden\" name=\"spec_prod_variant\" id=\"spec_prod_variant\" value=\"GW1MD\">";
inline constexpr const char* spec_prod_variant_four =
    "<input type=\"hidden\" name=\"spec_prod_variant\" id=\"spec_prod_variant\" value=\"GW4MD\">";
inline constexpr const char* spec_prod_variant_eight =
    "<input type=\"hidden\" name=\"spec_prod_variant\" id=\"spec_prod_variant\" value=\"GW8MD\">";

}  // namespace pagewright
