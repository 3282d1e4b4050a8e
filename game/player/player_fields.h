// The player's record: ObjectTable slot $00 and its extension bytes.
#pragma once

#include <cstdint>

namespace player {
constexpr uint16_t Status = 0x0300;
constexpr uint16_t Frame = 0x0303;
constexpr uint16_t FrameDelay = 0x0304;
constexpr uint16_t AnimStart = 0x0305;
constexpr uint16_t AnimIndex = 0x0306;
constexpr uint16_t Variant = 0x0307;  // non-zero while standing on the lift
constexpr uint16_t SpeedRow = 0x0308;
constexpr uint16_t SpeedColumn = 0x0309;
constexpr uint16_t ContactBits = 0x030A;
constexpr uint16_t Param = 0x030F;  // the jump's height above its start row
constexpr uint16_t SpeedRowFraction = 0x0312;
constexpr uint16_t SpeedColumnFraction = 0x0313;
constexpr uint16_t Acceleration = 0x0314;  // vertical; 0 on the ground
constexpr uint16_t Drive = 0x0315;         // horizontal drive for the facing
constexpr uint16_t SpeedLimits = 0x0316;
// ROM tables.
constexpr uint16_t DirectionStatus = 0xCC87;  // new status by direction index
constexpr uint16_t RunAnimation = 0xCCBE;     // 2 bytes: without / with Up
constexpr uint16_t DriveByFacing = 0xCCC0;    // 2 bytes
constexpr uint16_t UpFiringIndex = 0xCDF6;    // 4 bytes by run phase
constexpr uint16_t TurnAnimation = 0xD096;    // 3 bytes, status 2 (and $D097: by direction)
constexpr uint16_t TurnAnimationUp = 0xD099;  // 3 bytes, status 6
}  // namespace player
