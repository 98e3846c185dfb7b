// The configuration readers and the boot-loader query against real files
// and the boot-loader stand-in, in the box.
#include "page_case.h"

#include "pagewright/services/config_reader.h"
#include "pagewright/services/product_identity.h"

#include <cstdlib>

using namespace pagecase;
using namespace pagewright;

namespace {

using Readers = testsupport::BoxTest;

TEST_F(Readers, ConfigurationReader) {
  write_file("/var/config/a.conf", "idle=1\nid =2\nid=first\nid=second\nlast=no newline");
  std::string v = "untouched";
  EXPECT_EQ(read_config("/var/config/a.conf", "id", v), 1);
  EXPECT_EQ(v, "first");
  EXPECT_EQ(read_config("/var/config/a.conf", "last", v), 1);
  EXPECT_EQ(v, "no newline");
  v = "untouched";
  EXPECT_EQ(read_config("/var/config/a.conf", "absent", v), 0);
  EXPECT_EQ(read_config("/var/config/missing.conf", "id", v), 0);
  EXPECT_EQ(v, "untouched");
  // A value longer than the wifi flag's old 32-byte buffer is read whole.
  const std::string long_value(200, 'e');
  write_file("/var/config/b.conf", "k=" + long_value + "\n");
  EXPECT_EQ(read_config("/var/config/b.conf", "k", v), 1);
  EXPECT_EQ(v, long_value);
}

TEST_F(Readers, WebServerPort) {
  EXPECT_EQ(web_server_port(), "80");
  write_file("/var/config/boa.conf", "# boa\nPort 8080\nPort 9\n");
  EXPECT_EQ(web_server_port(), "8080");
  // The upgrade configuration wins when it exists, even without a Port line.
  write_file("/var/upgrade/config/boa.conf", "User nobody\n");
  EXPECT_EQ(web_server_port(), "80");
  write_file("/var/upgrade/config/boa.conf", "Port 81\n");
  EXPECT_EQ(web_server_port(), "81");
}

TEST_F(Readers, ProductIdentityAndWifiFlagFromTheirFiles) {
  EXPECT_EQ(load_product_identity().model_number, 1);
  write_file("/var/run/model-no", "X-P2-Q1\n");
  ProductIdentity id = load_product_identity();
  EXPECT_EQ(id.model_number, 2);
  EXPECT_EQ(id.wan_count, 2);
  EXPECT_EQ(id.wifi_variant, 1);
  write_file("/var/run/model-no", "");
  id = load_product_identity();
  EXPECT_EQ(id.model_number, 1);
  EXPECT_EQ(id.wifi_variant, 0);

  EXPECT_FALSE(read_wifi_independence());
  write_file("/var/config/wifi_ap_config", "wifi-ind-subnet=enable\n");
  EXPECT_TRUE(read_wifi_independence());
  write_file("/var/config/wifi_ap_config", "wifi-ind-subnet=\n");
  EXPECT_FALSE(read_wifi_independence());
}

// Sets PATH for the shell of boot_loader_model while alive.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& path) {
    if (const char* old = std::getenv("PATH")) old_ = old;
    ::setenv("PATH", path.c_str(), 1);
  }
  ~ScopedPath() { ::setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_ = "/usr/bin:/bin";
};

TEST_F(Readers, BootLoaderModelRunsTheToolThroughTheShell) {
  ScopedPath tools(path_with_bench_tools());
  struct Case {
    const char* answer;  // nullptr: the tool prints nothing
    const char* model;
  } cases[] = {
      // clang-format off
      {"GW8-MDM-R2\n", "GW8-MDM-R2"},
      {"KBZVPN-7\n", "AUTO"},
      {"AUTO\n", "AUTO"},
      {"", "AUTO"},
      {nullptr, "AUTO"},
      // clang-format on
  };
  for (const Case& c : cases) {
    ::unlink("/var/bench/redboot_model");
    if (c.answer != nullptr) write_file("/var/bench/redboot_model", c.answer);
    std::string model = "old";
    EXPECT_EQ(boot_loader_model(model), 1);
    EXPECT_EQ(model, c.model) << (c.answer ? c.answer : "no answer");
  }
  EXPECT_EQ(read_file("/var/bench/redboot_config.calls"),
            "-r -n model_number \n-r -n model_number \n-r -n model_number \n"
            "-r -n model_number \n-r -n model_number \n");
  // No tool at all: the shell leaves an empty answer file.
  ScopedPath none("/nonexistent");
  std::string model;
  EXPECT_EQ(boot_loader_model(model), 1);
  EXPECT_EQ(model, "AUTO");
}

}  // namespace
