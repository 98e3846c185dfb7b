// What pagewright relies on when it talks to the SMS server, and the run
// files that go with those requests: address, port, verbs, request texts,
// reply texts, result files, limits, paths.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pagewright {

// The SMS server.
inline constexpr const char* sms_server_address = "127.0.0.1";
inline constexpr std::uint16_t sms_server_port = 20205;

// A reply to the request client counts at most this many bytes.
inline constexpr std::size_t sms_reply_limit = 1024;
// A reply to cli_set_parameter counts at most this many bytes.
inline constexpr std::size_t cli_reply_limit = 1023;

// The length datagram is 6 bytes: the request's length in at most five
// digits, then zero bytes.
inline constexpr std::size_t length_buffer_size = 6;
// The largest request text that can travel: the largest UDP payload over
// IPv4. Its length always fits the five digits of the length datagram.
inline constexpr std::size_t max_request_size = 65507;

// Result files: at most 511 bytes of a record body count; the record that begins with the total prefix
// carries the number of entries matching the request and ends the file.
inline constexpr std::size_t result_body_limit = 511;
inline constexpr std::string_view total_prefix = "MAX_ELEMENTS=";
// The record length is followed by this many bytes that readers skip.
inline constexpr std::size_t result_skipped_bytes = 3;
// The group listing's lines are read 51 characters at a time.
inline constexpr std::size_t group_line_limit = 51;

// A reply that holds this text anywhere is an error reply.
inline constexpr std::string_view error_marker = "ERROR";

// cli_set_parameter's answer when no login session has the identity.
inline constexpr const char* no_session_reply = "TIMEOUT";

// Requests that begin with one of these (each compared over its own length)
// go to the SMS server; cli_set_parameter sends any other to the value
// service.
inline constexpr std::array<std::string_view, 10> sms_verbs = {
    "get-sms",         "add-sms", "del-sms",   "send-sms",     "edit-sms",
    "sms-modem-reset", "CSVFILE", "CSVEXPORT", "set-sms-http", "sms-jobs-cancel"};

// --- Requests and the files the server fills for them ---------------------------

// Lists and totals.
inline constexpr std::string_view phone_book_request = "get-sms phone_book ";
inline constexpr std::string_view sort_request = "sort-address-book ";
inline constexpr std::string_view groups_list_request = "get-sms groups ";
inline constexpr std::string_view group_members_request = "get-sms group ";
inline constexpr std::string_view total_entries_request = "get-sms total-entries ";
inline constexpr const char* trigger_total_request = "get-sms total-entries trigger^|^sms^|^";

// The current order of the address book, kept by the server; only its first
// line (up to 7 characters) is read.
inline constexpr const char* sort_status_file = "/var/AddressBook/sort_status";
inline constexpr std::size_t sort_status_line_limit = 7;
// The result file of the last address-book listing, read by the
// single-entry pages.
inline constexpr const char* response_file = "/var/run/RESPONSE_FILE";

// The server rewrites each of these files on its request; the pages read
// them whatever the answer (the edit pages as the last list left them).
inline constexpr std::string_view trigger_list_request = "get-sms trigger sms^|^";
inline constexpr const char* trigger_edit_file = "/var/config/trigger_broadcast_tmp";
inline constexpr std::string_view authentic_list_request = "get-sms trigger auth-list^|^";
inline constexpr const char* authentic_list_file = "/var/config/authenticate_list_tmp";
inline constexpr std::string_view preconf_request = "get-sms trigger preconf_sms^|^";
inline constexpr const char* preconf_file = "/var/config/preconf_sms_tmp";
inline constexpr std::string_view ctrl_data_request = "get-sms trigger ctrl_data^|^";
inline constexpr const char* ctrl_data_file = "/var/config/trigger_ctrl_tmp";

// The authenticate field of a trigger record when authentication is on.
inline constexpr std::string_view authenticate_on = "YES";

// Login records written by the web server's login handling.
inline constexpr const char* session_file = "/var/run/.session_file";
// Its first line is the number of send jobs still pending.
inline constexpr const char* job_stats_file = "/var/run/job_stats_file";
// The pending-jobs check reads at most this many characters of that line.
inline constexpr std::size_t job_stats_line_limit = 9;

// How long a request waits for the reply before it gives up: a silent
// server must not hang the page. Tests shorten the wait with the
// environment variable below (milliseconds, 1 to max_reply_timeout); the
// appliance never sets it.
inline constexpr std::chrono::milliseconds sms_default_reply_timeout{5000};
inline constexpr const char* sms_timeout_variable = "PAGEWRIGHT_SMS_TIMEOUT_MS";

// The login session identity of a "/sendmsg" request, set by the web front
// from the request's login session (decimal, 32 bits).
inline constexpr const char* session_identity_variable = "PAGEWRIGHT_SESSION_ID";

}  // namespace pagewright
