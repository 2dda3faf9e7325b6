// The twist-direction networks: the weight tables against a transcription held
// here, a forward pass of our own compared bit for bit, and the activation rule.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "twist/twist.h"

namespace {

// The printed weight tables, row by row: weight layer, neuron, bias, w1..w8.
constexpr const char* rowsP =
    "| 1 | 1 | 1.475695 | 0.93162 | 1.279933 | 1.537508 | 0.38293 | -0.502065 | 0.491722 | 1.769418 | 0.597881 |\n"
    "| 1 | 2 | -0.765149 | -0.392381 | 1.826995 | -0.027741 | -0.131064 | -0.108606 | -0.263758 | 0.517725 | 0.515543 |\n"
    "| 1 | 3 | 0.718466 | -0.859796 | 0.313058 | 0.826327 | 0.451778 | -0.729571 | 0.811679 | -0.657308 | -0.447491 |\n"
    "| 1 | 4 | -1.312742 | -1.402964 | -1.225275 | -0.156298 | 0.50579 | 0.663189 | 0.302052 | 0.464641 | -2.693974 |\n"
    "| 1 | 5 | 0.024705 | -0.836262 | 0.406482 | 0.050721 | 0.414339 | 1.413528 | -0.083826 | 0.098008 | -0.590963 |\n"
    "| 1 | 6 | -0.027994 | -0.715229 | 0.609337 | 0.38212 | 0.320329 | -0.292131 | 0.665969 | 0.135786 | -0.272324 |\n"
    "| 1 | 7 | -0.765352 | -1.946743 | 0.81424 | -0.395924 | -0.319434 | 0.126604 | -0.294675 | 0.459441 | 0.276802 |\n"
    "| 1 | 8 | -0.055262 | -0.806847 | 0.883399 | 0.225457 | 0.059015 | -0.283456 | -0.130706 | 0.629311 | 0.552791 |\n"
    "| 2 | 1 | 0.232119 | 2.009951 | 1.888282 | 0.641175 | 1.876026 | 0.454345 | 0.338168 | 0.849394 | -0.455508 |\n"
    "| 2 | 2 | -0.877859 | -0.579309 | 1.11649 | -0.048206 | 0.255258 | -0.230702 | 0.188669 | -0.303939 | 0.003254 |\n"
    "| 2 | 3 | 0.07772 | 0.140951 | 0.254158 | 1.078762 | 0.399865 | 0.321453 | 0.245053 | 0.232221 | 0.033117 |\n"
    "| 2 | 4 | -0.274791 | 1.031962 | 0.760677 | 1.166921 | 1.943386 | 0.551313 | -0.086461 | 1.41546 | -0.071589 |\n"
    "| 2 | 5 | 0.110004 | 0.072333 | 0.665209 | 0.027074 | 0.333752 | 0.948919 | 0.065899 | 0.09994 | 0.184596 |\n"
    "| 2 | 6 | 0.047271 | 0.204726 | 0.353916 | 0.461824 | 0.662888 | -0.096328 | 1.041234 | 0.121347 | 0.364657 |\n"
    "| 2 | 7 | -0.117135 | -0.024967 | 0.375528 | 0.354898 | 0.335596 | 0.216039 | 0.24661 | 1.204261 | 0.131121 |\n"
    "| 2 | 8 | 0.212457 | 0.659527 | 0.471127 | 0.372108 | 0.373403 | 0.45975 | 0.523139 | 0.524475 | 1.432348 |\n"
    "| 3 | 1 | 0.339108 | 1.760451 | 0.381291 | 0.033315 | 0.895733 | -0.290211 | -0.428563 | 0.059244 | -0.616128 |\n";

// Same row layout as rowsP, for the M network. parserows accepts either string only when it holds
// exactly 8 + 8 + 1 rows, each inside the shape that sizes gives.
constexpr const char* rowsM =
    "| 1 | 1 | -0.189165 | 1.565577 | -0.872312 | 0.143848 | -0.241321 | -0.328104 | -0.331508 | 0.057763 | 0.501254 |\n"
    "| 1 | 2 | -1.004513 | 0.527775 | 0.563642 | -0.001105 | -0.192837 | -0.341675 | -0.17284 | -0.123936 | 0.353712 |\n"
    "| 1 | 3 | 0.693487 | 0.524112 | 1.122817 | 0.383655 | 0.210274 | -0.022456 | 0.160165 | 0.757791 | -0.218624 |\n"
    "| 1 | 4 | 0.278479 | 0.142368 | 0.381617 | 0.108411 | 0.884323 | 0.108108 | -0.013723 | 0.52986 | -0.389219 |\n"
    "| 1 | 5 | 0.861779 | 0.371556 | 0.238272 | -0.183908 | 0.213868 | 1.055679 | 0.26098 | 0.003609 | -0.771976 |\n"
    "| 1 | 6 | 0.049486 | 0.301512 | 0.727406 | 0.251304 | -0.493877 | 0.178428 | 0.692752 | 0.431951 | 0.674534 |\n"
    "| 1 | 7 | 1.689245 | 1.452568 | 1.030112 | 0.932767 | 0.229564 | -0.304424 | 0.133707 | 1.804404 | -0.000106 |\n"
    "| 1 | 8 | 0.958617 | 0.379931 | 0.745155 | 0.307512 | -0.416483 | 0.069114 | 0.397658 | 0.615504 | 1.482929 |\n"
    "| 2 | 1 | -0.185087 | 1.661812 | -1.041357 | -0.285567 | -0.201313 | -0.626644 | -0.202597 | -1.716759 | 0.883426 |\n"
    "| 2 | 2 | -0.334671 | 0.01977 | 1.139315 | 0.035588 | 0.297005 | -0.449803 | 0.053883 | -0.407995 | 0.249015 |\n"
    "| 2 | 3 | 0.072503 | -0.473797 | 0.25247 | 1.354807 | 0.33099 | -0.063034 | -0.050302 | 0.346333 | 0.490227 |\n"
    "| 2 | 4 | -0.071366 | -0.025166 | 0.073623 | 0.197137 | 0.947324 | 0.195884 | 0.265129 | 0.189328 | 0.092398 |\n"
    "| 2 | 5 | -0.20154 | -0.21353 | 0.205676 | 0.14308 | 0.188833 | 0.951257 | 0.235941 | 0.020926 | 0.05181 |\n"
    "| 2 | 6 | 0.06949 | 0.004374 | 0.196456 | 0.268915 | 0.047914 | 0.180165 | 1.161065 | 0.214305 | 0.500646 |\n"
    "| 2 | 7 | 0.751666 | 0.691717 | -0.155622 | -0.034943 | -0.232937 | 0.104314 | 0.087484 | 0.988507 | 0.380793 |\n"
    "| 2 | 8 | -0.192908 | 0.485728 | 0.272966 | 0.272727 | -0.117699 | -0.163028 | 0.17164 | 0.353166 | 1.031233 |\n"
    "| 3 | 1 | -0.147541 | 2.210039 | -0.809059 | 0.718644 | 0.031872 | 0.206381 | -0.299276 | -0.734576 | 0.373459 |\n";


// sizes[l] is the fan-in of weight layer l and sizes[l + 1] its neuron count: 8 inputs, two layers
// of 8 neurons and one output neuron.
constexpr int layers = 3;
constexpr int sizes[layers + 1] = {8, 8, 8, 1};

// A network as read from the text: w[l][i][0] the bias of neuron i, w[l][i][j] the
// weight of input j, everything else zero.
struct refnet {
    // Neurons and inputs are numbered from 1 so that column 0 can hold the bias. The 3 x 16 x 16
    // shape matches nnweightP and nnweightM, because the table test compares every entry, unused
    // ones included.
    float w[layers][16][16];
};

// Parses the rows with strtof; false on a malformed row or a position outside the shape.
bool parserows(const char* text, refnet* net)
{
    // Zeroing first leaves row 0, columns 9 to 15 and neurons past each layer's size at 0.0f,
    // which the entry-by-entry comparison expects. A missing row stays zero rather than holding
    // garbage.
    std::memset(net, 0, sizeof *net);
    std::istringstream in(text);
    std::string line;
    int count = 0;
    // Each line must hold 11 numbers: layer, neuron, bias and eight weights. An empty line fails,
    // because strtof then finds no number at its first value.
    while (std::getline(in, line)) {
        const char* p = line.c_str();
        float v[11];
        // Skips the '|' separators and blanks, then reads one float. When end == p nothing was
        // read, so a short or non-numeric row returns false. The trailing '|' after the eleventh
        // number is never read.
        for (float& x : v) {
            while (*p == '|' || *p == ' ') p++;
            char* end = nullptr;
            x = std::strtof(p, &end);
            if (end == p) return false;
            p = end;
        }
        // Layer numbers in the text start at 1 and become 0-based here, while the neuron keeps its
        // 1-based number. For example the row "| 2 | 3 | ..." lands in w[1][3][0..8].
        int l = static_cast<int>(v[0]) - 1;
        int i = static_cast<int>(v[1]);
        // The check uses sizes[l + 1], so only neuron 1 is allowed for layer 3, and neuron 0 or 9
        // in a hidden layer is refused.
        if (l < 0 || l >= layers || i < 1 || i > sizes[l + 1]) return false;
        // j = 0 takes the bias (v[2]) and j = 1..8 take w1..w8 (v[3]..v[10]).
        for (int j = 0; j <= 8; j++) net->w[l][i][j] = v[2 + j];
        count++;
    }
    // Only the row count is checked. A duplicated position overwrites the earlier row and still
    // counts, so it is caught only because some other row is then missing.
    return count == 8 + 8 + 1;
}

// input[1..8] holds the eight network inputs and input[0] is unused. act[0] repeats the inputs,
// act[1] and act[2] hold the hidden layers, and act[3][1] holds the output, all numbered from 1.
struct refpass {
    float input[9];
    float act[layers + 1][16];
};

// Degrees become radians in double, are rounded to float, and cos and sin are then taken in double
// of that float and rounded again. The pass is compared bit for bit with nninput, so every
// rounding step here is part of the check. Example: tang 90 gives the float 1.5707964, whose
// cosine is about -4.37e-8, not 0.
void refsetinput(refpass* r, float tang, const float d[3], float angfold, const float b[2])
{
    double rad = static_cast<double>(tang) / 180.0 * 3.14159265359;
    float angle = static_cast<float>(rad);
    r->input[0] = 0.0f;
    r->input[1] = static_cast<float>(std::cos(static_cast<double>(angle)));
    r->input[2] = static_cast<float>(std::sin(static_cast<double>(angle)));
    for (int k = 0; k < 3; k++) r->input[3 + k] = d[k];
    // Maps the fold angle linearly so that 0 gives -1, 90 gives 0 and 180 gives 1, each exactly.
    // FoldAngleMapsToMinusOneZeroPlusOne relies on this.
    r->input[6] = static_cast<float>(static_cast<double>(angfold) / 90.0 - 1.0);
    r->input[7] = b[0];
    r->input[8] = b[1];
}

// Every layer here applies the activation, which agrees with the tanh flags of 1 that the first
// test expects for all three layers. The result is the single output neuron.
float refforward(refpass* r, const refnet& net)
{
    for (int j = 1; j <= 8; j++) r->act[0][j] = r->input[j];
    for (int l = 0; l < layers; l++) {
        for (int i = 1; i <= sizes[l + 1]; i++) {
            // The sum starts from the bias and adds the terms in float in ascending input order.
            // SumsInAscendingOrderAndSkipsAnUnflaggedActivation shows that another order can
            // change the result.
            float x = net.w[l][i][0];
            for (int j = 1; j <= sizes[l]; j++) {
                float term = net.w[l][i][j] * r->act[l][j];
                x = x + term;
            }
            // The cuts are strict, so exactly ±33 still goes through tanh. A NaN fails both
            // comparisons and reaches tanh, which returns NaN. Infinities hit the cuts and give
            // ±1.
            if (x > 33.0f)
                x = 1.0f;
            else if (x < -33.0f)
                x = -1.0f;
            else
                x = static_cast<float>(std::tanh(static_cast<double>(x)));
            r->act[l + 1][i] = x;
        }
    }
    return r->act[layers][1];
}

bool samebits(float a, float b)
{
    // Compares the bit patterns rather than using ==, so +0.0 and -0.0 differ, and two NaNs count
    // as the same only when their bits are equal.
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

struct nncase {
    // The seven values that nnsetinput takes, in its argument order.
    float tang, d[3], angfold, b[2];
};

std::string describe(const nncase& c)
{
    char buf[200];
    // %.9g prints enough significant digits to give back each float exactly, so a failing case can
    // be typed back in.
    std::snprintf(buf, sizeof buf, "tang %.9g d (%.9g, %.9g, %.9g) angfold %.9g b (%.9g, %.9g)",
                  static_cast<double>(c.tang), static_cast<double>(c.d[0]), static_cast<double>(c.d[1]),
                  static_cast<double>(c.d[2]), static_cast<double>(c.angfold), static_cast<double>(c.b[0]),
                  static_cast<double>(c.b[1]));
    return buf;
}

// Runs the case through the production code and the reference; returns the number
// of values (inputs, activations, outputs) whose bits differ.
int countdifferences(const nncase& c, const refnet& p, const refnet& m, std::string* first)
{
    // After these calls the checks below read nninput, nnactP and nnactM, expecting them to hold
    // this case's values.
    nnsetinput(c.tang, c.d[0], c.d[1], c.d[2], c.angfold, c.b[0], c.b[1]);
    float gotP = nnfoutP();
    float gotM = nnfoutM();
    refpass rp, rm;
    refsetinput(&rp, c.tang, c.d, c.angfold, c.b);
    // Both reference passes start from one input computation, so any difference lies in the
    // forward passes and not in the inputs.
    rm = rp;
    float wantP = refforward(&rp, p);
    float wantM = refforward(&rm, m);

    int diffs = 0;
    // Counts every mismatch but records only the first, and only when first is non-null. %a prints
    // the exact bits in hexadecimal.
    auto check = [&](float got, float want, const char* what, int l, int i) {
        if (samebits(got, want)) return;
        if (diffs++ == 0 && first != nullptr) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "%s [%d][%d]: %a, expected %a; ", what, l, i, static_cast<double>(got),
                          static_cast<double>(want));
            *first = buf + describe(c);
        }
    };
    // Starts at 1 because slot 0 of the inputs takes no part in the pass.
    for (int j = 1; j <= 8; j++) check(nninput[j], rp.input[j], "nninput", 0, j);
    // l = 0 also compares the copied inputs in act[0]. The last layer has one neuron, so only
    // [3][1] is compared there.
    for (int l = 0; l <= layers; l++)
        for (int i = 1; i <= sizes[l]; i++) {
            check(nnactP[l][i], rp.act[l][i], "nnactP", l, i);
            check(nnactM[l][i], rm.act[l][i], "nnactM", l, i);
        }
    check(gotP, wantP, "foutP", layers, 1);
    check(gotM, wantM, "foutM", layers, 1);
    return diffs;
}

// Taken by a dynamic initialiser, before main and so before any test calls nninit.
bool nothingsetatstart()
{
    // Reads the raw bytes of every table that nninit fills. All must be zero, which is the state
    // zero-initialisation gives them before any dynamic initialiser runs.
    const unsigned char* blocks[] = {
        reinterpret_cast<const unsigned char*>(nnlayersP), reinterpret_cast<const unsigned char*>(nnlayersM),
        reinterpret_cast<const unsigned char*>(&nnnlayerP), reinterpret_cast<const unsigned char*>(&nnnlayerM),
        nntanhP, nntanhM, reinterpret_cast<const unsigned char*>(nnweightP),
        reinterpret_cast<const unsigned char*>(nnweightM)};
    // In the same order as blocks. The loop bound 8 must match the length of both arrays.
    const std::size_t bytes[] = {sizeof nnlayersP, sizeof nnlayersM, sizeof nnnlayerP, sizeof nnnlayerM,
                                 sizeof nntanhP,   sizeof nntanhM,   sizeof nnweightP, sizeof nnweightM};
    for (int k = 0; k < 8; k++)
        for (std::size_t b = 0; b < bytes[k]; b++)
            if (blocks[k][b] != 0) return false;
    return true;
}
// A namespace-scope const with a non-constant initialiser, so it is evaluated once at dynamic
// initialisation. The first nninit test reads it.
const bool tableszeroatstart = nothingsetatstart();

// Holds every table nninit writes, so two runs can be compared with a single memcmp. The array
// sizes are fixed to the production shapes.
struct snapshot {
    std::int32_t layersP[4], layersM[4], nlayerP, nlayerM;
    std::uint8_t tanhP[3], tanhM[3];
    float weightP[3][16][16], weightM[3][16][16];
};

snapshot takesnapshot()
{
    snapshot s;
    // Clears the padding between the mixed-type fields. Without it, the memcmp of two snapshots
    // could differ on bytes that no table fills.
    std::memset(&s, 0, sizeof s);
    std::memcpy(s.layersP, nnlayersP, sizeof nnlayersP);
    std::memcpy(s.layersM, nnlayersM, sizeof nnlayersM);
    s.nlayerP = nnnlayerP;
    s.nlayerM = nnnlayerM;
    std::memcpy(s.tanhP, nntanhP, sizeof nntanhP);
    std::memcpy(s.tanhM, nntanhM, sizeof nntanhM);
    std::memcpy(s.weightP, nnweightP, sizeof nnweightP);
    std::memcpy(s.weightM, nnweightM, sizeof nnweightM);
    return s;
}

}  // namespace

// Checks four things: the tables are zero before any call, nninit returns 0 twice, the second run
// leaves every byte as the first did, and the shape is 3 layers of sizes 8, 8, 8, 1 with flag 1 on
// each layer.
TEST(nninit, TablesAreZeroBeforeAndIdenticalAfterASecondRun)
{
    EXPECT_TRUE(tableszeroatstart);
    ASSERT_EQ(nninit(), 0);
    snapshot once = takesnapshot();
    ASSERT_EQ(nninit(), 0);
    snapshot twice = takesnapshot();
    EXPECT_EQ(std::memcmp(&once, &twice, sizeof once), 0);

    EXPECT_EQ(nnnlayerP, 3);
    EXPECT_EQ(nnnlayerM, 3);
    for (int l = 0; l <= 3; l++) {
        EXPECT_EQ(nnlayersP[l], sizes[l]);
        EXPECT_EQ(nnlayersM[l], sizes[l]);
    }
    for (int l = 0; l < 3; l++) {
        EXPECT_EQ(nntanhP[l], 1);
        EXPECT_EQ(nntanhM[l], 1);
    }
}

TEST(nninit, SetupWritesSizesFlagsAndTheWholeWeightTable)
{
    std::uint8_t flags[3];
    std::int32_t layersizes[4];
    float weights[3][16][16];
    // Filling with 0xde makes any slot that the setup call does not write show up in the memcmp
    // below.
    std::memset(flags, 0xde, sizeof flags);
    std::memset(layersizes, 0xde, sizeof layersizes);
    std::memset(weights, 0xde, sizeof weights);  // unused entries must come back zero
    ASSERT_EQ(nninit(), 0);
    // The return value of 3 is the layer count. The three buffers must then equal the tables
    // nninit built.
    EXPECT_EQ(nnsetupP(flags, layersizes, weights), 3);
    EXPECT_EQ(std::memcmp(weights, nnweightP, sizeof weights), 0);
    EXPECT_EQ(std::memcmp(layersizes, nnlayersP, sizeof layersizes), 0);
    EXPECT_EQ(std::memcmp(flags, nntanhP, sizeof flags), 0);
    // The weights are refilled so that the M call is judged on a fresh buffer rather than on what
    // the P call left there. The flags and sizes are not compared again for M.
    std::memset(weights, 0xde, sizeof weights);
    EXPECT_EQ(nnsetupM(flags, layersizes, weights), 3);
    EXPECT_EQ(std::memcmp(weights, nnweightM, sizeof weights), 0);
}

// Compares all 3 x 16 x 16 entries of both networks by their bits: the biases, the weights and the
// zero slots. Each mismatch is reported with its position before the total is checked.
TEST(nninit, WeightTablesMatchThePrintedRowsEntryByEntry)
{
    refnet p, m;
    ASSERT_TRUE(parserows(rowsP, &p));
    ASSERT_TRUE(parserows(rowsM, &m));
    ASSERT_EQ(nninit(), 0);
    int diffs = 0;
    for (int l = 0; l < 3; l++)
        for (int i = 0; i < 16; i++)
            for (int j = 0; j < 16; j++) {
                if (!samebits(nnweightP[l][i][j], p.w[l][i][j])) {
                    ADD_FAILURE() << "P [" << l << "][" << i << "][" << j << "] " << nnweightP[l][i][j] << " vs "
                                  << p.w[l][i][j];
                    diffs++;
                }
                if (!samebits(nnweightM[l][i][j], m.w[l][i][j])) {
                    ADD_FAILURE() << "M [" << l << "][" << i << "][" << j << "] " << nnweightM[l][i][j] << " vs "
                                  << m.w[l][i][j];
                    diffs++;
                }
            }
    EXPECT_EQ(diffs, 0);
}

// Runs ten chosen cases first, covering multiples of 360, negative angles, fold 0, 90 and 180, and
// inputs at ±1. It then runs 4000 seeded random cases. Each case must match the reference in every
// input, activation and output bit.
TEST(nnforward, MatchesAnIndependentPassBitForBit)
{
    refnet p, m;
    ASSERT_TRUE(parserows(rowsP, &p));
    ASSERT_TRUE(parserows(rowsM, &m));
    ASSERT_EQ(nninit(), 0);

    const nncase picked[] = {
        {0, {0, 0, 0}, 90, {0, 0}},
        {30, {0.5f, -0.5f, 0.7071f}, 45, {0.3f, -0.2f}},
        {120, {1, 0, 0}, 0, {1, -1}},
        {480, {1, 0, 0}, 0, {1, -1}},
        {720, {1, 1, 1}, 180, {1, 1}},
        {-720, {-1, -1, -1}, 0, {-1, -1}},
        {-45, {1, -1, 1}, 90, {-1, 1}},
        {359.5f, {-1, 1, -1}, 180, {1, -1}},
        {90, {0, 1, 0}, 0, {0, 0}},
        {-180, {0, 0, 1}, 180, {0.5f, 0.5f}},
    };
    int diffs = 0;
    std::string first;
    // The string is passed only while it is still empty, so the message keeps the first failing
    // case across all ten.
    for (const nncase& c : picked) diffs += countdifferences(c, p, m, first.empty() ? &first : nullptr);
    EXPECT_EQ(diffs, 0) << "first: " << first;

    // A fixed seed repeats the same 4000 cases on every run, and the seed is printed with any
    // failure.
    constexpr unsigned seed = 0x15u;
    std::mt19937 gen(seed);
    // tang covers two full turns either way, the direction and b components cover [-1, 1], and the
    // fold covers 0 to 180, the range the fold mapping turns into [-1, 1].
    std::uniform_real_distribution<float> tang(-720.0f, 720.0f), unit(-1.0f, 1.0f), fold(0.0f, 180.0f);
    diffs = 0;
    first.clear();
    int outofrange = 0;
    for (int k = 0; k < 4000; k++) {
        nncase c;
        c.tang = tang(gen);
        for (float& x : c.d) x = unit(gen);
        c.angfold = fold(gen);
        for (float& x : c.b) x = unit(gen);
        diffs += countdifferences(c, p, m, first.empty() ? &first : nullptr);
        // The outputs are squashed: never outside [-1, 1].
        if (!(std::fabs(nnactP[3][1]) <= 1.0f) || !(std::fabs(nnactM[3][1]) <= 1.0f)) outofrange++;
    }
    EXPECT_EQ(diffs, 0) << "seed " << seed << ", first: " << first;
    EXPECT_EQ(outofrange, 0) << "seed " << seed;
}

// Three of the chosen cases with their expected outputs for P and M. The first is the all-zero
// direction with fold 90, where inputs 3 to 8 are all 0.
TEST(nnfout, KnownInputsGiveTheirOutputs)
{
    // Worked out independently from the printed tables; the tolerance allows for
    // another C library's tanh, sin and cos.
    struct row {
        nncase in;
        double p, m;
    };
    const row rows[] = {
        {{0, {0, 0, 0}, 90, {0, 0}}, -0.900276959, 0.38877362},
        {{30, {0.5f, -0.5f, 0.7071f}, 45, {0.3f, -0.2f}}, -0.869838715, -0.52833581},
        {{120, {1, 0, 0}, 0, {1, -1}}, 0.912882924, -0.908072114},
    };
    ASSERT_EQ(nninit(), 0);
    for (const row& r : rows) {
        const nncase& c = r.in;
        nnsetinput(c.tang, c.d[0], c.d[1], c.d[2], c.angfold, c.b[0], c.b[1]);
        EXPECT_NEAR(nnfoutP(), r.p, 1e-7) << describe(c);
        EXPECT_NEAR(nnfoutM(), r.m, 1e-7) << describe(c);
    }
}

// The check is only near-equality, because tang and tang + 360 round to different float radians,
// so cos and sin can differ in their last bits. A turn of -720 is also compared with -360.
TEST(nnfout, TangAndTangPlus360AgreeWithin1e6)
{
    ASSERT_EQ(nninit(), 0);
    const float tangs[] = {-720, -400, -90, 0, 17.5f, 120, 200, 359};
    for (float t : tangs) {
        nnsetinput(t, 0.3f, -0.6f, 0.2f, 70, 0.4f, -0.9f);
        float p0 = nnfoutP(), m0 = nnfoutM();
        nnsetinput(t + 360.0f, 0.3f, -0.6f, 0.2f, 70, 0.4f, -0.9f);
        float p1 = nnfoutP(), m1 = nnfoutM();
        EXPECT_NEAR(p0, p1, 1e-6) << "tang " << t;
        EXPECT_NEAR(m0, m1, 1e-6) << "tang " << t;
    }
}

TEST(nnsetinput, FoldAngleMapsToMinusOneZeroPlusOne)
{
    const float folds[] = {0, 90, 180};
    const float want[] = {-1, 0, 1};
    for (int k = 0; k < 3; k++) {
        nnsetinput(10, 0.1f, 0.2f, 0.3f, folds[k], 0.4f, 0.5f);
        // Exact equality holds because 0/90 - 1, 90/90 - 1 and 180/90 - 1 are exact in double and
        // in float. The other inputs checked here pass through unchanged.
        EXPECT_EQ(nninput[6], want[k]) << "angfold " << folds[k];
        EXPECT_EQ(nninput[3], 0.1f);
        EXPECT_EQ(nninput[5], 0.3f);
        EXPECT_EQ(nninput[7], 0.4f);
        EXPECT_EQ(nninput[8], 0.5f);
    }
}

TEST(nnlayerforward, ActivationSquashesBeyond33AndKeepsNaN)
{
    // One neuron without inputs: its pre-activation is its bias.
    const std::int32_t layersizes[4] = {0, 1, 0, 0};
    // Layer 0 has no inputs, so its one neuron's sum is its bias. The flag of 1 turns the
    // activation on for layer 0.
    const std::uint8_t flags[3] = {1, 0, 0};
    const float inf = INFINITY;
    struct row {
        float bias, want;
    };
    // 34 and -34 fall beyond the cuts and give exactly ±1, as do the infinities. -33 is not beyond
    // the cut, so it gives tanh(-33) rounded to float. 0.5 gives tanh(0.5).
    const row rows[] = {
        {0.0f, 0.0f},   {34.0f, 1.0f},  {-34.0f, -1.0f},
        {inf, 1.0f},    {-inf, -1.0f},  {0.5f, static_cast<float>(std::tanh(0.5))},
        {-33.0f, static_cast<float>(std::tanh(-33.0))},
    };
    for (const row& r : rows) {
        float weights[3][16][16] = {};
        // Cleared for each row so that a value left by the previous row cannot pass the check.
        float act[4][16] = {};
        weights[0][1][0] = r.bias;
        ASSERT_EQ(nnlayerforward(0, layersizes, flags, weights, act), 0);
        EXPECT_TRUE(samebits(act[1][1], r.want)) << "bias " << r.bias << " gave " << act[1][1];
    }
    float weights[3][16][16] = {};
    float act[4][16] = {};
    // A NaN bias fails both cut comparisons, so the activation output is NaN.
    weights[0][1][0] = NAN;
    ASSERT_EQ(nnlayerforward(0, layersizes, flags, weights, act), 0);
    EXPECT_TRUE(std::isnan(act[1][1]));
}

TEST(nnlayerforward, SumsInAscendingOrderAndSkipsAnUnflaggedActivation)
{
    // bias 1, then +1e8, then -1e8: in float, ascending order loses the 1 and gives
    // 0; any other order gives 1. Without the flag the sum is stored as it is.
    const std::int32_t layersizes[4] = {2, 1, 0, 0};
    // All flags are 0, so layer 0 stores its raw sum without the activation.
    const std::uint8_t flags[3] = {0, 0, 0};
    float weights[3][16][16] = {};
    float act[4][16] = {};
    weights[0][1][0] = 1.0f;
    weights[0][1][1] = 1e8f;
    weights[0][1][2] = -1e8f;
    // With both inputs at 1, the terms are the weights themselves, 1e8 and -1e8. The float spacing
    // near 1e8 is 8, so adding 1 to 1e8 leaves 1e8.
    act[0][1] = 1.0f;
    act[0][2] = 1.0f;
    ASSERT_EQ(nnlayerforward(0, layersizes, flags, weights, act), 0);
    EXPECT_EQ(act[1][1], 0.0f);

    // Zeroing the weights leaves the bias 34 as the whole sum. With the flag it would be cut to 1.
    weights[0][1][0] = 34.0f;
    weights[0][1][1] = 0.0f;
    weights[0][1][2] = 0.0f;
    ASSERT_EQ(nnlayerforward(0, layersizes, flags, weights, act), 0);
    EXPECT_EQ(act[1][1], 34.0f);
}

TEST(nnlayerforward, RefusesLayersOutsideTheTable)
{
    // Every layer is flagged, so a layer that was accepted would write activations.
    const std::uint8_t flags[3] = {1, 1, 1};
    float weights[3][16][16] = {};
    float act[4][16];
    // act is filled with 0xde and copied, so the final memcmp shows that no refused call wrote
    // anything.
    std::memset(act, 0xde, sizeof act);
    float before[4][16];
    std::memcpy(before, act, sizeof act);
    const std::int32_t good[4] = {8, 8, 8, 1};
    // A width of 16 does not fit the 16-wide rows once slot 0 is kept for the bias. It is refused
    // both as the output size of layer 0 and as the input size of layer 1.
    const std::int32_t toowide[4] = {8, 16, 8, 1};
    const std::int32_t negative[4] = {-1, 8, 8, 1};
    // Only layers 0 to 2 exist, so -1 and 3 are refused.
    EXPECT_EQ(nnlayerforward(-1, good, flags, weights, act), -1);
    EXPECT_EQ(nnlayerforward(3, good, flags, weights, act), -1);
    EXPECT_EQ(nnlayerforward(0, toowide, flags, weights, act), -1);
    EXPECT_EQ(nnlayerforward(1, toowide, flags, weights, act), -1);
    EXPECT_EQ(nnlayerforward(0, negative, flags, weights, act), -1);
    // nnforward refuses a layer count of 4 or -1 the same way, returning -1 without touching act.
    EXPECT_EQ(nnforward(4, good, flags, weights, act), -1);
    EXPECT_EQ(nnforward(-1, good, flags, weights, act), -1);
    EXPECT_EQ(std::memcmp(act, before, sizeof act), 0);
}
