// The broadcast trigger page cases share these: the trigger records the
// SMS server leaves, and the fixture with the user in place.
#pragma once

#include "tests/pages/engine/page_case.h"

#include <string>
#include <vector>

namespace broadcastcase {

using namespace pagecase;

// One record of a result file, its skipped bytes "---".
inline std::string record(const std::string& body) { return result_record(body, "---"); }

struct Trigger {
  std::string encoding = "0";
  std::string priority = "2";
  std::string message = "Hello";
  std::string broadcast = "Broadcast text";
  std::string groups = "sales]|[";
  std::string authenticate = "NO";
  std::string users = "[null]]|[";
  // Fields written: 7 for a whole record.
  int fields = 7;
  std::string body() const {
    const std::string all[] = {"encoding=" + encoding, priority, message, broadcast, groups, authenticate, users};
    std::string s;
    for (int i = 0; i < fields; ++i) s += all[i] + "^|^";
    return s;
  }
};

inline std::string trigger_file(const std::vector<Trigger>& triggers) {
  std::string s;
  for (const Trigger& t : triggers) s += record(t.body());
  return s;
}

inline std::vector<Trigger> numbered(int count) {
  std::vector<Trigger> v;
  for (int i = 1; i <= count; ++i) {
    Trigger t;
    t.message = "trigger " + n(i);
    t.broadcast = "message " + n(i);
    v.push_back(t);
  }
  return v;
}

inline constexpr const char* list_template = "[~webscript sms_trigger_list~]";

class BroadcastTriggerPages : public PageCase {
 protected:
  void SetUp() override {
    PageCase::SetUp();
    sign_in(7);
  }
  std::string list_page(const std::vector<std::string>& words) {
    return render("trigSms.html", list_template, words).out;
  }
};

}  // namespace broadcastcase
