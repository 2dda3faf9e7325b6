/*
 * Tests for the abort-key polling: plat_injectkey queues records, chkkeyhit takes at most one per
 * call and leaves the key pending in keyhit, and getkeyhit returns that key and clears it. The
 * fixture clears injected keys and keyhit before and after each test, and points standard input at
 * /dev/null so that only injected or pseudo-terminal bytes arrive. Further tests run the keypoll
 * tool on piped input and check a few numeric helpers.
 */
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/platform.h"
#include "support/support.h"
#include "tests/testfiles.h"

namespace {

// Standard input replaced by fd for one test, put back afterwards.
class StdinFrom {
public:
    // dup(0) keeps the original standard input so the destructor can put it back; dup2 returns the
    // target descriptor, 0, on success.
    explicit StdinFrom(int fd) : saved(dup(0)) { EXPECT_EQ(dup2(fd, 0), 0); }
    ~StdinFrom()
    {
        dup2(saved, 0);
        close(saved);
    }
    // A copy would restore and close the same saved descriptor twice.
    StdinFrom(const StdinFrom&) = delete;
    StdinFrom& operator=(const StdinFrom&) = delete;

private:
    int saved;
};

// Every test starts with no key pending and with standard input on /dev/null, so
// that a terminal the tests run from is never polled.
class AbortKeys : public testing::Test {
protected:
    void SetUp() override
    {
        plat_clearinjectedkeys();
        keyhit = 0;
        int fd = open("/dev/null", O_RDONLY);
        ASSERT_GE(fd, 0);
        in = std::make_unique<StdinFrom>(fd);
        // Descriptor 0 is now its own copy of /dev/null, so the opened one can be closed.
        close(fd);
    }
    void TearDown() override
    {
        // Standard input is restored first, undoing SetUp in reverse order.
        in.reset();
        plat_clearinjectedkeys();
        keyhit = 0;
    }
    std::unique_ptr<StdinFrom> in;
};

}  // namespace

TEST_F(AbortKeys, NothingPendingGivesZero)
{
    EXPECT_EQ(chkkeyhit(), 0);
    EXPECT_EQ(getkeyhit(), 0);
}

TEST_F(AbortKeys, KeyStaysPendingUntilFetched)
{
    // A record without a character is taken by one poll and dropped.
    for (int ch : {0, int{'a'}, int{'b'}}) ASSERT_EQ(plat_injectkey(ch), 0);
    EXPECT_EQ(chkkeyhit(), 0);
    EXPECT_EQ(chkkeyhit(), 'a');
    EXPECT_EQ(keyhit, 'a');
    EXPECT_EQ(chkkeyhit(), 'b');  // a later key replaces one not yet fetched
    EXPECT_EQ(chkkeyhit(), 'b');  // nothing new: still pending
    EXPECT_EQ(getkeyhit(), 'b');
    EXPECT_EQ(keyhit, 0);
    EXPECT_EQ(chkkeyhit(), 0);
}

TEST_F(AbortKeys, HighBytesGiveNegativeCodes)
{
    // Each row pairs an injected byte with its signed char code: 0xE9 is 233, and 233 minus 256
    // gives -23; bytes below 0x80 keep their value.
    const int rows[][2] = {{0xE9, -23}, {0x80, -128}, {0xFF, -1}, {0x7F, 127}, {0x1B, 27}};
    for (const auto& row : rows) {
        ASSERT_EQ(plat_injectkey(row[0]), 0);
        EXPECT_EQ(chkkeyhit(), row[1]);
        EXPECT_EQ(getkeyhit(), row[1]);
    }
}

TEST_F(AbortKeys, TerminalByteComesAsSignedCode)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) GTEST_SKIP() << "no pseudo-terminal";
    const char* name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
    int slave = name != nullptr ? open(name, O_RDWR | O_NOCTTY) : -1;
    if (slave < 0) {
        close(master);
        GTEST_SKIP() << "no pseudo-terminal";
    }
    {
        StdinFrom tty(slave);
        ASSERT_EQ(write(master, "\xE9", 1), 1);
        int code = 0;
        // Polls up to 2000 times, 1 ms apart, because the byte written to the master side may not
        // have reached the slave yet.
        for (int i = 0; i < 2000 && (code = chkkeyhit()) == 0; i++) usleep(1000);
        EXPECT_EQ(code, -23);
        EXPECT_EQ(getkeyhit(), -23);
    }
    close(slave);
    close(master);
}

TEST(keypoll, PipedInputStaysUnread)
{
    std::string tool = testbinfolder() + "keypoll";
    ASSERT_EQ(access(tool.c_str(), X_OK), 0) << tool;
    // Piped input is not taken as keys, so all three bytes are still unread.
    EXPECT_EQ(runcapture("printf abc | '" + tool + "' 0.3"), "keypoll: 0 keys\nkeypoll: 3 bytes still unread\n");
    EXPECT_EQ(runcapture("'" + tool + "' 0 </dev/null"), "keypoll: 0 keys\nkeypoll: 0 bytes still unread\n");
}

TEST(SmallNumbers, KeySetterSineHalvesAndFloor)
{
    // setkeyhit returns the previous value, so setting it back yields 0x27 and restores the state.
    int before = setkeyhit(0x27);
    EXPECT_EQ(setkeyhit(before), 0x27);
    EXPECT_FLOAT_EQ(sinone(), 0.841470985f);
    EXPECT_EQ(gethigh32(0x123456789ABCDEF0ull), 0x12345678u);
    EXPECT_EQ(getlow32(0x123456789ABCDEF0ull), 0x9ABCDEF0u);
    struct Row {
        float v;
        int floor;
    };
    // Floor rounds toward minus infinity, so -1e-30 gives -1; values beyond int range clamp to
    // INT_MAX or INT_MIN, and NaN gives 0.
    const Row rows[] = {
        {2.5f, 2}, {-2.5f, -3}, {-3.0f, -3}, {0.0f, 0}, {-0.0f, 0}, {-1e-30f, -1},
        {2147483520.0f, 2147483520}, {2147483648.0f, INT_MAX}, {1e30f, INT_MAX},
        {-2147483648.0f, INT_MIN}, {-1e30f, INT_MIN}, {std::numeric_limits<float>::infinity(), INT_MAX},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Row& r : rows) EXPECT_EQ(floorint(r.v), r.floor) << r.v;
}
