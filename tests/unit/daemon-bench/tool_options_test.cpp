// Every bench tool answers for its options alike: "--help" prints its usage
// on standard output and exits 0; an option it does not take prints the
// usage on standard error and exits 2, before the tool does anything else.
#include "tests/support/box_test.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::chrono_literals;

enum class Where { build, source };

struct Tool {
  Where where;
  const char* path;             // below the build or the source folder
  const char* usage;            // how its usage begins
  bool refuses_unknown = true;  // false: it takes any arguments
};

const Tool tools[] = {
    // clang-format off
    {Where::build, "bench/stand-ins/load-distributor/load-distributor", "usage: load-distributor"},
    {Where::build, "bench/stand-ins/sms-server/sms-server", "usage: sms-server"},
    {Where::build, "bench/appliance/appliance", "usage: appliance"},
    {Where::build, "bench/appliance/appliance-phone", "usage: appliance-phone"},
    {Where::build, "bench/doubles/daemon-double/mdmrelay", "usage: mdmrelay"},
    {Where::build, "bench/benchmarks/page-benchmark/page-bench-runner", "usage: page-bench-runner"},
    {Where::build, "bench/doubles/sql-display-double/sql-display-double", "usage: sql-display-double"},
    {Where::build, "bench/common/appliance-setup/appliance-setup", "usage: appliance-setup"},
    {Where::build, "bench/stand-ins/syslog-listener/syslog-listener", "usage: syslog-listener"},
    {Where::build, "bench/web-front/web-cgi", "usage: web-cgi"},
    {Where::build, "bench/stand-ins/value-service/value-service", "usage: value-service"},
    {Where::build, "bench/doubles/sms-report-listener/sms-report-listener", "usage: sms-report-listener"},
    {Where::build, "bench/benchmarks/daemon-benchmark/daemon-benchmark", "usage: daemon-benchmark"},
    {Where::build, "bench/box/appliance-box", "usage: appliance-box"},
    {Where::build, "bench/doubles/sms-server-double/sms-server-double", "usage: sms-server-double"},
    // The boot-loader stand-in takes whatever the pages pass it.
    {Where::build, "bench/bin/redboot_config", "usage: redboot_config", false},
    {Where::source, "bench/benchmarks/daemon-benchmark/daemon-benchmark", "usage: bench/benchmarks/daemon-benchmark/daemon-benchmark"},
    {Where::source, "bench/benchmarks/page-benchmark/page-benchmark", "usage: bench/benchmarks/page-benchmark/page-benchmark"},
    // clang-format on
};

std::string path_of(const Tool& t) {
  return t.where == Where::build ? testsupport::binary(t.path) : std::string(GW_SOURCE_DIR) + "/" + t.path;
}

TEST(BenchTools, HelpPrintsTheUsageAndAnUnknownOptionIsRefused) {
  for (const Tool& t : tools) {
    const std::string path = path_of(t);
    SCOPED_TRACE(path);
    const auto help = testsupport::run({path, "--help"}, 10s);
    EXPECT_EQ(help.status, 0);
    EXPECT_FALSE(help.timed_out);
    EXPECT_TRUE(help.out.starts_with(t.usage)) << help.out;
    if (!t.refuses_unknown) continue;
    const auto unknown = testsupport::run({path, "--no-such-option"}, 10s);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_FALSE(unknown.timed_out);
    EXPECT_EQ(unknown.out, "");
    EXPECT_NE(unknown.err.find("usage"), std::string::npos) << unknown.err;
  }
}

}  // namespace
