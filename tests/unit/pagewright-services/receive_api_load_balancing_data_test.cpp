// The load-balancing file's lines and the job distribution lines.
#include "pagewright/services/receive_api_load_balancing_data.h"

#include <gtest/gtest.h>

namespace {

using namespace pagewright;

TEST(LoadBalancingFile, SlaveSettingLookup) {
  // The two slave1 lines disagree in each field, so the expectations below show that the first one
  // wins. The slave10 line stands for a name that merely begins like another.
  const std::string conf =
      "master enable admin pw 10.0.0.1 2040\n"
      "slave1 enable u1 p1 10.0.0.11 3000\n"
      "slave2  disable u2 p2\n"
      "slave10 enable x x 9.9.9.9 1\n"
      "slave1 disable dup dup 1.1.1.1 1";
  EXPECT_EQ(slave_setting_of(conf, "slave1", SlaveItem::status), "checked");
  EXPECT_EQ(slave_setting_of(conf, "slave1", SlaveItem::username), "u1");
  EXPECT_EQ(slave_setting_of(conf, "slave1", SlaveItem::password), "p1");
  EXPECT_EQ(slave_setting_of(conf, "slave1", SlaveItem::ipaddress), "10.0.0.11");
  // Words are split at blanks only, so the last word of a line keeps its line break. The password
  // of slave2 is also the last word there and ends the same way.
  EXPECT_EQ(slave_setting_of(conf, "slave1", SlaveItem::port), "3000\n");
  EXPECT_EQ(slave_setting_of(conf, "slave2", SlaveItem::status), "");
  EXPECT_EQ(slave_setting_of(conf, "slave2", SlaveItem::password), "p2\n");
  EXPECT_EQ(slave_setting_of(conf, "slave2", SlaveItem::port), "");
  // The whole first word must match: "slave" finds none of the longer names.
  EXPECT_EQ(slave_setting_of(conf, "slave", SlaveItem::username), "");
  EXPECT_EQ(slave_setting_of(conf, "slave3", SlaveItem::ipaddress), "");
  EXPECT_EQ(slave_setting_of("", "slave1", SlaveItem::ipaddress), "");
  EXPECT_EQ(lb_words("a  b c\n"), (std::vector<std::string_view>{"a", "b", "c\n"}));
}

// Both words are compared by their beginnings, so "masters enabled" counts as an enabled master.
// The order matters too: "enable master" does not.
TEST(LoadBalancingFile, EnabledMaster) {
  struct Case {
    const char* line;
    bool master;
  } cases[] = {{"master enable a b c d\n", true},
               {"masters enabled\n", true},
               {"master\tenable", true},
               {"master disable\n", false},
               {"slave1 enable\n", false},
               {"enable master\n", false},
               {"master\n", false},
               {"", false}};
  for (const Case& c : cases) EXPECT_EQ(is_enabled_master(c.line), c.master) << c.line;
}

TEST(JobDistributionFile, Fields) {
  JobDistribution d = job_distribution_of("slave1 40 120 more\n");
  EXPECT_EQ(d.slave, "slave1");
  EXPECT_EQ(d.load, "40");
  // The third field is the rest of the line, blanks included, and here the line break is removed.
  EXPECT_EQ(d.jobs, "120 more");
  d = job_distribution_of("slave2\n");
  EXPECT_EQ(d.slave, "slave2");
  EXPECT_EQ(d.load, "");
  EXPECT_EQ(d.jobs, "");
  EXPECT_EQ(own_address_of("eth0 192.168.1.5 255.255.255.0\neth1 x y\n"), "192.168.1.5");
  // A first line without a second word gives an empty address, whereas an empty text gives no
  // value at all; callers can tell the two apart.
  EXPECT_EQ(own_address_of("eth0\n"), "");
  EXPECT_EQ(own_address_of(""), std::nullopt);
}

}  // namespace
