// Placeholder bodies; the control channel lands behind this interface.
#include "bench/modem-sim/client.h"

namespace modem_sim {

const char* charset_name(Charset c) {
  switch (c) {
    case Charset::gsm: return "GSM";
    case Charset::hex: return "HEX";
    case Charset::pccp437: break;
  }
  return "PCCP437";
}

Client::Client(std::string control_path, Millis timeout)
    : path_(std::move(control_path)), timeout_(timeout) {}

namespace {
const char kNotYet[] = "not implemented yet";
}

bool Client::ping() { error_ = kNotYet; return false; }
bool Client::wait_until_up(Millis) { error_ = kNotYet; return false; }
std::optional<Status> Client::status() { error_ = kNotYet; return std::nullopt; }
std::optional<InjectResult> Client::inject_sms(const IncomingSms&) { error_ = kNotYet; return std::nullopt; }
bool Client::emit(const std::string&) { error_ = kNotYet; return false; }
bool Client::remove_sim() { error_ = kNotYet; return false; }
bool Client::insert_sim() { error_ = kNotYet; return false; }
bool Client::restart() { error_ = kNotYet; return false; }
bool Client::set_csq(int, int) { error_ = kNotYet; return false; }
bool Client::set_ready_delay(Millis) { error_ = kNotYet; return false; }
bool Client::set_length_check(bool) { error_ = kNotYet; return false; }
bool Client::clear_storage() { error_ = kNotYet; return false; }
std::optional<std::vector<StoredSms>> Client::storage() { error_ = kNotYet; return std::nullopt; }
bool Client::fault_silence(int, const std::string&) { error_ = kNotYet; return false; }
bool Client::fault_error(int, const std::string&, const std::string&) { error_ = kNotYet; return false; }
bool Client::fault_split(std::size_t, Millis, int) { error_ = kNotYet; return false; }
bool Client::fault_slow(Millis, int) { error_ = kNotYet; return false; }
bool Client::fault_garbage(const std::string&, int) { error_ = kNotYet; return false; }
bool Client::fault_no_ready(bool) { error_ = kNotYet; return false; }
bool Client::clear_faults(const std::string&) { error_ = kNotYet; return false; }
std::optional<std::vector<SentSms>> Client::sent(std::size_t) { error_ = kNotYet; return std::nullopt; }
std::optional<std::vector<Command>> Client::commands(std::size_t) { error_ = kNotYet; return std::nullopt; }
std::optional<std::vector<TranscriptEntry>> Client::transcript(std::size_t) { error_ = kNotYet; return std::nullopt; }
std::optional<Command> Client::wait_for_command(const std::string&, Millis, std::size_t, std::size_t) { error_ = kNotYet; return std::nullopt; }
std::optional<std::vector<SentSms>> Client::wait_for_sent(std::size_t, Millis) { error_ = kNotYet; return std::nullopt; }
bool Client::reset() { error_ = kNotYet; return false; }
std::string Client::transcript_text() { return ""; }
std::optional<std::string> Client::request(const std::string&, Millis) { error_ = kNotYet; return std::nullopt; }
std::optional<std::string> Client::ok_request(const std::string&, Millis) { error_ = kNotYet; return std::nullopt; }

std::string format_transcript(const std::vector<TranscriptEntry>&) { return ""; }

std::vector<std::string> command_line(const std::string& program, const std::string& link,
                                      const std::string& control, const std::string& transcript,
                                      const std::vector<std::string>& extra) {
  std::vector<std::string> argv{program, "--link", link, "--control", control};
  if (!transcript.empty()) {
    argv.push_back("--transcript");
    argv.push_back(transcript);
  }
  argv.insert(argv.end(), extra.begin(), extra.end());
  return argv;
}

}  // namespace modem_sim
