// The entry points of the arm twist split: each fixes the mode and the side and
// supplies what its shape does not pass.
#include "twist.h"

namespace {

// Mode values handed to armtwistsplitcore as its mode argument. The plain entries pass modestd or
// modefwd, every elbow entry passes modeelbow and every sleeve entry passes modesleeve; no entry
// takes a mode from its caller.
constexpr std::int32_t modestd = 0;
constexpr std::int32_t modefwd = 3;
constexpr std::int32_t modeelbow = 0xEC;
constexpr std::int32_t modesleeve = 0xEF;
// Side values: each L entry passes sideleft and each R entry passes sideright, while the plain
// shape passes 0 for the side and 0 for the frame.
constexpr std::int8_t sideleft = 12;
constexpr std::int8_t sideright = 3;
// The unit rotation (x, y, z zero, w one), which the plain shape passes as the parent rotation it
// has no argument for.
constexpr quat identity{0.0f, 0.0f, 0.0f, 1.0f};

// The core takes update as one byte, so only the low eight bits survive: 255 stays 255, 256
// becomes 0 and 257 becomes 1.
std::uint8_t lowbyte(int update)
{
    return static_cast<std::uint8_t>(update & 0xFF);
}

// Plain shape: no parent, hinge, frame, second axis or sleeve state.
int plain(quat* rest, quat* twist, const quat* rot, const quat* axis, float ratio, float* lastArm, float* valArm,
          float* lastHand, float* valHand, int update, std::int32_t mode)
{
    // The shape has no second axis, so the core receives a copy of the first axis through its own
    // pointer, and both axes hold the same rotation.
    const quat axis2 = *axis;
    // Sleeve state the core gets pointers to: it starts at zero on every call and nothing written
    // to it reaches the caller, so no sleeve history carries from one call to the next.
    float lastSleeve = 0.0f;
    float valSleeve = 0.0f;
    // Hinge offset 0, the identity parent, null for all five collector and output pointers, and
    // side and frame 0 fill in what the plain shape lacks; ratio passes through as given and
    // update is cut to one byte.
    return armtwistsplitcore(rest, twist, rot, axis, &axis2, ratio, 0.0f, &identity, lastArm, valArm, lastHand,
                             valHand, &lastSleeve, &valSleeve, lowbyte(update), nullptr, nullptr, nullptr, nullptr,
                             nullptr, mode, 0, 0);
}

// Sided elbow shapes, with or without the collector and the outputs.
int elbow(quat* rest, quat* twist, const quat* rot, const quat* axis, float ratio, const quat* parentrot,
          float* lastArm, float* valArm, float* lastHand, float* valHand, int update, std::int32_t* jumpframe,
          float* foutPout, float* foutMout, std::uint8_t* nnused, std::uint8_t* tanginrange, float hingeoffset,
          std::int32_t frame, std::int8_t side)
{
    // As in the plain shape, the elbow has no second axis, so the core gets a copy of axis.
    const quat axis2 = *axis;
    // Sleeve state is local and zeroed on each call, so the elbow entries keep only arm and hand
    // history in the caller's floats.
    float lastSleeve = 0.0f;
    float valSleeve = 0.0f;
    // The mode is always modeelbow here; side, frame, hinge offset and parent rotation come from
    // the entry, and the five collector and output pointers pass through as given, null for the
    // entries without them.
    return armtwistsplitcore(rest, twist, rot, axis, &axis2, ratio, hingeoffset, parentrot, lastArm, valArm,
                             lastHand, valHand, &lastSleeve, &valSleeve, lowbyte(update), jumpframe, foutPout,
                             foutMout, nnused, tanginrange, modeelbow, side, frame);
}

}  // namespace

// Standard mode with the caller's ratio; the return value is whatever armtwistsplitcore returns.
int armtwistsplitStd(quat* rest, quat* twist, const quat* rot, const quat* axis, float ratio, float* lastArm,
                     float* valArm, float* lastHand, float* valHand, int update)
{
    return plain(rest, twist, rot, axis, ratio, lastArm, valArm, lastHand, valHand, update, modestd);
}

// Same arguments as armtwistsplitStd; only the mode passed to the core differs.
int armtwistsplitFWD(quat* rest, quat* twist, const quat* rot, const quat* axis, float ratio, float* lastArm,
                     float* valArm, float* lastHand, float* valHand, int update)
{
    return plain(rest, twist, rot, axis, ratio, lastArm, valArm, lastHand, valHand, update, modefwd);
}

// Left elbow without collector or outputs, so the five pointers reach the core as null.
int armtwistsplitElbowL(quat* rest, quat* twist, const quat* rot, const quat* axis, float ratio,
                        const quat* parentrot, float* lastArm, float* valArm, float* lastHand, float* valHand,
                        int update, float hingeoffset, std::int32_t frame)
{
    return elbow(rest, twist, rot, axis, ratio, parentrot, lastArm, valArm, lastHand, valHand, update, nullptr,
                 nullptr, nullptr, nullptr, nullptr, hingeoffset, frame, sideleft);
}

// Right twin of armtwistsplitElbowL; only the side value differs.
int armtwistsplitElbowR(quat* rest, quat* twist, const quat* rot, const quat* axis, float ratio,
                        const quat* parentrot, float* lastArm, float* valArm, float* lastHand, float* valHand,
                        int update, float hingeoffset, std::int32_t frame)
{
    return elbow(rest, twist, rot, axis, ratio, parentrot, lastArm, valArm, lastHand, valHand, update, nullptr,
                 nullptr, nullptr, nullptr, nullptr, hingeoffset, frame, sideright);
}

// Left elbow with the jump frame collector and the output pointers, which reach the core
// unchanged.
int armtwistsplitElbowLX(quat* rest, quat* twist, const quat* rot, const quat* axis, float ratio,
                         const quat* parentrot, float* lastArm, float* valArm, float* lastHand, float* valHand,
                         int update, std::int32_t* jumpframe, float* foutPout, float* foutMout,
                         std::uint8_t* nnused, std::uint8_t* tanginrange, float hingeoffset, std::int32_t frame)
{
    return elbow(rest, twist, rot, axis, ratio, parentrot, lastArm, valArm, lastHand, valHand, update, jumpframe,
                 foutPout, foutMout, nnused, tanginrange, hingeoffset, frame, sideleft);
}

// Right twin of armtwistsplitElbowLX; only the side value differs.
int armtwistsplitElbowRX(quat* rest, quat* twist, const quat* rot, const quat* axis, float ratio,
                         const quat* parentrot, float* lastArm, float* valArm, float* lastHand, float* valHand,
                         int update, std::int32_t* jumpframe, float* foutPout, float* foutMout,
                         std::uint8_t* nnused, std::uint8_t* tanginrange, float hingeoffset, std::int32_t frame)
{
    return elbow(rest, twist, rot, axis, ratio, parentrot, lastArm, valArm, lastHand, valHand, update, jumpframe,
                 foutPout, foutMout, nnused, tanginrange, hingeoffset, frame, sideright);
}

// The sleeve entries call the core directly because they take every argument it needs. The caller
// supplies the second axis and owns the sleeve state, so that state persists between calls, unlike
// in the plain and elbow shapes.
int armtwistsplitSleeveL(quat* rest, quat* twist, const quat* rot, const quat* axis, const quat* axis2, float ratio,
                         const quat* parentrot, float* lastArm, float* valArm, float* lastHand, float* valHand,
                         float* lastSleeve, float* valSleeve, int update, float hingeoffset, std::int32_t frame)
{
    return armtwistsplitcore(rest, twist, rot, axis, axis2, ratio, hingeoffset, parentrot, lastArm, valArm,
                             lastHand, valHand, lastSleeve, valSleeve, lowbyte(update), nullptr, nullptr, nullptr,
                             nullptr, nullptr, modesleeve, sideleft, frame);
}

// Right twin of armtwistsplitSleeveL; only the side value differs.
int armtwistsplitSleeveR(quat* rest, quat* twist, const quat* rot, const quat* axis, const quat* axis2, float ratio,
                         const quat* parentrot, float* lastArm, float* valArm, float* lastHand, float* valHand,
                         float* lastSleeve, float* valSleeve, int update, float hingeoffset, std::int32_t frame)
{
    return armtwistsplitcore(rest, twist, rot, axis, axis2, ratio, hingeoffset, parentrot, lastArm, valArm,
                             lastHand, valHand, lastSleeve, valSleeve, lowbyte(update), nullptr, nullptr, nullptr,
                             nullptr, nullptr, modesleeve, sideright, frame);
}

// Left sleeve with the collector and output pointers passed through to the core unchanged.
int armtwistsplitSleeveLX(quat* rest, quat* twist, const quat* rot, const quat* axis, const quat* axis2,
                          float ratio, const quat* parentrot, float* lastArm, float* valArm, float* lastHand,
                          float* valHand, float* lastSleeve, float* valSleeve, int update, std::int32_t* jumpframe,
                          float* foutPout, float* foutMout, std::uint8_t* nnused, std::uint8_t* tanginrange,
                          float hingeoffset, std::int32_t frame)
{
    return armtwistsplitcore(rest, twist, rot, axis, axis2, ratio, hingeoffset, parentrot, lastArm, valArm,
                             lastHand, valHand, lastSleeve, valSleeve, lowbyte(update), jumpframe, foutPout,
                             foutMout, nnused, tanginrange, modesleeve, sideleft, frame);
}

// Right twin of armtwistsplitSleeveLX; only the side value differs.
int armtwistsplitSleeveRX(quat* rest, quat* twist, const quat* rot, const quat* axis, const quat* axis2,
                          float ratio, const quat* parentrot, float* lastArm, float* valArm, float* lastHand,
                          float* valHand, float* lastSleeve, float* valSleeve, int update, std::int32_t* jumpframe,
                          float* foutPout, float* foutMout, std::uint8_t* nnused, std::uint8_t* tanginrange,
                          float hingeoffset, std::int32_t frame)
{
    return armtwistsplitcore(rest, twist, rot, axis, axis2, ratio, hingeoffset, parentrot, lastArm, valArm,
                             lastHand, valHand, lastSleeve, valSleeve, lowbyte(update), jumpframe, foutPout,
                             foutMout, nnused, tanginrange, modesleeve, sideright, frame);
}

// The K1 entries fix ratio at 1.0f and otherwise forward their arguments unchanged. This one goes
// straight to plain in standard mode, so it equals armtwistsplitStd called with ratio 1.
int armtwistsplitStdK1(quat* rest, quat* twist, const quat* rot, const quat* axis, float* lastArm, float* valArm,
                       float* lastHand, float* valHand, int update)
{
    return plain(rest, twist, rot, axis, 1.0f, lastArm, valArm, lastHand, valHand, update, modestd);
}

// Equals armtwistsplitElbowL called with ratio 1.0f.
int armtwistsplitElbowLK1(quat* rest, quat* twist, const quat* rot, const quat* axis, const quat* parentrot,
                          float* lastArm, float* valArm, float* lastHand, float* valHand, int update,
                          float hingeoffset, std::int32_t frame)
{
    return armtwistsplitElbowL(rest, twist, rot, axis, 1.0f, parentrot, lastArm, valArm, lastHand, valHand, update,
                               hingeoffset, frame);
}

// Equals armtwistsplitElbowR called with ratio 1.0f.
int armtwistsplitElbowRK1(quat* rest, quat* twist, const quat* rot, const quat* axis, const quat* parentrot,
                          float* lastArm, float* valArm, float* lastHand, float* valHand, int update,
                          float hingeoffset, std::int32_t frame)
{
    return armtwistsplitElbowR(rest, twist, rot, axis, 1.0f, parentrot, lastArm, valArm, lastHand, valHand, update,
                               hingeoffset, frame);
}

// Equals armtwistsplitSleeveL called with ratio 1.0f; the sleeve state stays with the caller.
int armtwistsplitSleeveLK1(quat* rest, quat* twist, const quat* rot, const quat* axis, const quat* axis2,
                           const quat* parentrot, float* lastArm, float* valArm, float* lastHand, float* valHand,
                           float* lastSleeve, float* valSleeve, int update, float hingeoffset, std::int32_t frame)
{
    return armtwistsplitSleeveL(rest, twist, rot, axis, axis2, 1.0f, parentrot, lastArm, valArm, lastHand, valHand,
                                lastSleeve, valSleeve, update, hingeoffset, frame);
}

// Equals armtwistsplitSleeveR called with ratio 1.0f.
int armtwistsplitSleeveRK1(quat* rest, quat* twist, const quat* rot, const quat* axis, const quat* axis2,
                           const quat* parentrot, float* lastArm, float* valArm, float* lastHand, float* valHand,
                           float* lastSleeve, float* valSleeve, int update, float hingeoffset, std::int32_t frame)
{
    return armtwistsplitSleeveR(rest, twist, rot, axis, axis2, 1.0f, parentrot, lastArm, valArm, lastHand, valHand,
                                lastSleeve, valSleeve, update, hingeoffset, frame);
}
