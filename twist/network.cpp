// The two twist-direction networks: fixed weight tables and the forward pass.
// Results are meant to be bit-exact across builds: every sum is a float sum in
// ascending order (-ffp-contract=off keeps fused multiply-adds out), and the
// trigonometric functions are evaluated in double and rounded to float.
#include <array>
#include <cmath>

#include "twist.h"

// Neuron counts per layer of each network: entry 0 is the input layer and entry l+1 is the output
// of weight layer l.
std::int32_t nnlayersP[nnweightlayers + 1];
std::int32_t nnlayersM[nnweightlayers + 1];
// Weight layers each network runs. These stay 0 until nninit runs, and with 0 layers fout returns
// input 1 unchanged.
std::int32_t nnnlayerP;
std::int32_t nnnlayerM;
// One flag per weight layer; a nonzero flag squashes that layer's sums with tanh. setup sets every
// flag to 1, the output layer's included.
std::uint8_t nntanhP[nnweightlayers];
std::uint8_t nntanhM[nnweightlayers];
// Indexed [layer][neuron][input]: neurons count from 1, and input 0 holds the bias, which is added
// without multiplying.
float nnweightP[nnweightlayers][nnslots][nnslots];
float nnweightM[nnweightlayers][nnslots][nnslots];
// Activations per layer, slot 0 unused. Each network has its own buffer, so running P leaves M's
// activations intact.
float nnactP[nnweightlayers + 1][nnslots];
float nnactM[nnweightlayers + 1][nnslots];
// The shared input both networks read, in slots 1 to 8 (slot 0 is never used). Set it once with
// nnsetinput, then read nnfoutP and nnfoutM.
float nninput[9];

namespace {

// Inputs per neuron of every layer here, as all three weight layers read at most eight values.
constexpr int nninputs = 8;
// Eight inputs, two hidden layers of eight, and a single output neuron.
constexpr std::array<std::int32_t, nnweightlayers + 1> layersizes{8, 8, 8, 1};
// 17 rows: rows 0 to 7 feed the first hidden layer, rows 8 to 15 the second and row 16 the output.
constexpr int weightrows = 8 + 8 + 1;  // neurons of the three weight layers
constexpr double squashlimit = 33.0;   // beyond it tanh is +-1 in float; it is not evaluated

// One row per neuron, weight layer by weight layer: the bias, then the weights of
// inputs 1..8 of the layer below. Each literal is the shortest decimal of its float.
using weightrow = std::array<float, nninputs + 1>;

constexpr std::array<weightrow, weightrows> weightsP{{
    {1.475695f, 0.93162f, 1.279933f, 1.537508f, 0.38293f, -0.502065f, 0.491722f, 1.769418f, 0.597881f},
    {-0.765149f, -0.392381f, 1.826995f, -0.027741f, -0.131064f, -0.108606f, -0.263758f, 0.517725f, 0.515543f},
    {0.718466f, -0.859796f, 0.313058f, 0.826327f, 0.451778f, -0.729571f, 0.811679f, -0.657308f, -0.447491f},
    {-1.312742f, -1.402964f, -1.225275f, -0.156298f, 0.50579f, 0.663189f, 0.302052f, 0.464641f, -2.693974f},
    {0.024705f, -0.836262f, 0.406482f, 0.050721f, 0.414339f, 1.413528f, -0.083826f, 0.098008f, -0.590963f},
    {-0.027994f, -0.715229f, 0.609337f, 0.38212f, 0.320329f, -0.292131f, 0.665969f, 0.135786f, -0.272324f},
    {-0.765352f, -1.946743f, 0.81424f, -0.395924f, -0.319434f, 0.126604f, -0.294675f, 0.459441f, 0.276802f},
    {-0.055262f, -0.806847f, 0.883399f, 0.225457f, 0.059015f, -0.283456f, -0.130706f, 0.629311f, 0.552791f},
    {0.232119f, 2.009951f, 1.888282f, 0.641175f, 1.876026f, 0.454345f, 0.338168f, 0.849394f, -0.455508f},
    {-0.877859f, -0.579309f, 1.11649f, -0.048206f, 0.255258f, -0.230702f, 0.188669f, -0.303939f, 0.003254f},
    {0.07772f, 0.140951f, 0.254158f, 1.078762f, 0.399865f, 0.321453f, 0.245053f, 0.232221f, 0.033117f},
    {-0.274791f, 1.031962f, 0.760677f, 1.166921f, 1.943386f, 0.551313f, -0.086461f, 1.41546f, -0.071589f},
    {0.110004f, 0.072333f, 0.665209f, 0.027074f, 0.333752f, 0.948919f, 0.065899f, 0.09994f, 0.184596f},
    {0.047271f, 0.204726f, 0.353916f, 0.461824f, 0.662888f, -0.096328f, 1.041234f, 0.121347f, 0.364657f},
    {-0.117135f, -0.024967f, 0.375528f, 0.354898f, 0.335596f, 0.216039f, 0.24661f, 1.204261f, 0.131121f},
    {0.212457f, 0.659527f, 0.471127f, 0.372108f, 0.373403f, 0.45975f, 0.523139f, 0.524475f, 1.432348f},
    {0.339108f, 1.760451f, 0.381291f, 0.033315f, 0.895733f, -0.290211f, -0.428563f, 0.059244f, -0.616128f},
}};

constexpr std::array<weightrow, weightrows> weightsM{{
    {-0.189165f, 1.565577f, -0.872312f, 0.143848f, -0.241321f, -0.328104f, -0.331508f, 0.057763f, 0.501254f},
    {-1.004513f, 0.527775f, 0.563642f, -0.001105f, -0.192837f, -0.341675f, -0.17284f, -0.123936f, 0.353712f},
    {0.693487f, 0.524112f, 1.122817f, 0.383655f, 0.210274f, -0.022456f, 0.160165f, 0.757791f, -0.218624f},
    {0.278479f, 0.142368f, 0.381617f, 0.108411f, 0.884323f, 0.108108f, -0.013723f, 0.52986f, -0.389219f},
    {0.861779f, 0.371556f, 0.238272f, -0.183908f, 0.213868f, 1.055679f, 0.26098f, 0.003609f, -0.771976f},
    {0.049486f, 0.301512f, 0.727406f, 0.251304f, -0.493877f, 0.178428f, 0.692752f, 0.431951f, 0.674534f},
    {1.689245f, 1.452568f, 1.030112f, 0.932767f, 0.229564f, -0.304424f, 0.133707f, 1.804404f, -0.000106f},
    {0.958617f, 0.379931f, 0.745155f, 0.307512f, -0.416483f, 0.069114f, 0.397658f, 0.615504f, 1.482929f},
    {-0.185087f, 1.661812f, -1.041357f, -0.285567f, -0.201313f, -0.626644f, -0.202597f, -1.716759f, 0.883426f},
    {-0.334671f, 0.01977f, 1.139315f, 0.035588f, 0.297005f, -0.449803f, 0.053883f, -0.407995f, 0.249015f},
    {0.072503f, -0.473797f, 0.25247f, 1.354807f, 0.33099f, -0.063034f, -0.050302f, 0.346333f, 0.490227f},
    {-0.071366f, -0.025166f, 0.073623f, 0.197137f, 0.947324f, 0.195884f, 0.265129f, 0.189328f, 0.092398f},
    {-0.20154f, -0.21353f, 0.205676f, 0.14308f, 0.188833f, 0.951257f, 0.235941f, 0.020926f, 0.05181f},
    {0.06949f, 0.004374f, 0.196456f, 0.268915f, 0.047914f, 0.180165f, 1.161065f, 0.214305f, 0.500646f},
    {0.751666f, 0.691717f, -0.155622f, -0.034943f, -0.232937f, 0.104314f, 0.087484f, 0.988507f, 0.380793f},
    {-0.192908f, 0.485728f, 0.272966f, 0.272727f, -0.117699f, -0.163028f, 0.17164f, 0.353166f, 1.031233f},
    {-0.147541f, 2.210039f, -0.809059f, 0.718644f, 0.031872f, 0.206381f, -0.299276f, -0.734576f, 0.373459f},
}};

// Keeps the table length in step with the layer sizes, so a layer size changed without its rows
// fails to build.
static_assert(layersizes[1] + layersizes[2] + layersizes[3] == weightrows);

// Fills one network. It zeroes every weight first, so row 0 and any slot past a layer's size stay
// 0, then copies the table rows in order with a running row counter. Layer 0 neurons 1 to 8 take
// rows 0 to 7, and the output neuron takes row 16 with its nine values: the bias, then eight
// weights. The return value is the layer count the caller stores.
int setup(std::uint8_t (&flags)[nnweightlayers], std::int32_t (&sizes)[nnweightlayers + 1],
          float (&weights)[nnweightlayers][nnslots][nnslots], const std::array<weightrow, weightrows>& rows)
{
    for (int l = 0; l <= nnweightlayers; l++) sizes[l] = layersizes[l];
    for (int l = 0; l < nnweightlayers; l++) flags[l] = 1;
    for (auto& layer : weights)
        for (auto& neuron : layer)
            for (float& w : neuron) w = 0.0f;
    int row = 0;
    for (int l = 0; l < nnweightlayers; l++)
        for (int i = 1; i <= layersizes[l + 1]; i++, row++)
            for (int j = 0; j <= layersizes[l]; j++) weights[l][i][j] = rows[row][j];
    return nnweightlayers;
}

// Copies the shared input into layer 0 and runs the forward pass. A failed pass returns 0.0f,
// which cannot be told apart from an output of zero. The result is the single neuron of the last
// layer run.
float fout(std::int32_t nlayers, const std::int32_t (&sizes)[nnweightlayers + 1],
           const std::uint8_t (&flags)[nnweightlayers], const float (&weights)[nnweightlayers][nnslots][nnslots],
           float (&act)[nnweightlayers + 1][nnslots])
{
    for (int j = 1; j <= nninputs; j++) act[0][j] = nninput[j];
    if (nnforward(nlayers, sizes, flags, weights, act) != 0) return 0.0f;
    return act[nlayers][1];
}

// Neurons are indexed from 1, so a layer of n neurons uses slots up to n and needs n below
// nnslots.
bool validsize(std::int32_t n)
{
    return n >= 0 && n < nnslots;
}

}  // namespace

// Must run before nnfoutP or nnfoutM; until then both layer counts are 0 and the weights are all
// zero. Always returns 0.
int nninit()
{
    nnnlayerP = setup(nntanhP, nnlayersP, nnweightP, weightsP);
    nnnlayerM = setup(nntanhM, nnlayersM, nnweightM, weightsM);
    return 0;
}

// Fills the caller's arrays with the P tables, giving a copy independent of the globals.
int nnsetupP(std::uint8_t (&flags)[nnweightlayers], std::int32_t (&sizes)[nnweightlayers + 1],
             float (&weights)[nnweightlayers][nnslots][nnslots])
{
    return setup(flags, sizes, weights, weightsP);
}

// Fills the caller's arrays with the M tables, as nnsetupP does for P.
int nnsetupM(std::uint8_t (&flags)[nnweightlayers], std::int32_t (&sizes)[nnweightlayers + 1],
             float (&weights)[nnweightlayers][nnslots][nnslots])
{
    return setup(flags, sizes, weights, weightsM);
}

// Writes the eight shared inputs. angfold maps linearly onto -1..1, with 0 giving -1, 90 giving 0
// and 180 giving 1. d1, d2, d3, b1 and b2 are stored as given. Always returns 0.
int nnsetinput(float tang, float d1, float d2, float d3, float angfold, float b1, float b2)
{
    // tang is in degrees. For example, 180 gives an angle near pi, so input 1 is -1 and input 2 is
    // near 0; this encodes the angle without a jump at 360.
    float angle = static_cast<float>(static_cast<double>(tang) / 180.0 * 3.14159265359);
    nninput[1] = static_cast<float>(std::cos(static_cast<double>(angle)));
    nninput[2] = static_cast<float>(std::sin(static_cast<double>(angle)));
    nninput[3] = d1;
    nninput[4] = d2;
    nninput[5] = d3;
    nninput[6] = static_cast<float>(static_cast<double>(angfold) / 90.0 - 1.0);
    nninput[7] = b1;
    nninput[8] = b2;
    return 0;
}

// Evaluates the P network on the current shared input.
float nnfoutP()
{
    return fout(nnnlayerP, nnlayersP, nntanhP, nnweightP, nnactP);
}

// Evaluates the M network on the current shared input.
float nnfoutM()
{
    return fout(nnnlayerM, nnlayersM, nntanhM, nnweightM, nnactM);
}

// Computes layer l+1 from layer l. Each neuron starts from its bias and adds weight times
// activation for inputs 1 upward. For example, a bias of 0.5 with all inputs 0 gives tanh(0.5),
// about 0.4621. An out-of-range layer or size returns -1 before anything is written.
int nnlayerforward(int l, const std::int32_t (&sizes)[nnweightlayers + 1], const std::uint8_t (&flags)[nnweightlayers],
                   const float (&weights)[nnweightlayers][nnslots][nnslots], float (&act)[nnweightlayers + 1][nnslots])
{
    if (l < 0 || l >= nnweightlayers || !validsize(sizes[l]) || !validsize(sizes[l + 1])) return -1;
    for (int i = 1; i <= sizes[l + 1]; i++) {
        float x = weights[l][i][0];
        for (int j = 1; j <= sizes[l]; j++) x = x + weights[l][i][j] * act[l][j];
        // A sum above 33 in magnitude is set to 1 or -1 by its sign rather than evaluated, giving
        // the same value as tanh.
        if (flags[l] != 0) {
            // A NaN fails the comparison and stays NaN through tanh.
            if (std::fabs(static_cast<double>(x)) > squashlimit)
                x = x < 0.0f ? -1.0f : 1.0f;
            else
                x = static_cast<float>(std::tanh(static_cast<double>(x)));
        }
        // Only slots 1 to size are written, so slot 0 of every activation row keeps its prior
        // value.
        act[l + 1][i] = x;
    }
    return 0;
}

// Runs the layers in ascending order, because each reads the row the previous one wrote. The pass
// stops at the first failure and returns its code, leaving later rows from an earlier pass. An
// nlayers of 0 does nothing and returns 0.
int nnforward(int nlayers, const std::int32_t (&sizes)[nnweightlayers + 1], const std::uint8_t (&flags)[nnweightlayers],
              const float (&weights)[nnweightlayers][nnslots][nnslots], float (&act)[nnweightlayers + 1][nnslots])
{
    if (nlayers < 0 || nlayers > nnweightlayers) return -1;
    for (int l = 0; l < nlayers; l++) {
        int rc = nnlayerforward(l, sizes, flags, weights, act);
        if (rc != 0) return rc;
    }
    return 0;
}
