// The rate-limited log: bounded lines, a few per interval, and the count of those left out.
#include "server/http/LogLimiter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kav::server {
namespace {

TEST(LogLimiter, BoundsLinesAndCountsTheOnesLeftOut) {
    int64_t now = 100;
    std::vector<std::string> lines;
    {
        LogLimiter log(
            "odd packets", 3, 10, 20, [&] { return now; }, [&](std::string_view l) { lines.emplace_back(l); });
        log.write(std::string(5000, 'a'));
        log.write("second");
        log.write("third");
        log.write("fourth");
        log.write("fifth");
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], std::string(20, 'a') + "...");

        now += 9;
        log.write("still the same interval");
        EXPECT_EQ(lines.size(), 3u);

        now += 1;
        log.write("next interval");
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[3], "3 more odd packets not logged in the last 10 s");
        EXPECT_EQ(lines[4], "next interval");

        now -= 50; // a clock set back starts a new interval instead of silencing the log
        log.write("after the clock went back");
        ASSERT_EQ(lines.size(), 6u);
        log.write("b");
        log.write("c");
        log.write("left out");
    }
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[8], "1 more odd packets not logged in the last 10 s") << "the count is not lost at the end";
}

} // namespace
} // namespace kav::server
