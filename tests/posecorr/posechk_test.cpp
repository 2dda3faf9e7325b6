// The direction check of the limb-chain conversion.
#include <string>

#include <gtest/gtest.h>

#include "posecorr/posecorr.h"

TEST(chkxaxisdiffer, EqualAndDifferingDirections)
{
    const float h = 0.707106769f;
    const quat x{1, 0, 0, 0}, y{0, 1, 0, 0};
    // h is the float nearest the square root of one half, so z90 is a quarter turn about +Z and
    // zm90 a quarter turn about -Z.
    const quat id{0, 0, 0, 1}, z90{0, 0, h, h}, zm90{0, 0, -h, h};
    struct Row {
        const char* what;
        quat vS, qS, vT, qT;
        int rc;
        quat wantS, wantT;
    };
    // outS and outT come back as vS turned by qS and vT turned by qT, and the return is -1 when
    // they differ. X turned by z90 is Y, and X turned by zm90 is -Y.
    const Row rows[] = {
        // X turned a quarter about Z is Y: the same direction both ways.
        {"same direction", x, z90, y, id, 0, y, y},
        {"turned apart", x, z90, x, zm90, -1, y, {0, -1, 0, 0}},
        // 0.01 is still admitted, 0.011 is not.
        {"within 0.01", x, id, {1, 0.0099f, 0, 0}, id, 0, x, {1, 0.0099f, 0, 0}},
        {"beyond 0.01", x, id, {1, 0, 0.011f, 0}, id, -1, x, {1, 0, 0.011f, 0}},
        // The w of a vector is not read.
        {"w ignored", {1, 0, 0, 5}, id, x, id, 0, x, x},
    };
    for (const Row& row : rows) {
        // Both outputs start at 9 so that an output left unwritten fails the comparison.
        quat outS{9, 9, 9, 9}, outT{9, 9, 9, 9};
        testing::internal::CaptureStdout();
        int rc = chkxaxisdiffer(&outS, &outT, &row.vS, &row.qS, &row.vT, &row.qT, "LeftArm");
        std::string text = testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, row.rc) << row.what;
        EXPECT_NEAR(outS.x, row.wantS.x, 1e-6) << row.what;
        EXPECT_NEAR(outS.y, row.wantS.y, 1e-6) << row.what;
        EXPECT_NEAR(outS.z, row.wantS.z, 1e-6) << row.what;
        EXPECT_NEAR(outT.x, row.wantT.x, 1e-6) << row.what;
        EXPECT_NEAR(outT.y, row.wantT.y, 1e-6) << row.what;
        EXPECT_NEAR(outT.z, row.wantT.z, 1e-6) << row.what;
        // A match prints nothing; a mismatch prints a line that starts with the T vector.
        if (row.rc == 0)
            EXPECT_EQ(text, "") << row.what;
        else
            EXPECT_EQ(text.rfind("X-axis DIFFER: T(", 0), 0u) << row.what;
    }
    // The full message lists T, then S, then the name, ending in a space and a newline. Here v
    // turned by zm90 gives T = (0, -1, 0), while S stays (1, 0, 0).
    quat outS, outT;
    const quat v{1, 0, 0, 0};
    testing::internal::CaptureStdout();
    chkxaxisdiffer(&outS, &outT, &v, &id, &v, &zm90, "LeftElbow");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "X-axis DIFFER: T(0 -1 0)!=S(1 0 0) LeftElbow \n");
}
