// The game's RAM variables and ROM tables shared by the translated routines.
// Each byte is named once; a second name for the same byte used by another
// part of the game stands beside it as an alias.
#pragma once

#include <cstdint>

namespace game {

// --- Zero page: pointers and coordinate step -------------------------------
constexpr uint16_t ScratchBytes = 0x0000;  // $00-$0F: work bytes of many routines, by offset
constexpr uint16_t Pointer0 = 0x0000;  // $00/$01
constexpr uint16_t Pointer2 = 0x0002;  // $02/$03
constexpr uint16_t DeltaRow = 0x0004;
constexpr uint16_t DeltaColumn = 0x0005;
constexpr uint16_t PointRow = 0x0008;
constexpr uint16_t PointColumn = 0x0009;
constexpr uint16_t PointNameTable = 0x000B;
constexpr uint16_t JumpPointer = 0x000C;  // $0C/$0D

// --- Zero page: pads, frame handshake, states ------------------------------
constexpr uint16_t PadPressed = 0x0012;      // $12 pad 1, $13 pad 2
constexpr uint16_t PadHeld = 0x0014;         // $14 pad 1, $15 pad 2
constexpr uint16_t PadRepeat = 0x0016;       // $16 pad 1, $17 pad 2
constexpr uint16_t PadRepeatTimer = 0x0018;  // $18, $19
constexpr uint16_t NmiDoneFlag = 0x001A;
constexpr uint16_t PpuBufferReady = 0x001B;
constexpr uint16_t PpuStringRequest = 0x001C;
constexpr uint16_t TitleMode = 0x001D;
constexpr uint16_t GameState = 0x001E;
constexpr uint16_t TitleState = 0x001F;
constexpr uint16_t NextGameState = 0x0020;

// --- Zero page: banks, jump tables, timers ---------------------------------
constexpr uint16_t CurrentBank = 0x0023;
constexpr uint16_t BankRequest = 0x0024;
constexpr uint16_t Mmc1ControlShadow = 0x0025;
constexpr uint16_t JumpSaveX = 0x0027;
constexpr uint16_t JumpSaveY = 0x0028;  // also the MMC1 PRG register shadow
constexpr uint16_t TimerDivider = 0x0029;
constexpr uint16_t FrameTimerA = 0x002A;
constexpr uint16_t FrameTimerB = 0x002B;
constexpr uint16_t SlowTimer = 0x002C;
constexpr uint16_t FrameCounter = 0x002D;
constexpr uint16_t RandomSeed = 0x002E;  // $2E/$2F
constexpr uint8_t RandomSeedStartLow = 0x8B;   // $2E after the power-on set-up
constexpr uint8_t RandomSeedStartHigh = 0x2C;  // $2F after the power-on set-up
constexpr uint8_t RandomAddendLow = 0x05;      // added to $2E five times per random step
constexpr uint8_t RandomAddendHigh = 0x13;     // added to $2F five times per random step
constexpr uint16_t PauseFlag = 0x0031;

// --- Zero page: areas, rooms, scrolling, objects ---------------------------
constexpr uint16_t RoomRamBase = 0x0039;   // $39/$3A
constexpr uint16_t AreaPointers = 0x003B;  // $3B-$48
constexpr uint16_t ScrollDirection = 0x0049;
constexpr uint16_t ObjectSlot = 0x004B;
constexpr uint16_t MapRow = 0x004F;
constexpr uint16_t MapColumn = 0x0050;
constexpr uint16_t PlayerUpdateFlag = 0x0055;
constexpr uint16_t ScrollRequest = 0x0056;
constexpr uint16_t RoomNumber = 0x005A;
constexpr uint16_t OamIndex = 0x005B;
constexpr uint16_t AltJumpSaveX = 0x0069;
constexpr uint16_t AltJumpSaveY = 0x006A;
constexpr uint16_t DoorBits = 0x006C;  // $6C, $6D
constexpr uint16_t CollisionGate = 0x0070;
constexpr uint16_t AreaNumber = 0x0074;
constexpr uint16_t SpecialRoomState = 0x0079;
constexpr uint16_t AreaEventStage = 0x0098;

// --- Zero page: picture-processor shadows ----------------------------------
constexpr uint16_t MirroringShadow = 0x00FA;
constexpr uint16_t ScrollY = 0x00FC;
constexpr uint16_t ScrollX = 0x00FD;
constexpr uint16_t PpuMaskShadow = 0x00FE;
constexpr uint16_t PpuCtrlShadow = 0x00FF;

// --- Page 1 above the stack ------------------------------------------------
constexpr uint16_t PlayerEnergy = 0x0106;  // $0106 low, $0107 high
constexpr uint16_t EnemyHoldRequest = 0x0108;
constexpr uint16_t ItemHoldRequest = 0x0109;
constexpr uint16_t CountdownTimer = 0x010A;  // $010A low, $010B high ($FF: none)
constexpr uint16_t MissileMode = 0x010E;
constexpr uint16_t HitFlags = 0x010F;

// --- Pages 2-7 --------------------------------------------------------------
constexpr uint16_t OamBuffer = 0x0200;       // $0200-$02FF
constexpr uint16_t ObjectTable = 0x0300;     // $0300-$03FF, 16 records of 16 bytes
constexpr uint16_t PlayerObject = 0x0300;    // $0300-$030E, slot $00 of ObjectTable
constexpr uint16_t EnemyTable = 0x0400;      // $0400-$04FF
constexpr uint16_t AuxObjectTable = 0x0500;  // $0500-$05CF
constexpr uint16_t ShotExtra = 0x05D0;       // $05D0-$05F2
constexpr uint16_t SoundRam = 0x0600;        // $0600-$068D
constexpr uint16_t SoundRequests = 0x0680;   // $0680-$0685
constexpr uint16_t RespawnTable = 0x0728;
constexpr uint16_t ItemRecords = 0x0748;  // $0748, $0750
constexpr uint16_t StateRecords = 0x0758;
constexpr uint16_t PpuWriteBuffer = 0x07A0;  // $07A0-$07EF: count, then records

// --- Cartridge RAM ------------------------------------------------------------
constexpr uint16_t RoomRam = 0x6000;  // two 1 KB name-table images
constexpr uint16_t PlayTimeRank = 0x6872;
constexpr uint16_t RecordSlotOffset = 0x6875;
constexpr uint16_t ProgressRecord = 0x6876;  // $6876-$6881
constexpr uint16_t ItemBits = 0x6878;
constexpr uint16_t MissileCount = 0x6879;
constexpr uint16_t PlayTime = 0x687D;  // $687D-$6880
constexpr uint16_t RecordSlotFlags = 0x6884;
constexpr uint16_t RecordSlotIndex = 0x6885;
constexpr uint16_t CollectedList = 0x6886;  // $6886-$68C5, length byte first
constexpr uint16_t PasswordBytes = 0x6988;  // $6988-$6999
constexpr uint16_t PasswordChars = 0x699A;  // $699A-$69B1
constexpr uint16_t SpecialPasswordFlag = 0x69B2;
constexpr uint16_t PaletteSetFlag = 0x69B3;
constexpr uint16_t EnemyExtTable = 0x6AF4;  // $6AF4-$6BF3
constexpr uint16_t TitleDataCopy = 0x6E00;  // $6E00-$6E9F
constexpr uint16_t WorldMap = 0x7000;       // $7000-$73FF, 32 x 32 room numbers
constexpr uint16_t RecordSlotProgress = 0x77FE;  // $77FE + 16 x slot: each slot's progress block

// --- ROM tables ---------------------------------------------------------------
constexpr uint16_t GraphicsItemTable = 0xC6E0;  // 29 records of 7 bytes
constexpr uint16_t AreaToBankTable = 0xCA30;    // $CA30-$CA34
constexpr uint16_t RecordSlotBases = 0xCAEF;    // $CAEF-$CAF4
constexpr uint16_t RankThresholds = 0xCB18;     // $CB18-$CB1B
constexpr uint16_t JumpSlots = 0x8000;          // $8000-$8047 of each area bank
constexpr uint16_t AreaHooks = 0x95A8;          // ten three-byte jumps per area bank
constexpr uint16_t AreaBankTables = 0x9560;     // $9560-$97B0 of each area bank

// --- Room builder ---------------------------------------------------------------
constexpr uint16_t RoomDataPointer = 0x0033;      // $33/$34: read position in the room's data
constexpr uint16_t StructurePointer = 0x0035;     // $35/$36: current row header of a structure
constexpr uint16_t RoomRamCursor = 0x0037;        // $37/$38: origin of the structure being drawn
constexpr uint16_t LastScrollDirection = 0x004A;  // ScrollDirection when the room's data ended
constexpr uint16_t PairObjectState = 0x0054;      // bit 7 tested by the pair object's code
constexpr uint16_t StructurePalette = 0x0067;
constexpr uint16_t RoomPalette = 0x0068;
constexpr uint16_t GroupSeed = 0x008A;            // pseudo-random seed of an object group
constexpr uint16_t CellScrollDirection = 0x0091;  // ScrollDirection stored by a map-position entry
constexpr uint16_t ZpObjectTable = 0x00B0;        // four 8-byte entries
constexpr uint16_t LiftObject = 0x0320;           // ObjectTable slot $20
constexpr uint16_t PairObject = 0x0360;           // ObjectTable slot $60
constexpr uint16_t ResetRecords = 0x0700;         // six 6-byte records, freed by the clean-up
constexpr uint16_t OnceFlags = 0x687A;            // $687A-$687D, by (AreaNumber AND 6) / 2
constexpr uint16_t MissileCapacity = 0x687A;
constexpr uint16_t PairFlags = 0x687B;            // $687B, $687C
constexpr uint16_t OnceEnemyPlaced = 0x6987;
constexpr uint16_t MapPositionListPointer = 0x9598;  // area bank: address of the map-position list
constexpr uint16_t GroupSpecialAnimation = 0x95E4;   // area bank: animation of the special enemy of slot $F0
constexpr uint16_t PostBuildTable = 0xEA1C;     // five addresses, by RoomNumber AND $0F
constexpr uint16_t ObjectTypeTable = 0xEAE4;    // eight addresses, by object-list type
constexpr uint16_t DoorColumns = 0xEBFC;        // two bytes, by side
constexpr uint16_t DoorSideBits = 0xEBFE;       // two bytes, by side
constexpr uint16_t DoorSlots = 0xEC00;          // four bytes, by cell parity x 2 + side
constexpr uint16_t MapTypeTable = 0xEDE2;       // eleven addresses, by map-position type
constexpr uint16_t BlockTileOffsets = 0xEF9A;   // $21, $20, $01, $00
constexpr uint16_t AttributeMasks = 0xEFF4;     // $FC, $F3, $CF, $3F
constexpr uint16_t AttributeFills = 0xF018;     // $00, $55, $AA, $FF

// --- Scrolling and world map ---------------------------------------------------
constexpr uint16_t DoorWalkDirection = 0x004E;  // 0 after moving right, 1 after moving left
constexpr uint16_t PlayerScreenColumn = 0x0051;
constexpr uint16_t PlayerScreenRow = 0x0052;
constexpr uint16_t DoorScrollRequest = 0x0057;
constexpr uint16_t DoorTouch = 0x0058;
constexpr uint16_t DoorWalkTimer = 0x0059;
constexpr uint16_t BottomBandFlag = 0x0064;
constexpr uint16_t PixelStepsLeft = 0x0065;
constexpr uint16_t PendingDamage = 0x006E;  // $6E/$6F
constexpr uint16_t EnemyStandCount = 0x007D;
constexpr uint16_t SpecialRoomList = 0x95D0;  // area bank: seven room numbers

}  // namespace game
