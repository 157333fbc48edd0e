// What the OMU line's FPGA does for applications: lamp timing, sync, halo suppression, alarms and identity.
#include "capture/fpga/omu.h"
#include "capture/fpga/zel_fpga.h"
#include "lib/byte_order.h"

namespace zel {
namespace {

// Turns requests about lamps, sync, halo regions, alarms and identity into reads and writes of
// FPGA registers. A register is named by a block and a byte offset, or by a plain address, and
// omuRead and omuWrite work out the real address at each access. Many setters mask the value and
// write a whole register, while others go through update to keep the bits beside theirs. A request
// that takes several accesses gives up at the first that fails, and what was written before stays
// written. The table kOmuCallbacks at the end offers the handlers to the FPGA class.
constexpr OmuRegister lampBlock(u32 offset) { return {OmuBlock::Lamp, offset}; }
constexpr OmuRegister haloBlock(u32 offset) { return {OmuBlock::Halo, offset}; }
constexpr OmuRegister absolute(u32 address) { return {std::nullopt, address}; }

constexpr OmuRegister kRegSyncControl = lampBlock(0x28);
constexpr OmuRegister kRegMixFlashType = lampBlock(0x40);
constexpr OmuRegister kRegLampPolarity = lampBlock(0x4C);  // two bits a lamp; the pulse lamp's mode goes here too
constexpr OmuRegister kRegCapture = lampBlock(0x60);
constexpr OmuRegister kRegVideoCaps = lampBlock(0x64);
constexpr OmuRegister kRegSensorIdByte = lampBlock(0x108);
constexpr OmuRegister kRegPulseLampCaps = lampBlock(0x77C);
constexpr OmuRegister kRegSyncLampCaps = lampBlock(0x794);
constexpr OmuRegister kRegVersion = lampBlock(0x7BC);
constexpr OmuRegister kRegActivePixels = lampBlock(0x7E4);
constexpr OmuRegister kRegPixelClock = lampBlock(0x7EC);
constexpr OmuRegister kRegMultiLampMode = lampBlock(0x900);
constexpr OmuRegister kRegMultiLampPolarity = lampBlock(0x904);
constexpr OmuRegister kRegMultiLampTime = lampBlock(0x908);
constexpr OmuRegister kRegMultiLampBegin = lampBlock(0x90C);
constexpr std::array kRegAlarms{lampBlock(0x910), lampBlock(0x914)};

constexpr OmuRegister kRegRegionBounds = haloBlock(0x04);        // two words a region
constexpr OmuRegister kRegRegionCoefficients = haloBlock(0x2C);  // two regions a word
constexpr OmuRegister kRegRegionControl = haloBlock(0x5C);

constexpr OmuRegister kRegSensorIdSelect = absolute(0x260044);  // a word for each byte
constexpr OmuRegister kRegDdrState = absolute(0x600008);
constexpr OmuRegister kRegSerialLow = absolute(0x600010);
constexpr OmuRegister kRegSerialHigh = absolute(0x600014);

constexpr u32 kTimeMask = 0xFFFF;
constexpr u32 kModeMask = 0x3;
constexpr u32 kLevelMask = 0x1;
constexpr u32 kSyncEnable = 1 << 0;
constexpr u32 kSyncExternalShift = 1;
constexpr u32 kSyncPhaseShift = 8;
constexpr u32 kVideoStandardShift = 15;
constexpr u32 kCaptureFlashTime = 0x800200;
constexpr u32 kCaptureLampShift = 8;
constexpr u32 kCaptureMask = 0x1FFFFF;
constexpr u32 kRegionsEnable = 1 << 0;
constexpr u32 kRegionBoundMask = 0xFFF;
constexpr u32 kCoefficientMask = 0xFFFF;
constexpr u32 kHalfWordBits = 16;
constexpr u32 kLastBit = 31;
constexpr u32 kSensorIdFetch = 0x1000000;
constexpr u32 kSensorIdPauseMs = 10;

// A setting that each lamp has. Lamp 0 keeps the register from before there were several.
struct LampField {
    OmuRegister first;
    OmuRegister bank;  // four words a lamp
    u32 mask;

    // For the sync lamp's time, lamp 0 is at 0x30 and lamp 2 at 0x100 + 2 * 16 = 0x120. The bank's
    // own first slot is therefore not used by any setting; for kSyncLampMode that slot has the
    // offset of kRegSensorIdByte.
    [[nodiscard]] constexpr OmuRegister of(u32 lamp) const { return lamp == 0 ? first : bank.plusWords(4 * lamp); }
};

constexpr LampField kSyncLampTime{lampBlock(0x30), lampBlock(0x100), kTimeMask};
constexpr LampField kSyncLampBegin{lampBlock(0x34), lampBlock(0x104), kTimeMask};
constexpr LampField kSyncLampMode{lampBlock(0x44), lampBlock(0x108), kModeMask};
constexpr LampField kPulseLampTime{lampBlock(0x38), lampBlock(0x500), kTimeMask};
constexpr LampField kPulseLampBegin{lampBlock(0x3C), lampBlock(0x504), kTimeMask};

// Replaces the bits of the mask, and gives the register's new value.
std::optional<u32> update(OmuRegister reg, u32 mask, u32 bits)
{
    u32 value = 0;
    // The old content is needed for the bits outside the mask, so nothing is written when it can't
    // be read.
    if (omuRead(reg, value) != 0)
        return std::nullopt;
    // Bits of the new value outside the mask are dropped, so callers may pass a shifted value
    // without trimming it. With 0xF0 in the register, mask 0x3 and bits 0x5, the result is 0xF1.
    value = (value & ~mask) | (bits & mask);
    return omuWrite(reg, value) == 0 ? std::optional(value) : std::nullopt;
}

// ---- Lamps ----

int setFirstLamp(const LampField &field, u32 value) { return omuWrite(field.first, value & field.mask); }

// Calls set for each lamp whose bit is in the mask: 0x5 means lamps 0 and 2. An empty mask is an
// error, while bits from ZEL_FPGA_LAMP_COUNT upwards are ignored. The first lamp that fails ends
// the loop, and the lamps before it keep their new setting.
int forEachLamp(u32 portMask, auto set, Site site = {})
{
    if (portMask == 0)
        return ZEL_FAIL_AT(site, "ERROR portMask!");
    for (u32 lamp = 0; lamp < ZEL_FPGA_LAMP_COUNT; ++lamp) {
        if ((portMask >> lamp & 1) != 0 && !set(lamp))
            return -1;
    }
    return 0;
}

int setLamps(const LampField &field, const FpgaLampSetting &request, Site site = {})
{
    // The selected lamps all get the same value, cut to the field's width.
    const auto set = [&](u32 lamp) { return omuWrite(field.of(lamp), request.value & field.mask) == 0; };
    return forEachLamp(request.portMask, set, site);
}

int FPGA_SetSyncLampTime(u32 value) { return setFirstLamp(kSyncLampTime, value); }
int FPGA_SetSyncLampBegin(u32 value) { return setFirstLamp(kSyncLampBegin, value); }
int FPGA_SetSyncLampMode(u32 value) { return setFirstLamp(kSyncLampMode, value); }
int FPGA_SetSyncLampTimeIndvdl(const FpgaLampSetting &request) { return setLamps(kSyncLampTime, request); }
int FPGA_SetSyncLampBeginIndvdl(const FpgaLampSetting &request) { return setLamps(kSyncLampBegin, request); }
int FPGA_SetSyncLampModeIndvdl(const FpgaLampSetting &request) { return setLamps(kSyncLampMode, request); }
int FPGA_SetPulseLampTimeIndvdl(const FpgaLampSetting &request) { return setLamps(kPulseLampTime, request); }
int FPGA_PluseLampBeginIndvdl(const FpgaLampSetting &request) { return setLamps(kPulseLampBegin, request); }
int FPGA_PluseLampMode(u32 value) { return omuWrite(kRegLampPolarity, value & kModeMask); }
int FPGA_SyncLampPolarity(u32 value) { return omuWrite(kRegLampPolarity, value & kLevelMask); }
int FPGA_SetMultiLampTime(u32 value) { return omuWrite(kRegMultiLampTime, value & kTimeMask); }
int FPGA_SetMultiLampBegin(u32 value) { return omuWrite(kRegMultiLampBegin, value & kTimeMask); }
int FPGA_SetMultiLampMode(u32 value) { return omuWrite(kRegMultiLampMode, value & kModeMask); }
int FPGA_MultiLampPolarity(u32 value) { return omuWrite(kRegMultiLampPolarity, value & kLevelMask); }
int FPGA_GetSyncLampIndvdlCap(u32 &answer) { return omuRead(kRegSyncLampCaps, answer); }
int FPGA_GetPulseLampIndvdlCap(u32 &answer) { return omuRead(kRegPulseLampCaps, answer); }

int FPGA_SyncLampPolarityIndvdl(const FpgaLampSetting &request)
{
    // The lamps share one register, so each is changed by a read and a write of its own. Lamp 2
    // has its level in bit 4: the mask is 0x1 << 4 = 0x10. The upper bit of each lamp's pair is
    // left alone.
    return forEachLamp(request.portMask, [&](u32 lamp) {
        return update(kRegLampPolarity, kLevelMask << 2 * lamp, request.value << 2 * lamp).has_value();
    });
}

int FPGA_SetFlash(u32 value)
{
    if (setFirstLamp(kPulseLampTime, value) != 0)
        return -1;
    // The log shows the time as it was written, after the cut to 16 bits.
    ZEL_INFO("FlashLampTime = %d", value & kTimeMask);
    return 0;
}

int FPGA_PluseLampBegin(u32 value)
{
    if (setFirstLamp(kPulseLampBegin, value) != 0)
        return -1;
    ZEL_INFO("LampTimeBegin = %d", value & kTimeMask);
    return 0;
}

int FPGA_SetMixFlashType(u32 value)
{
    // Unlike the lamp times and modes, this value goes to the register without a mask.
    if (omuWrite(kRegMixFlashType, value) != 0)
        return -1;
    ZEL_INFO("mixflash setValue =0x%x", value);
    return 0;
}

// The capture register is written over the snapshot module's own SPI device.
int FPGA_SetFlashCapture(u32 lampMask)
{
    // The address is worked out here because the hook takes a plain address and knows nothing of
    // blocks. Doing it first also means that no register is written when the block table can't be
    // read.
    const std::optional<u32> address = omuAddress(kRegCapture);
    // Written directly and not through setFirstLamp, whose 16-bit mask would cut 0x800200 down to
    // 0x200.
    if (!address || omuWrite(kPulseLampTime.first, kCaptureFlashTime) != 0)
        return -1;
    // The shift comes before the mask, so lamp bits 0 to 12 end up in bits 8 to 20 and higher ones
    // are dropped. A lamp mask of 0x3 gives 0x300.
    const u32 word = lampMask << kCaptureLampShift & kCaptureMask;
    // The hook is loaded once, so the pointer that is tested is the one that is called, even if
    // the snapshot module clears it in between. With no hook set, the capture word goes nowhere
    // and the call still succeeds.
    if (const auto write = SnapIo_flashCapture.load(); write && write(*address, word) != 0)
        return -1;
    ZEL_INFO("FlashCapture = %d", word);
    return 0;
}

// ---- Sync and video ----

int FPGA_SetSync(u32 value)
{
    // Only bit 0 of the value counts: 1 turns sync on, and 2 turns it off just as 0 does. The
    // phase and the external sync bit in the same register are kept.
    const std::optional<u32> control = update(kRegSyncControl, kSyncEnable, value);
    if (!control)
        return -1;
    ZEL_INFO("SET SYNC = %d,param.regValue=0x%x", value, *control);
    return 0;
}

int FPGA_SetPhase(u32 value)
{
    // The phase takes bits 8 to 23 of the sync register, so 0x12 is stored as 0x1200. The enable
    // bit and the external sync bit below it stay as they are.
    const std::optional<u32> control = update(kRegSyncControl, kTimeMask << kSyncPhaseShift, value << kSyncPhaseShift);
    if (!control)
        return -1;
    ZEL_INFO("<rasko>SET PHASE = 0x%x, %d", *control, value);
    return 0;
}

int FPGA_GetExternSync(u32 &answer)
{
    u32 control = 0;
    if (omuRead(kRegSyncControl, control) != 0)
        return -1;
    // Bit 1 alone is the answer: a register value of 0x3 gives 1, and 0x1 gives 0.
    answer = control >> kSyncExternalShift & 1;
    ZEL_INFO("GET SYNC = %d, param.regValue=0x%x", answer, control);
    return 0;
}

int FPGA_GetStand(u32 &answer)
{
    u32 caps = 0;
    if (omuRead(kRegVideoCaps, caps) != 0)
        return -1;
    // The answer is bit 15 alone, so it is either 0 or 1; FPGA_GetVideoCap gives the same register
    // whole.
    answer = caps >> kVideoStandardShift & 1;
    return 0;
}

// Gives the whole sync register, with the enable bit, the external sync bit and the phase still
// packed in it.
int FPGA_GetWorkState(u32 &answer) { return omuRead(kRegSyncControl, answer); }
int FPGA_GetVideoCap(u32 &answer) { return omuRead(kRegVideoCaps, answer); }
int FPGA_GetPixelAct(u32 &answer) { return omuRead(kRegActivePixels, answer); }
int FPGA_GetPixelClock(u32 &answer) { return omuRead(kRegPixelClock, answer); }

// ---- Halo suppression ----

constexpr u32 packBounds(u32 high, u32 low)
{
    // Each bound keeps its low 12 bits, one in each half of the word: 0x123 and 0x456 become
    // 0x01230456.
    return (high & kRegionBoundMask) << kHalfWordBits | (low & kRegionBoundMask);
}

int FPGA_RegionInfo(const FpgaRegionInfo &request)
{
    // The request may name other kinds of parameter, but halo is the only one handled here.
    if (request.paramType != ZEL_FPGA_PARAM_HALO)
        return ZEL_FAIL("Unknow paramType.");
    // Applications count regions from 1. An index of 0 wraps round to the largest u32, so the one
    // comparison below rejects it along with those that are too high.
    const u32 region = request.index - 1;
    if (region >= ZEL_FPGA_REGION_COUNT)
        return ZEL_FAIL("Unknow region index.");

    // Index 2 is region 1, whose bounds are at offsets 0x04 + 8 = 0x0C and 0x10 of the halo block.
    const OmuRegister bounds = kRegRegionBounds.plusWords(2 * region);
    if (omuWrite(bounds, packBounds(request.bounds[0], request.bounds[1])) != 0 ||
        omuWrite(bounds.plusWords(1), packBounds(request.bounds[2], request.bounds[3])) != 0)
        return -1;

    // Even regions have the lower half of a coefficient word and odd ones the upper half. Regions
    // 0 and 1 share the word at 0x2C, and region 2 starts the one at 0x30.
    const u32 shift = region % 2 * kHalfWordBits;
    // The other half belongs to the neighbouring region and has to survive, hence update. The
    // value logged below is the whole word, with both coefficients.
    const std::optional<u32> coefficients =
        update(kRegRegionCoefficients.plusWords(region / 2), kCoefficientMask << shift, request.coefficient << shift);
    if (!coefficients)
        return -1;
    ZEL_INFO("kill_halo:coefficient=%d", *coefficients);
    return 0;
}

int FPGA_RegionCtrl(const FpgaRegionCtrl &request)
{
    if (request.paramType != ZEL_FPGA_PARAM_HALO)
        return ZEL_FAIL("Unknow paramType.");
    // The bit is used as a shift count below, and shifting a 32-bit value by 32 or more is
    // undefined. It isn't checked for a disable, which doesn't use it.
    if (request.enable != 0 && request.bit > kLastBit)
        return ZEL_FAIL("Unknow region index.");

    // Enabling adds to what is set already: bit 3 gives the mask 0x9, which sets the common enable
    // and that region's bit and keeps the rest. Disabling clears the whole register, and so every
    // region, whatever the request's bit says.
    const std::optional<u32> control = request.enable != 0
                                           ? update(kRegRegionControl, kRegionsEnable | 1U << request.bit, ~0U)
                                           : update(kRegRegionControl, ~0U, 0);
    if (!control)
        return -1;
    ZEL_INFO("kill_halo:fpgaRegionCtrl=%d", *control);
    return 0;
}

// ---- Identity ----

int FPGA_GetVersion(u32 &answer) { return omuRead(kRegVersion, answer); }

// Fetches one byte by writing to that byte's select word and then reading a result register that
// all the bytes share. The bytes must therefore be fetched one after another, each read before the
// next is selected.
int fetchSensorIdByte(u32 index, u8 &byte)
{
    u32 value = 0;
    if (omuWrite(kRegSensorIdSelect.plusWords(index), kSensorIdFetch) != 0)
        return -1;
    // Gives the FPGA time to put the byte into the result register. There is no ready flag tested
    // here, so the pause is all that separates the request from the read.
    JOQ_msleep(kSensorIdPauseMs);
    if (omuRead(kRegSensorIdByte, value) != 0)
        return -1;
    // The wanted byte is byte 1 of the word; the log line shows the whole word beside it.
    byte = byteOf(value, 1);
    JOQ_msleep(kSensorIdPauseMs);
    ZEL_INFO("sensorID[%d]= %#x , regValue = %#x", index, byte, value);
    return 0;
}

int FPGA_GetSensorIDParam(FpgaSensorId &answer)
{
    // Each byte costs two pauses of at least 10 ms, so the call sleeps for 20 ms or more for every
    // byte of the identifier. The answer is partly filled when a later byte fails.
    for (u32 i = 0; i < std::size(answer.id); ++i) {
        if (fetchSensorIdByte(i, answer.id[i]) != 0)
            return -1;
    }
    u32 low = 0;
    u32 high = 0;
    if (omuRead(kRegSerialLow, low) != 0 || omuRead(kRegSerialHigh, high) != 0)
        return -1;
    // The serial number is laid out little-endian whatever the CPU's byte order: bytes 0 to 3 from
    // the low register, then the high one from byte 4 on.
    storeLe(std::span(answer.serial).first(sizeof(low)), low);
    storeLe(std::span(answer.serial).subspan(sizeof(low)), high);
    return 0;
}

int FPGA_GetDDRStateParam(FpgaDdrState &answer)
{
    u32 value = 0;
    if (omuRead(kRegDdrState, value) != 0)
        return -1;
    // Only byte 0 of the register is handed out.
    answer.state = byteOf(value, 0);
    ZEL_INFO("ddrstate= 0x%x, regValue = 0x%x", answer.state, value);
    return 0;
}

// For the commands of blocks that this FPGA lacks, which applications send all the same.
template <class Request>
int doNothing(Request)
{
    // The request or answer isn't touched, so for a query the caller's answer keeps what it held
    // before.
    return 0;
}

}  // namespace

int omuSetAlarm(u32 index, u32 level, Site site)
{
    // The index goes straight into the array of alarm registers, so it must be checked first.
    if (index >= kRegAlarms.size())
        return ZEL_FAIL_AT(site, "index is out of boundary");
    if (omuWrite(kRegAlarms[index], level & kLevelMask) != 0)
        return -1;
    ZEL_INFO("ALARM LEVEL = %d", level & kLevelMask);
    return 0;
}

// An entry left out would be null, which stands for an operation that the board lacks; doNothing
// makes the command succeed instead. Its Request type is deduced from each entry's own signature.
// The entries must keep the order in which FpgaCbOps declares them, as designated initializers
// require.
constexpr FpgaCbOps kOmuCallbacks{
    .FPGA_init = FPGA_init,
    .FPGA_ReadAdReg = doNothing,
    .FPGA_WriteAdReg = doNothing,
    .FPGA_ReadFpgaReg = doNothing,
    .FPGA_WriteFpgaReg = doNothing,
    .FPGA_SetFlash = FPGA_SetFlash,
    .FPGA_SetPulseLampTimeIndvdl = FPGA_SetPulseLampTimeIndvdl,
    .FPGA_SetSync = FPGA_SetSync,
    .FPGA_SetPhase = FPGA_SetPhase,
    .FPGA_GetSyncLampIndvdlCap = FPGA_GetSyncLampIndvdlCap,
    .FPGA_SetSyncLampTime = FPGA_SetSyncLampTime,
    .FPGA_SetSyncLampTimeIndvdl = FPGA_SetSyncLampTimeIndvdl,
    .FPGA_SetSyncLampBegin = FPGA_SetSyncLampBegin,
    .FPGA_SetSyncLampBeginIndvdl = FPGA_SetSyncLampBeginIndvdl,
    .FPGA_SetSyncLampMode = FPGA_SetSyncLampMode,
    .FPGA_SetSyncLampModeIndvdl = FPGA_SetSyncLampModeIndvdl,
    .FPGA_SetMultiLampTime = FPGA_SetMultiLampTime,
    .FPGA_SetMultiLampBegin = FPGA_SetMultiLampBegin,
    .FPGA_SetMultiLampMode = FPGA_SetMultiLampMode,
    .FPGA_RegionInfo = FPGA_RegionInfo,
    .FPGA_RegionCtrl = FPGA_RegionCtrl,
    .FPGA_RgbStatInfo = doNothing,
    .FPGA_LutCtrl = doNothing,
    .FPGA_LutWrite = doNothing,
    .FPGA_LutWriteCheck = doNothing,
    .FPGA_LutState = doNothing,
    .FPGA_SetKillLine = doNothing,
    .FPGA_GetVersion = FPGA_GetVersion,
    .FPGA_MotorMode = doNothing,
    .FPGA_MotorCtrl = doNothing,
    .FPGA_MotorGetStatus = doNothing,
    .FPGA_GetPulseLampIndvdlCap = FPGA_GetPulseLampIndvdlCap,
    .FPGA_PluseLampBegin = FPGA_PluseLampBegin,
    .FPGA_PluseLampBeginIndvdl = FPGA_PluseLampBeginIndvdl,
    .FPGA_PluseLampMode = FPGA_PluseLampMode,
    .FPGA_SyncLampPolarity = FPGA_SyncLampPolarity,
    .FPGA_SyncLampPolarityIndvdl = FPGA_SyncLampPolarityIndvdl,
    .FPGA_MultiLampPolarity = FPGA_MultiLampPolarity,
    .FPGA_SetShortShut = doNothing,
    .FPGA_SetLampLum = doNothing,
    .FPGA_SetMixFlashType = FPGA_SetMixFlashType,
    .FPGA_GetWorkState = FPGA_GetWorkState,
    .FPGA_GetStand = FPGA_GetStand,
    .FPGA_GetExternSync = FPGA_GetExternSync,
    .FPGA_GetPixelAct = FPGA_GetPixelAct,
    .FPGA_GetVideoCap = FPGA_GetVideoCap,
    .FPGA_GetPixelClock = FPGA_GetPixelClock,
    .FPGA_SetFlashCapture = FPGA_SetFlashCapture,
    .FPGA_GetAlgorithmVer = doNothing,
    .FPGA_GetSensorIDParam = FPGA_GetSensorIDParam,
    .FPGA_GetDDRStateParam = FPGA_GetDDRStateParam,
};

}  // namespace zel
