// Opening and closing the NAU8822L, and its clocks and sample format.
#include "capture/audio/nau8822l.h"

namespace zel::nau8822l {
namespace {

constexpr Setting gNau8822lRegsCfg[] = {
    {0x01, 0x000}, {0x02, 0x000}, {0x03, 0x000}, {0x04, 0x050}, {0x05, 0x000}, {0x06, 0x0AC}, {0x07, 0x000},
    {0x08, 0x000}, {0x09, 0x080}, {0x0A, 0x008}, {0x0B, 0x0FF}, {0x0C, 0x0FF}, {0x0D, 0x022}, {0x0E, 0x100},
    {0x0F, 0x0FF}, {0x10, 0x0FF}, {0x11, 0x000}, {0x12, 0x12C}, {0x13, 0x02C}, {0x14, 0x02C}, {0x15, 0x02C},
    {0x16, 0x02C}, {0x18, 0x032}, {0x19, 0x000}, {0x1B, 0x000}, {0x1C, 0x000}, {0x1D, 0x000}, {0x1E, 0x000},
    {0x20, 0x038}, {0x21, 0x00B}, {0x22, 0x032}, {0x23, 0x000}, {0x24, 0x008}, {0x25, 0x000}, {0x26, 0x000},
    {0x27, 0x000}, {0x29, 0x000}, {0x2B, 0x010}, {0x2C, 0x043}, {0x2D, 0x010}, {0x2E, 0x010}, {0x2F, 0x000},
    {0x30, 0x000}, {0x31, 0x026}, {0x32, 0x01C}, {0x33, 0x000}, {0x34, 0x039}, {0x35, 0x039}, {0x36, 0x03F},
    {0x37, 0x03F}, {0x38, 0x002}, {0x39, 0x008},
};
constexpr u32 kToleratedFailures = 4;

constexpr u16 kInterfaceFormatMask = 3 << 3;
constexpr u16 kInterfaceI2s = 2 << 3;
constexpr u16 kInterfacePcm = 3 << 3;
constexpr u16 kClockMasterFromPll = 1 << 8 | 1 << 0;

constexpr u32 kPrescaledClock = 24000000;
constexpr u16 gNau8822lPllTable[] = {0x008, 0x018};  // without and with the prescaler

constexpr u16 kPower1WithPll = 0x1FF;
constexpr u16 kPower1WithoutPll = 0x1DF;
constexpr u16 kPower2Inputs = 0x03C;
constexpr u16 kPower3Outputs = 0x1E4;

// ---- Opening ----

// The table that follows sets every register, so a failure here is no reason to give up.
void NAU8822L_resetCodec(const Port &port)
{
    ZEL_INFO("NAU8822L_resetCodec()============");
    if (!port.write(kRegReset, 1))
        ZEL_ERROR("Failed to configure reg 0x0 !");
    else if (!port.write(kRegCompanding, 0))
        ZEL_ERROR("Failed to configure reg 0x05 !");
    else
        ZEL_INFO("NAU8822L_resetCodec() ok ============");
}

bool writeDefaults(const Port &port)
{
    u32 failures = 0;
    for (const Setting setting : gNau8822lRegsCfg) {
        if (port.write(setting.reg, setting.value))
            continue;
        ZEL_INFO("Failed to configure reg 0x%x !", setting.reg);
        if (++failures > kToleratedFailures)
            return false;
    }
    return true;
}

bool setUpInterface(const State &chip)
{
    const u16 format = chip.cfg.daiFormat == ZEL_SPF_DAI_PCM ? kInterfacePcm : kInterfaceI2s;
    if (!chip.port.update(kRegInterface, kInterfaceFormatMask, format))
        return false;
    if (!chip.isMaster())
        return true;

    const u16 pllN = gNau8822lPllTable[chip.cfg.codecs[0].masterClock == kPrescaledClock ? 1 : 0];
    return chip.port.writeAll({{kRegPllN, pllN}, {kRegPllK1, 0x00C}, {kRegPllK2, 0x093}, {kRegPllK3, 0x0E9}}) &&
           chip.port.update(kRegClock, kClockMasterFromPll, kClockMasterFromPll);
}

int powerUp(const State &chip)
{
    if (!chip.port.write(kRegPower1, chip.isMaster() ? kPower1WithPll : kPower1WithoutPll))
        return ZEL_FAIL("Failed to configure pwr mng reg1 0x%x !", kRegPower1);
    if (!chip.port.write(kRegPower2, kPower2Inputs))
        return ZEL_FAIL("Failed to configure pwr mng reg2 0x%x !", kRegPower2);
    if (chip.cfg.playbackPower != 0 && !chip.port.write(kRegPower3, kPower3Outputs))
        return ZEL_FAIL("Failed to configure pwr mng reg3 0x%x !", kRegPower3);
    return 0;
}

// Unlike a later choice of input, this also connects line inputs to the amplifiers.
void routeInput(const State &chip)
{
    if (chip.inputType == ZEL_SPF_INPUT_LINE && !chip.port.write(kRegInput, kInputLeftLine | kInputRightLine))
        ZEL_ERROR("fail to set Line in chanl1");

    const u16 right = chip.hasRightMic() ? kInputRightMic : kInputRightLine;
    if (chip.inputType == ZEL_SPF_INPUT_MIC && !chip.port.write(kRegInput, kInputLeftMic | right))
        ZEL_ERROR("fail to set MIC in chanl1");
}

// ---- The format ----

constexpr u32 kDividerShift = 5;
constexpr u32 kBitClockShift = 2;
constexpr u16 kDividersMask = 7 << kDividerShift | 7 << kBitClockShift;
constexpr FieldCode kMasterDividers[] = {{8000, 7},  {12000, 6}, {16000, 5}, {24000, 4},
                                         {32000, 3}, {48000, 2}, {64000, 0}};
constexpr FieldCode kSlaveDividers[] = {{8000, 4}, {12000, 3}, {16000, 2}, {24000, 1}, {32000, 0}};
constexpr FieldCode kBitClocks[] = {{8, 4}, {16, 3}};

constexpr u32 kRateShift = 1;
constexpr u16 kRateMask = 7 << kRateShift;
constexpr FieldCode kRates[] = {{8000, 5}, {12000, 4}, {16000, 3}, {24000, 2}, {32000, 1}, {48000, 0}};

constexpr u32 kWidthShift = 5;
constexpr u16 kWidthMask = 3 << kWidthShift;
constexpr FieldCode kWidths[] = {{16, 0}, {20, 1}, {24, 2}, {32, 3}};

int setClock(std::span<const FieldCode> dividers, const CodecFormat &format)
{
    const Port &port = gNau8822lObj->port;
    const std::optional<u16> clock = port.read(kRegClock);
    if (!clock)
        return ZEL_FAIL("Failed to read reg 0x06!");
    const std::optional<u8> divider = codeOf(dividers, format.sampleRate);
    if (!divider)
        return ZEL_FAIL("Unsupporting I2S sample freq: %d", format.sampleRate);
    const std::optional<u8> bitClock = codeOf(kBitClocks, format.width);
    if (!bitClock)
        return ZEL_FAIL("Unsupporting I2S bclksel set: %d", format.width);

    const u16 value = (*clock & ~kDividersMask) | *divider << kDividerShift | *bitClock << kBitClockShift;
    return port.write(kRegClock, value) ? 0 : ZEL_FAIL("Failed to set reg 0x06!");
}

int setSampleRate(const Port &port, u32 rate)
{
    const std::optional<u16> old = port.read(kRegSampleRate);
    if (!old)
        return ZEL_FAIL("Failed to read sample frequency!");
    const std::optional<u8> code = codeOf(kRates, rate);
    if (!code)
        return ZEL_FAIL("Unsupporting I2S sample freq: %d", rate);
    return port.write(kRegSampleRate, (*old & ~kRateMask) | *code << kRateShift) ? 0 : -1;
}

int setSampleDepth(const Port &port, u32 width)
{
    const std::optional<u16> old = port.read(kRegInterface);
    if (!old)
        return ZEL_FAIL("Failed to read sample depth!");
    const std::optional<u8> code = codeOf(kWidths, width);
    if (!code)
        return ZEL_FAIL("Unsupporting I2S data depth: %d", width);
    return port.write(kRegInterface, (*old & ~kWidthMask) | *code << kWidthShift) ? 0 : -1;
}

}  // namespace

int NAU8822L_open()
{
    ZEL_INFO("NAU8822L_open() ==========");
    State &chip = *gNau8822lObj;
    const SpfCodecCfg &codec = chip.cfg.codecs[0];
    if (!chip.port.create(codec.i2cBus, codec.i2cAddr))
        return ZEL_FAIL("Failed to init I2C%d Device%d", codec.i2cBus, codec.i2cAddr);

    NAU8822L_resetCodec(chip.port);
    if (!writeDefaults(chip.port))
        return ZEL_FAIL("codec init err");
    if (!setUpInterface(chip))
        return ZEL_FAIL("Set Nau8822 PLL & CLK fail");
    if (powerUp(chip) != 0)
        return ZEL_FAIL("Fail to set state");
    routeInput(chip);
    return 0;
}

void NAU8822L_close()
{
    const State &chip = *gNau8822lObj;
    bool written = chip.port.write(kRegPower1, 0);
    written &= chip.port.write(kRegPower2, 0);
    if (chip.cfg.playbackPower != 0)
        written &= chip.port.write(kRegPower3, 0);
    if (!written)
        ZEL_ERROR("Failed to set state");
}

int NAU8822L_setSlaveI2SClk(const CodecFormat &format) { return setClock(kSlaveDividers, format); }

int NAU8822L_setFormat(CapPlaySel capPlaySel, const CodecFormat &format)
{
    const State &chip = *gNau8822lObj;
    const Lock lock(chip.mutex);
    ZEL_INFO("NAU8822L_setFormat() codec chnl: %d =======", capPlaySel);
    ZEL_INFO("NAU8822L_setFormat() codec chnl: %d %d, %d =========", capPlaySel, format.sampleRate, format.width);

    if ((chip.isMaster() ? setClock(kMasterDividers, format) : NAU8822L_setSlaveI2SClk(format)) != 0)
        return ZEL_FAIL("Failed to set slave I2s clk!");
    if (setSampleRate(chip.port, format.sampleRate) != 0)
        return ZEL_FAIL("Failed to set sample frequency!");
    if (setSampleDepth(chip.port, format.width) != 0)
        return ZEL_FAIL("Failed to set sample depth!");
    return 0;
}

}  // namespace zel::nau8822l
