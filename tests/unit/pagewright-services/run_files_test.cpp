// The run files read around SMS server requests: the login records and the
// pending-jobs file.
#include "bench/common/byte_order.h"
#include "pagewright/services/pending_jobs.h"
#include "pagewright/services/session_file.h"
#include "services_test_support.h"
#include "tests/support/box_test.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>

using namespace pagewright;
using namespace std::string_literals;
using servicestest::login_record;

namespace {

using testsupport::ScratchDir;

}  // namespace

TEST(SessionFile, FindsTheIdentityAtBytes100To103OfWholeRecords) {
  ScratchDir dir;
  const std::string file = dir.path("session");
  // The third record's bytes 96..99 and 104..107 hold 77 too: only the
  // identity field may match.
  std::string decoy = login_record(5);
  bench::put_int(decoy, 96, std::int32_t(77));
  bench::put_int(decoy, 104, std::int32_t(77));
  // An identity whose four bytes differ is found only when read in the
  // programs' byte order.
  const std::int32_t four_bytes = 0x0A0B0C0D;
  testsupport::write_file(file,
                          login_record(11) + login_record(-3) + decoy + login_record(4242) + login_record(four_bytes));
  struct Case {
    std::int32_t identity;
    bool want;
  };
  for (const Case& c : std::vector<Case>{{11, true},
                                         {-3, true},
                                         {4242, true},
                                         {5, true},
                                         {four_bytes, true},
                                         {0x0D0C0B0A, false},
                                         {77, false},
                                         {0, false}})
    EXPECT_EQ(session_exists_at(file, c.identity), c.want) << c.identity;

  // A record cut short at the end of the file holds no session.
  testsupport::write_file(file, login_record(11) + login_record(9).substr(0, 104));
  EXPECT_TRUE(session_exists_at(file, 11));
  EXPECT_FALSE(session_exists_at(file, 9));

  testsupport::write_file(file, "");
  EXPECT_FALSE(session_exists_at(file, 0));
  EXPECT_FALSE(session_exists_at(dir.path("missing"), 11));
  EXPECT_EQ(session_record_identity(login_record(123456)), 123456);
}

TEST(PendingJobsCheck, AllowsSortingOnlyWithoutPendingJobs) {
  ScratchDir dir;
  struct Case {
    const char* name;
    const char* content;  // nullptr: no file
    // 1 allows sorting and 0 forbids it.
    int want;
  };
  // Only the first line counts, and at most nine characters of it. "0000000012" is read as
  // "000000001", which is 1 and still means pending jobs. Nine zeros followed by a second line
  // give 0, so the 7 is never seen. Missing, negative and unreadable counts all allow sorting.
  const std::vector<Case> cases = {
      // clang-format off
      {"missing file", nullptr, 1},
      {"empty file", "", 1},
      {"zero", "0\n", 1},
      {"three pending", "3\n", 0},
      {"three, no newline", "3", 0},
      {"blank line", "\n5\n", 1},
      {"negative", "-2\n", 1},
      {"not a number", "none\n", 1},
      {"leading blanks", "  12 jobs\n", 0},
      {"number beyond the nine characters read", "000000000\n7", 1},
      {"large number cut to nine characters", "0000000012\n", 0},
      // clang-format on
  };
  for (const Case& c : cases) {
    // Every case uses the same path, so the old file is removed first; a case without content
    // would otherwise read what the case before it left.
    const std::string path = dir.path("job_stats_file");
    ::unlink(path.c_str());
    if (c.content != nullptr) testsupport::write_file(path, c.content);
    EXPECT_EQ(pending_jobs_check_at(path), c.want) << c.name;
  }
}
