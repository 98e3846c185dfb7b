// Records of the authentic list file.
#include "pagewright/pages/sms/authentic_list_records.h"

#include <gtest/gtest.h>

namespace pagewright {
namespace {

TEST(AuthenticListRecord, MissingFieldsKeepTheRecordBefore) {
  struct Step {
    std::string_view body;
    std::string_view name;
    std::string_view number;
  } steps[] = {
      // clang-format off
      {"no separator", "", ""},  // empty at first
      {"Ann^|^123^|^", "Ann", "123"},
      {"Bob^|^", "Bob", "123"},
      {"", "Bob", "123"},
      {"Cy^|^456", "Cy", "123"},  // text after the last separator is no field
      {"^|^^|^", "", ""},
      {"Dee^|^789^|^extra^|^", "Dee", "789"},
      // clang-format on
  };
  AuthenticUser user;
  for (const Step& s : steps) {
    take_authentic_user(std::string(s.body), user);
    EXPECT_EQ(user.name, s.name) << s.body;
    EXPECT_EQ(user.number, s.number) << s.body;
  }
}

}  // namespace
}  // namespace pagewright
