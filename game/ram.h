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

// --- Sound driver ------------------------------------------------------------
constexpr uint16_t SoundTablePointer = 0x00E0;   // $E0/$E1
constexpr uint16_t SoundJumpPointer = 0x00E2;    // $E2/$E3
constexpr uint16_t SoundHeaderPointer = 0x00E4;  // $E4/$E5
constexpr uint16_t MusicDataPointer = 0x00E6;    // $E6/$E7
constexpr uint16_t MusicScratch = 0x00EA;
constexpr uint16_t EnvelopeCountdown = 0x00EB;
constexpr uint16_t EnvelopePointer = 0x00EC;     // $EC/$ED
constexpr uint16_t ChannelPeriodShadow = 0x0600;  // $0600-$0609
constexpr uint16_t PauseSoundStarted = 0x0602;
constexpr uint16_t PauseSoundTimer = 0x0603;
constexpr uint16_t MusicRegisterRestore = 0x0607;
constexpr uint16_t TriangleEffectPeriod = 0x0610;     // u16
constexpr uint16_t TriangleEffectStep = 0x0612;       // u16
constexpr uint16_t TriangleEffectQuotient = 0x0614;   // u16
constexpr uint16_t TriangleEffectDivisor = 0x0616;
constexpr uint16_t TriangleEffectRemainder = 0x0617;
constexpr uint16_t ShotSoundFlags = 0x061F;
constexpr uint16_t MusicNoteLength = 0x0620;      // $0620-$0623
constexpr uint16_t MusicLoopCount = 0x0624;       // $0624-$0627
constexpr uint16_t MusicControlSetting = 0x0628;  // $0628-$062A
constexpr uint16_t SongHeader = 0x062B;           // $062B-$0637
constexpr uint16_t MusicChannelPointers = 0x0630; // $0630-$0637
constexpr uint16_t MusicStreamOffset = 0x0638;    // $0638-$063B
constexpr uint16_t MusicLoopStart = 0x063C;       // $063C-$063F
constexpr uint16_t MusicLengthCounter = 0x0640;   // $0640-$0643
constexpr uint16_t MusicSweepSetting = 0x0648;    // $0648-$064A
constexpr uint16_t MusicRegisterOffset = 0x064B;
constexpr uint16_t CurrentRequest = 0x064D;
constexpr uint16_t EffectBusy = 0x0652;           // $0652-$0655
constexpr uint16_t SoundChannelIndex = 0x065C;
constexpr uint16_t SongRestartMask = 0x065D;
constexpr uint16_t SongNumber = 0x065E;
constexpr uint16_t EffectStepLength = 0x0660;     // $0660-$0664
constexpr uint16_t EffectStepCounter = 0x0665;    // $0665-$0669
constexpr uint16_t MusicEnvelopeStep = 0x066A;    // $066A/$066B
constexpr uint16_t MusicNoteControl = 0x066C;     // $066C-$066E
constexpr uint16_t EffectVarA = 0x0670;           // $0670-$0673
constexpr uint16_t EffectVarB = 0x0674;           // $0674-$0677
constexpr uint16_t EffectVarC = 0x0678;           // $0678-$067B
constexpr uint16_t SoundCurrent = 0x0688;         // $0688-$068D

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
constexpr uint16_t CollectedList = 0x6886;  // $6886-$6986, length byte first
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

// --- Title program: password screens and the start from a password ---------
constexpr uint16_t SpriteAttributes = 0x006B;
constexpr uint16_t PasswordCursor = 0x0320;    // next password position, 0-23
constexpr uint16_t GridCursorRow = 0x0321;     // 0-4
constexpr uint16_t GridCursorColumn = 0x0322;  // 0-12
constexpr uint16_t StartMenuChoice = 0x0325;   // 0 new game, 1 password
constexpr uint16_t TitleStringBuffer = 0x0780; // tile block: header, then tiles
constexpr uint16_t EnergyTanks = 0x6877;
constexpr uint16_t MissileCapacity = 0x687A;
constexpr uint16_t PairFlags = 0x687B;         // $687B, $687C
constexpr uint16_t ResumeCount = 0x6881;       // $6881 low, $6882 high
constexpr uint16_t SpecialStartFlag = SpecialPasswordFlag;
constexpr uint16_t RotationCount = 0x6998;     // password byte 16
constexpr uint16_t PasswordSum = 0x6999;       // password byte 17
// ROM tables of bank 0.
constexpr uint16_t EntryNoticeRows = 0x8759;      // two rows of 15 tiles: $8759, $8768
constexpr uint16_t SpecialPassword = 0x8E07;      // 16 characters
constexpr uint16_t PasswordBitMasks = 0x9021;     // 8 bytes
constexpr uint16_t PasswordKeyTable = 0x9029;     // 60 two-byte keys
constexpr uint16_t StartMenuCursorY = 0x9118;     // 2 bytes
constexpr uint16_t GridCursorY = 0x92B6;          // 5 bytes, by row
constexpr uint16_t GridCursorX = 0x92BB;          // 13 bytes, by column
constexpr uint16_t PasswordCursorX = 0x92C8;      // 12 bytes, by position mod 12
constexpr uint16_t ResumeRow = 0x9325;            // 2 bytes
constexpr uint16_t ResumeColumn = 0x9328;         // 2 bytes
constexpr uint16_t CharacterGridPpuRows = 0x943F; // 5 video addresses, high byte first
constexpr uint16_t CharacterGridRows = 0x9998;    // 5 addresses of the grid rows
constexpr uint16_t CharacterGrid = 0x99A2;        // 5 rows of 13 characters
constexpr uint16_t WorldMapImage = 0xA53E;        // $A53E-$A93D, copied to WorldMap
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

// --- Object animation and background collision ----------------------------
// The edge tests' names for the zero-page work bytes $00-$07.
constexpr uint16_t EdgeRowPhase = 0x0000;     // start row AND 7
constexpr uint16_t EdgeColumnPhase = 0x0001;  // start column AND 7
constexpr uint16_t EdgeRow = 0x0002;          // row offset in, row of the test point out
constexpr uint16_t EdgeColumn = 0x0003;       // column offset in, column of the test point out
constexpr uint16_t EdgeTileCount = 0x0004;    // tiles to walk
constexpr uint16_t TilePointer = 0x0004;      // $04/$05: room-RAM address of the tile tested
constexpr uint16_t EdgeStepRow = 0x0006;
constexpr uint16_t EdgeStepColumn = 0x0007;
constexpr uint16_t EnemyFrameListPointer = 0x0047;  // $47/$48, the last word of AreaPointers
constexpr uint16_t PassageState = 0x0058;
constexpr uint16_t DoorTileAddresses = 0x005C;  // $5C-$63: four room-RAM addresses, doors $80-$B0
constexpr uint16_t ShotUpdateFlag = 0x0071;
constexpr uint16_t PairHitCounters = 0x0366;  // $0366, $0367: byte +6 of the pair object's halves
constexpr uint16_t StatusSpriteTemplate = 0xE1B9;  // $E1B9-$E1E0: ten sprite entries

// --- Object collision and shared helpers ------------------------------------
constexpr uint16_t StepAxis = 0x0002;          // coordinate step: ScrollDirection AND 2
constexpr uint16_t OverlapAxis = 0x0003;       // overlap test: ScrollDirection AND 2
constexpr uint16_t SecondRow = 0x0006;         // second point of the overlap test
constexpr uint16_t FirstRow = 0x0007;          // first point of the overlap test
constexpr uint16_t SecondColumn = 0x0008;      // alias of PointRow
constexpr uint16_t FirstColumn = 0x0009;       // alias of PointColumn
constexpr uint16_t SecondScreen = 0x000A;
constexpr uint16_t FirstScreen = 0x000B;       // alias of PointNameTable
constexpr uint16_t ColumnDistance = 0x000F;
constexpr uint16_t ContactDirection = 0x0010;  // 4 + 2 (first above) + 1 (first left)
constexpr uint16_t RowDistance = 0x0011;
constexpr uint16_t PendingDamage = 0x006E;     // $6E low, $6F high, two digits a byte
constexpr uint16_t ContactKind = 0x0073;       // $FF ordinary, 0 or 1 a push by an own shot
constexpr uint16_t AreaDamagePair = 0x95CE;    // area banks: $95CE low, $95CF high
constexpr uint16_t KindProperties = 0x968B;    // area banks: one byte per enemy kind
constexpr uint16_t TileBlockPointers = 0x97AF; // area banks: 16-bit pointers to tile blocks
// --- Area enemy framework -------------------------------------------------------
constexpr uint16_t StepCounter = 0x0066;        // pixels left in the motion driver's axis loop
constexpr uint16_t SlotStatusCopy = 0x0081;     // the slot's status while its kind routine runs
constexpr uint16_t PatternPointer = 0x0081;     // $81/$82: the slot's movement-pattern list (same bytes)
constexpr uint16_t KindPropertyTable = 0x968B;  // area bank, one byte a kind: bit 5 = never reversed
constexpr uint16_t PatternTable = 0x96DB;       // area bank: 20 records of two list pointers
constexpr uint16_t KindMotionTable = 0x977B;    // area bank, one byte a kind: bit 7 axis, bit 6 velocity

// --- Player -------------------------------------------------------------------
constexpr uint16_t PlayerFacing = 0x004D;  // 0 right, 1 left
constexpr uint16_t StepSoundTimer = 0x0053;
constexpr uint16_t JumpReady = 0x0064;
constexpr uint16_t SpecialDrawCounter = 0x0065;  // draws of the special frame index
constexpr uint16_t KnockbackSide = 0x0072;
constexpr uint16_t HitKind = 0x0073;
constexpr uint16_t LastHitKind = 0x0077;
constexpr uint16_t SpecialHitFlag = 0x0092;
constexpr uint16_t PlayerJumpSound = 0x0686;  // a byte of SoundRam the jump and status 3 write

// --- Area objects ----------------------------------------------------------------
constexpr uint16_t PassageDirection = 0x0057;     // direction code 1-4 of a door passage
constexpr uint16_t PassageTimer = 0x0059;         // walk-in / walk-out frames of a passage
constexpr uint16_t DoorColumnAddresses = 0x005C;  // $5C-$63: RoomRam address of each door's top tile
constexpr uint16_t AreaStringNumber = 0x0076;
constexpr uint16_t StepAnimStarts = 0x0085;    // $85, $86
constexpr uint16_t StringSwitchMark = 0x0091;
constexpr uint16_t DropCounters = 0x0093;      // $93-$96
constexpr uint16_t DoorHitCounts = 0x8BD1;     // area bank: contacts that open a door, by kind
constexpr uint16_t DoorColumnTable = 0x8D3A;   // area bank: pixel column of a door's tiles, by side

// Attract sequence, title sprites and closing sequence.
constexpr uint16_t ClosingRank = PlayTimeRank;    // $6872
constexpr uint16_t TitleSpriteRecords = 0x6EA0;   // $6EA0-$6F1F, eight records of 16 bytes
constexpr uint16_t AttractFillTable = 0x80C8;     // 8 bytes
constexpr uint16_t TitleRecordStart = 0x87C4;     // 11 bytes: records 0 and 1, phase 1
constexpr uint16_t TitleFlightTemplate = 0x88BE;  // 64 bytes: records 0-3, phase 2
constexpr uint16_t BurstEnds = 0x89AA;            // 5 bytes
constexpr uint16_t TitleScriptTable = 0x89AF;     // script address per record
constexpr uint16_t BurstList = 0x8A4B;
constexpr uint16_t AttractSequence1 = 0x8A9A;     // string numbers, $FF ends
constexpr uint16_t AttractSequence2 = 0x8ABD;
constexpr uint16_t AttractColourTable = 0x8AFF;   // 8 words
constexpr uint16_t AttractSequence3 = 0x8B6D;
constexpr uint16_t ClosingStepFrames = 0x9B83;    // 16 bytes
constexpr uint16_t ClosingRank3Sprites = 0x9CFA;  // 24 bytes
constexpr uint16_t ClosingExtraLists = 0x9D12;    // 4 words
constexpr uint16_t ClosingFigures = 0x9D5A;       // 6 words
constexpr uint16_t ClosingFixedSprites = 0x9EB8;  // 156 bytes
constexpr uint16_t ClosingStrings = 0x9F7F;       // words, list n at + 2n
constexpr uint16_t ClosingBlockA = 0xA1B8;        // words, list n at + 2n
constexpr uint16_t ClosingBlockB = 0xA263;
constexpr uint16_t ClosingRowLists = 0xA291;      // 44 words
// --- Scrolling and world map ---------------------------------------------------
constexpr uint16_t DoorWalkDirection = 0x004E;  // 0 after moving right, 1 after moving left
constexpr uint16_t PlayerScreenColumn = 0x0051;
constexpr uint16_t PlayerScreenRow = 0x0052;
constexpr uint16_t DoorScrollRequest = 0x0057;
constexpr uint16_t DoorTouch = 0x0058;
constexpr uint16_t DoorWalkTimer = 0x0059;
constexpr uint16_t BottomBandFlag = 0x0064;
constexpr uint16_t PixelStepsLeft = 0x0065;
constexpr uint16_t EnemyStandCount = 0x007D;
constexpr uint16_t SpecialRoomList = 0x95D0;  // area bank: seven room numbers
// --- Enemy special objects ---------------------------------------------------------
constexpr uint16_t ChildSpeeds = 0xF92A;          // two bytes, by facing: a child's speed_column
constexpr uint16_t SpawnSteps = 0xFAEA;           // four (row, column) steps of a defeat spawn, by steps left
constexpr uint16_t ZpProjectileTable = 0x00A0;    // four 4-byte entries: countdown, row, column, name table
constexpr uint16_t ProjectileSteps = 0xFC5D;      // four (row, column) steps, by entry offset / 2
constexpr uint16_t ItemDrawObject = 0x0340;       // ObjectTable slot $40
constexpr uint16_t PartSeed = 0x008A;             // alias of GroupSeed: the seed of the slot-$F0 parts
constexpr uint16_t HoverSteps = 0xFD5A;           // five bytes: row step at +index, column step at +index + 1
constexpr uint16_t AreaCountdown = 0x010A;        // alias of CountdownTimer
constexpr uint16_t RestoreStartTable = 0xFE79;    // ten bytes, by block kind
constexpr uint16_t BlockSequenceTable = 0xFF86;   // block numbers, $FE ends a sequence
constexpr uint16_t ChildAnimations = 0x978B;      // area bank: by child kind x 2 + facing
constexpr uint16_t ChildColumnOffsets = 0x979B;   // area bank: by child kind x 2 + facing
constexpr uint16_t ChildRowOffsets = 0x97A3;      // area bank: by child kind
constexpr uint16_t KindHitPoints = 0x962B;        // area bank: by kind
constexpr uint16_t KindCountdowns = 0x969B;       // area bank: by kind
constexpr uint16_t KindTimers = 0x96BB;           // area bank: by kind
constexpr uint16_t SpawnAnimation = 0x95DD;       // area bank: the animation of a defeat spawn

// --- Bank-3 special objects ------------------------------------------------------
constexpr uint16_t ShotTestFlag = 0x0071;        // alias of ShotUpdateFlag
constexpr uint16_t SpawnPoints = 0x008B;         // $8B-$90: two 3-byte points (pair, name_table, step)
constexpr uint16_t ClingDamageFlag = 0x0092;     // alias of SpecialHitFlag
constexpr uint16_t EmitterOffset = 0x0097;
constexpr uint16_t SceneState = 0x0098;          // alias of AreaEventStage
constexpr uint16_t SceneHits = 0x0099;
constexpr uint16_t SceneTimerA = 0x009A;
constexpr uint16_t SceneTimerB = 0x009B;
constexpr uint16_t SceneFrame = 0x009C;
constexpr uint16_t SceneNameTable = 0x009D;
constexpr uint16_t SceneHitFlag = 0x009E;
constexpr uint16_t SceneDelay = 0x009F;
constexpr uint16_t Countdown = 0x010A;           // alias of CountdownTimer: $010A low, $010B high
constexpr uint16_t CountdownNameTable = 0x010C;
constexpr uint16_t CountdownShown = 0x010D;
constexpr uint16_t EmitterTable = 0x6BF4;        // $6BF4-$6C73, 16 records of 8 bytes
constexpr uint16_t ReleaseSpeeds = 0x77F0;       // 2 bytes
constexpr uint16_t SpeedPairs = 0x77F2;          // 6 bytes
constexpr uint16_t ClingState = 0x77F8;          // $77F8-$77FD, one byte per enemy slot $00-$50

// --- Player actions -------------------------------------------------------------
constexpr uint16_t ProbeCenter = 0x000A;              // $0A/$0B: room-RAM address of the bomb's tile
constexpr uint16_t HorizontalMoveDirection = 0x004E;  // alias of DoorWalkDirection
constexpr uint8_t HorizontalMoveRight = 0x00;         // its value after moving right
constexpr uint16_t PassageCounter = 0x0059;           // alias of PassageTimer
constexpr uint16_t SpecialEnemyFlag = 0x6987;         // alias of OnceEnemyPlaced

}  // namespace game
