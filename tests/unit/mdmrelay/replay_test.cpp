// A replay of odd inputs through the parsers of outside input and through
// the daemon: modem text, command datagrams and job files from the corpus
// (tests/unit/mdmrelay/corpus), each also cut short and with bytes changed.
// Under the sanitizers this catches reads past the end, overflows and
// hangs; the daemon must take every input and go on.
#include "mdmrelay/wire/records.h"
#include "mdmrelay/wire/replies.h"
#include "mdmrelay/wire/reply_end.h"
#include "tests/unit/mdmrelay/fake_modem.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using fake::Rig;

std::vector<std::pair<std::string, std::string>> corpus(const std::string& kind) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& e : std::filesystem::directory_iterator(std::string(MDMRELAY_CORPUS) + "/" + kind)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    out.emplace_back(e.path().filename().string(), s.str());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The entry, its cuts and a fixed set of changed bytes.
std::vector<std::string> variants(const std::string& bytes) {
  std::vector<std::string> out{bytes};
  const std::size_t step = std::max<std::size_t>(1, bytes.size() / 12);
  for (std::size_t cut = 0; cut < bytes.size(); cut += step) out.push_back(bytes.substr(0, cut));
  std::uint32_t x = 2463534242u;
  auto next = [&] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  static const char interesting[] = {'\0', '\r', '\n', '"', ',', '+', ':', ' ', '^', '|', '\x1a', '\xff'};
  for (int i = 0; i < 16 && !bytes.empty(); ++i) {
    std::string v = bytes;
    for (int k = 0; k < 3; ++k) v[next() % v.size()] = interesting[next() % sizeof interesting];
    out.push_back(v);
  }
  out.push_back(bytes + bytes + bytes);
  return out;
}

// Every variant as pure input, as unsolicited output and as the answer to
// a message, in one exchange.
void replay_modem_text(mdmrelay::Exchange exchange) {
  Rig rig;
  rig.d().link().set_exchange(exchange);
  rig.start();
  for (const auto& [name, bytes] : corpus("modem")) {
    SCOPED_TRACE(name);
    for (const std::string& v : variants(bytes)) {
      // The pure readers.
      (void)mdmrelay::check_response(v);
      (void)mdmrelay::parse_wind(v);
      for (const auto& block : mdmrelay::find_messages(v)) (void)mdmrelay::parse_message(block);
      (void)mdmrelay::parse_cmt(v);
      (void)mdmrelay::send_reply_code(v);
      (void)mdmrelay::parse_cmgr(v);
      (void)mdmrelay::parse_cmgl(v);
      (void)mdmrelay::parse_csq(v, "+CSQ");
      (void)mdmrelay::parse_cmti(v);
      (void)mdmrelay::decode_hex_text(v);
      for (const auto end : {mdmrelay::ReplyEnd::final_result, mdmrelay::ReplyEnd::prompt_or_error,
                             mdmrelay::ReplyEnd::send_result, mdmrelay::ReplyEnd::unsolicited})
        (void)mdmrelay::reply_complete(v, end);
      // Unsolicited, and as the answer to a message.
      rig.modem.output = v;
      rig.pass();
      rig.modem.hook = [&v](const std::string& line) -> std::optional<std::string> {
        if (line.rfind("<text>", 0) == 0) return v;
        return std::nullopt;
      };
      rig.command("message 1^|^+49^|^0^|^2^|^Hi");
      rig.modem.hook = nullptr;
      rig.d().setup().handle_wind_indication("\r\n+WIND: 4\r\n");
      rig.drain(20);
    }
  }
  EXPECT_TRUE(rig.d().sim_ready());
}

TEST(Replay, ModemText) {
  replay_modem_text(mdmrelay::Exchange::timed);
  replay_modem_text(mdmrelay::Exchange::complete);
}

TEST(Replay, CommandDatagrams) {
  Rig rig;
  rig.start();
  for (const auto& [name, bytes] : corpus("datagram"))
    for (const std::string& v : variants(bytes)) {
      rig.command(v);
      rig.drain(20);
    }
  EXPECT_EQ(rig.d().queue_length(), 0u);
}

TEST(Replay, JobFiles) {
  Rig rig;
  rig.start();
  int n = 0;
  for (const auto& [name, bytes] : corpus("job"))
    for (const std::string& v : variants(bytes)) {
      const std::string path = "/var/spool/sms/r" + std::to_string(n++);
      rig.write(path, v);
      const std::size_t reports = rig.host.ld.size();
      rig.command(rig.path(path));
      rig.drain(40);
      // Every job file is served or dropped, reported once and deleted.
      EXPECT_EQ(rig.host.ld.size(), reports + 1) << name;
      EXPECT_FALSE(std::filesystem::exists(rig.path(path))) << name;
    }
  EXPECT_FALSE(std::filesystem::exists(rig.path("/var/run/unfinished_jobs.0")));
}

}  // namespace
