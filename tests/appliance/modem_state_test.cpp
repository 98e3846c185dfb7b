#include "bench/load-distributor/modem_state.h"

#include <gtest/gtest.h>

namespace {

using load_distributor::ModemState;

TEST(ModemState, TheDaemonsLinesKeepEachModemsStateAndResults) {
  load_distributor::Modems m{};
  struct Case {
    const char* line;
    bool applied;
  } cases[] = {
      {"free:0\n", true},  {"busy:2\n", true},          {"Msg_Modem:2:1:77\n", true},
      {"Msg_Modem:0:-1:5", true}, {"Msg_Modem:1:1:4294967295\n", true},
      {"free:8\n", false}, {"free:\n", false},          {"free:1x\n", false},
      {"Msg_Modem:9:1:1\n", false}, {"Msg_Modem:0:2:1\n", false}, {"Msg_Modem:0:1\n", false},
      {"Msg_Modem:0:1:4294967296\n", false}, {"hello\n", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(load_distributor::apply_line(m, c.line), c.applied) << c.line;
  EXPECT_EQ(m[0].state, ModemState::free);
  EXPECT_EQ(m[0].last_result, -1);
  EXPECT_EQ(m[2].state, ModemState::free);  // a result frees the modem
  EXPECT_EQ(m[2].last_job, 77u);
  EXPECT_EQ(m[1].last_job, 4294967295u);
  EXPECT_EQ(load_distributor::state_text(m), "0 free 1 5 -1\n1 free 1 4294967295 1\n2 free 1 77 1\n");
  load_distributor::apply_line(m, "busy:1\n");
  EXPECT_EQ(load_distributor::state_text(m), "0 free 1 5 -1\n1 busy 1 4294967295 1\n2 free 1 77 1\n");
}

TEST(ModemState, NextFreeModemWrapsAndSkipsBusyOnes) {
  const std::string state = "0 busy 0 - -\n1 free 2 7 1\n3 free 0 - -\n";
  EXPECT_EQ(load_distributor::next_free(state, 4, 0), 1);
  EXPECT_EQ(load_distributor::next_free(state, 4, 2), 3);
  EXPECT_EQ(load_distributor::next_free(state, 4, 4), 1);  // wraps
  EXPECT_EQ(load_distributor::next_free(state, 1, 0), std::nullopt);
  EXPECT_EQ(load_distributor::next_free("", 8, 0), std::nullopt);
  EXPECT_EQ(load_distributor::next_free("garbage\n9 free\n", 8, 0), std::nullopt);
}

}  // namespace
