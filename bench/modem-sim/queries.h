// The identity, storage and network queries that general-purpose SMS
// daemons make at start-up and between messages (AT+CGMI, AT+CPIN?,
// AT+CPMS, AT+CREG?, AT+COPS?, ...), answered with the simulated modem's
// fixed identity. The modem answers them only when Config::answer_queries
// is set; otherwise they get ERROR, like every command it does not know.
// Pure: the modem passes its state and writes the answer.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace modem_sim {

// What the simulated modem says about itself and its network.
namespace identity {
inline constexpr const char* manufacturer = "EMU";
inline constexpr const char* model = "MODEM-1";
inline constexpr const char* revision = "1.0.0";
inline constexpr const char* imei = "351234567890123";
inline constexpr const char* imsi = "234150000000001";
inline constexpr const char* operator_long = "EMU NET";
inline constexpr const char* operator_short = "EMU";
inline constexpr const char* operator_numeric = "23415";
inline constexpr const char* location_area = "00A1";
inline constexpr const char* cell = "1B2C";
inline constexpr const char* service_centre = "+447700000000";
inline constexpr int battery_charge = 100;  // +CBC: 0,100 (powered by battery, full)
}  // namespace identity

// Error codes of these queries (3GPP 27.007).
inline constexpr int kCmeSimNotInserted = 10;

// AT+COPS formats of the operator name.
enum class OperatorFormat { long_name = 0, short_name = 1, numeric = 2 };

// Settings the queries change; back to these at power-on and restarts.
struct QuerySettings {
  int creg = 0;   // AT+CREG=<n>: 2 adds the location area and cell to "+CREG:"
  int cgreg = 0;  // AT+CGREG=<n>, the same for "+CGREG:"
  int cgatt = 1;  // packet service attached
  int cusd = 0;
  int cmms = 0;
  OperatorFormat cops_format = OperatorFormat::long_name;
  std::string service_centre = identity::service_centre;
  int service_centre_type = 145;
  std::array<std::string, 3> memories = {"SM", "SM", "SM"};  // AT+CPMS read, write, receive
};

// The modem's state the answers depend on.
struct QueryContext {
  bool sim_present = true;
  bool ready = true;  // the SIM is ready: registered on the network
  int stored = 0;     // messages in the storage
  int slots = 0;      // storage slots
};

struct QueryAnswer {
  enum class Kind {
    text,       // `text` is the whole answer (info lines and OK)
    cme_error,  // +CME ERROR: <code> (ERROR with AT+CMEE=0)
    cms_error,  // +CMS ERROR: <code>
  };
  Kind kind = Kind::text;
  std::string text;
  int code = 0;
};

// The answer to the command `name` (upper case, "+CGMI") with what follows
// it (`suffix`: "", "?", "=?" or "=<args>"); nullopt when it is none of
// these queries. Setting commands change `settings`.
std::optional<QueryAnswer> answer_query(const std::string& name, const std::string& suffix, QuerySettings& settings,
                                        const QueryContext& context);

}  // namespace modem_sim
