// The inertial sensor class and its three chips.
#include <zel/imu.h>
#include <zel/misc.h>
#include <zel/reset.h>

#include "tests/chips/inertial.h"
#include "tests/sweep/not_started.h"

namespace rig {
namespace {

constexpr u32 kBus = 7, kAddress = 0x68, kIntPin = 192, kNoPin = 0xffff;
constexpr u32 kReadRaw = 0xC0044900, kGetInfo = 0xC0044901, kGetImpact = 0xC0044902, kSetImpactSen = 0xC0044903;
constexpr u32 kGyro = 0, kAccel = 1;

// The caller's own bytes are all ee.
Bytes request(size_t size, u32 port = 0) { return Bytes(size, 0xee).put(0, le32(port)); }
// In the 256 bytes the gyroscope's samples start at 8, the accelerometer's at 68 and the number of
// samples is at 128. A sample is six bytes, two for each axis.
Bytes rawRequest(u32 sensor) { return request(256).put(4, le32(sensor)); }

class ImuTest : public BoardTest {
protected:
    // Tests change this port before they load. The instance 9 is there to be recognised in log
    // messages.
    explicit ImuTest(u32 imuId, u32 intPin, u32 rate)
        : port{.instance = 9, .imuId = imuId, .bus = kBus, .address = kAddress, .intGpio = intPin, .rate = rate}
    {}

    void load(u32 fitted = 1)
    {
        board.configure(zel::ModuleId::Imu, ZEL_ImuCfg{fitted, port});
        board.load();
    }

    void expectFailedLoad(std::string_view error)
    {
        // Without this, a message from an earlier failed load in the same test could pass for the
        // new one.
        board.clearLog();
        load();
        EXPECT_TRUE(board.logged(error));
        EXPECT_FALSE(Device::exists("zelIMU")) << error;
        EXPECT_FALSE(board.pin(kIntPin).isClaimed()) << error;
        // Unloading here lets a test try one fault after another.
        board.unload();
    }

    // The five samples up to number `last`, with these x and y.
    static Bytes series(s16 x, s16 y, int last, int sign)
    {
        Bytes bytes;
        // The third axis carries the sample's number. For last = 7 it runs from 3 to 7, or from -3
        // to -7 with a negative sign, so a lost or swapped sample shows.
        for (int n = last - 4; n <= last; ++n)
            bytes += le16(x) + le16(y) + le16(sign * n);
        return bytes;
    }

    // Loads, lets the chip take seven samples, and checks both replies byte for byte.
    void expectLatestSamples(SixAxisChip &chip, std::array<s16, 4> xy)
    {
        // The chip takes no sample during the setup; seven are then released together. Two more
        // than the five that are kept prove that the oldest drop out.
        chip.limit = 0;
        load();
        {
            // The chip's model runs beside the test, so its limit is changed under the lock.
            const Lock lock;
            chip.limit = 7;
        }
        ASSERT_TRUE(waitUntil([&] { return chip.samples == 7; }));
        // Gives the driver time to fetch the seventh sample before the interrupt is turned off and
        // the contents stand still.
        sleep(3ms);
        ASSERT_EQ(board.call("IMU_disableInt"), 0);
        const Device imu("zelIMU");
        const Bytes gyro = rawRequest(kGyro).put(8, series(xy[0], xy[1], 7, 1)).put(128, le16(5));
        EXPECT_EQ(imu.query(kReadRaw, rawRequest(kGyro)), gyro);
        EXPECT_EQ(imu.query(kReadRaw, rawRequest(kAccel)),
                  rawRequest(kAccel).put(68, series(xy[2], xy[3], 7, -1)).put(128, le16(5)));
        // Reading does not use the samples up: a second read gives the same five.
        EXPECT_EQ(imu.query(kReadRaw, rawRequest(kGyro)), gyro);
    }

    // While an application wakes up, computes for a while and reads.
    void expectEverySampleTaken(const SixAxisChip &chip, u32 count)
    {
        const auto allocations = [] { return readProc("/sys/module/joq/parameters/allocations"); };
        const Device imu("zelIMU");
        const std::string before = allocations();
        board.settle();  // else what the load left for later would hold the sampling up
        const u32 lost = chip.lost;
        for (const u32 first = chip.samples; chip.samples - first < count;) {
            chip.port().clear();  // growing a long history would hold the model up for a whole period
            sleep(20ms);
            // A busy loop and not a sleep, so that the processor is really occupied while samples
            // come in.
            for (const Time end = now() + 3ms; now() < end;) {
            }
            const Bytes reply = imu.query(kReadRaw, rawRequest(kGyro));
            // The third axis of the fifth sample is at 8 + 24 + 4 = 36 and that of the first at
            // 12. A difference of 4 means five successive samples.
            ASSERT_EQ(reply.as<s16>(36) - reply.as<s16>(12), 4);
        }
        EXPECT_EQ(chip.lost, lost);
        // Sampling must not allocate memory, so the module's counter is the same before and after.
        EXPECT_EQ(allocations(), before);
    }

    // The bus is too slow for the rate, so the unload has to win it from the sampling; then the chip fails to stop.
    void unloadWhileSampling(const SixAxisChip &chip)
    {
        chip.port().slow(15ms);
        sleep(50ms);
        // The writes that should stop the chip fail as well, and still nothing may reach the bus
        // once the unload is over.
        chip.port().failAll();
        board.unload();
        chip.port().clear();
        sleep(100ms);
        EXPECT_EQ(chip.port().count(), 0u);
    }

    ZEL_ImuPortCfg port;
};

class ImuMpu6500 : public ImuTest {
protected:
    // The pin has 0x1000 set above its number, and the interrupt is still the one of pin 192.
    ImuMpu6500() : ImuTest(ZEL_IMU_MPU6500, 0x1000 | kIntPin, 100) {}
    Mpu6500 &chip = board.attach<Mpu6500>(kBus, kAddress, kIntPin);
};

TEST_F(ImuMpu6500, SetsTheChipUpAndGivesItsBigEndianSamplesOldestFirst)
{
    port.gyroRange = 3;
    port.accelRange = 1;
    expectLatestSamples(chip, {0x1234, -292, -32768, 128});
    // The settings show in the registers: gyroscope range 3 as 18 and accelerometer range 1 as 08,
    // both shifted by three bits, and 100 Hz as divider 9. The last two writes come from
    // IMU_disableInt.
    EXPECT_EQ(chip.port().writes(), frames("6b 80 | 6b 00 | 68 07 | 6a 01 | 1b 18 | 1c 08 | 19 09 | 1a 03 | 6b 01 | "
                                           "6c 00 | 37 90 | 38 01 | 37 00 | 38 00"));
    // The ranges and the rate stand at 4, 8 and 12, and a zero at 44; the bytes between keep their
    // ee.
    EXPECT_EQ(Device("zelIMU").query(kGetInfo, request(64)), request(64).put(4, words({3, 1, 100})).put(44, le32(0)));

    chip.port().clear();
    // An edge after IMU_disableInt must not cause a transfer.
    board.pin(kIntPin).drive(true);
    board.pin(kIntPin).drive(false);
    sleep(10ms);
    EXPECT_EQ(chip.port().count(), 0u);
}

TEST_F(ImuMpu6500, IsSilencedBeforeARebootByTheWatchdog)
{
    board.configure(zel::ModuleId::ResetSystem, ZEL_RstSysCfg{ZEL_REBOOT_WATCHDOG});
    load();
    chip.port().clear();

    EXPECT_EQ(Device("zelMisc").ioctl(ZEL_MISC_REBOOT), 0);

    EXPECT_EQ(chip.port().writes(), frames("37 00 | 38 00"));
    // The last transfer to the chip comes before the watchdog is first fed for the reboot, so the
    // chip is quiet by then.
    EXPECT_LT(chip.port().transfers().back().time, board.soc.watchdog().feeds.at(0));
}

TEST_F(ImuMpu6500, DerivesDividerAndFilterFromTheRate)
{
    // The divider is 1000 / rate - 1: 20 Hz gives 49 or 31 in hex, and 333 Hz gives 2. Rate 0
    // gives f9, a division by 250, and rates above 1000 are cut to 1000.
    const std::pair<u32, const char *> cases[] = {
        {0, "f9 06"}, {20, "31 05"}, {40, "18 04"}, {333, "02 02"}, {1000, "00 01"}, {0xffffffff, "00 01"},
    };
    for (const auto &[rate, registers] : cases) {
        port.rate = rate;
        load();
        EXPECT_EQ(chip.regs.slice(0x19, 2), hex(registers)) << rate;
        board.unload();
    }
}

TEST_F(ImuMpu6500, MissesNoSampleAndAllocatesNothingAt1000Hz)
{
    port.rate = 1000;
    load();
    expectEverySampleTaken(chip, 500);
}

TEST_F(ImuMpu6500, SamplesByTimerWithoutAPinAndFailsReadsUntilItHasFive)
{
    port.intGpio = kNoPin;
    port.rate = 4;
    load();
    const Device imu("zelIMU");
    const Time start = now();
    // Too few samples are there, so the read waits about a second, fails and leaves the buffer
    // alone.
    EXPECT_EQ(imu.refuse(kReadRaw, rawRequest(kGyro)), rawRequest(kGyro));
    EXPECT_TRUE(near(now() - start, 1s));
    sleep(2500ms);
    // This read starts about 3.5 s in and succeeds at about 4 s: it waits for the missing sample
    // instead of failing at once.
    EXPECT_EQ(imu.send(kReadRaw, rawRequest(kAccel)), 0);
    EXPECT_TRUE(near(now() - start, 4s));
}

TEST_F(ImuMpu6500, DropsAHalfReadSampleAndUnloadsWhileSampling)
{
    port.intGpio = 0;  // a pin like any other
    const u32 address = 0x69;
    port.address = address;
    auto &other = board.attach<Mpu6500>(kBus, address, 0);
    other.limit = 8;
    load();
    // ff f8 is -8, the accelerometer's third axis in sample 8.
    ASSERT_TRUE(waitUntil([&] { return other.port().trace().ends_with("ff f8"); }));  // sample 8 read to its end
    {
        // The fault and the new limit have to be set together, or sample 9 could slip through
        // before the fault is armed.
        const Lock lock;
        other.port().failNth(2);  // the accelerometer's half of sample 9
        other.limit = 9;
    }
    ASSERT_TRUE(board.waitForLog("read Accel failed."));
    // The gyroscope's half of sample 9 did arrive, but a sample counts only when both halves do,
    // so the newest is still 8.
    EXPECT_EQ(Device("zelIMU").query(kReadRaw, rawRequest(kGyro)).slice(8, 30), series(0x1234, -292, 8, 1));
    {
        const Lock lock;
        other.limit.reset();
    }
    unloadWhileSampling(other);
}

TEST_F(ImuMpu6500, LeavesNothingBehindWhenItCannotOpen)
{
    chip.port().failNth(7);
    expectFailedLoad("set LPF failed");
    board.pin(kIntPin).failInterrupt();
    expectFailedLoad("Fail to request irq for intGio 192.");
    // The ranges go up to 3, so 4 is refused when the chip is set up.
    port.accelRange = 4;
    expectFailedLoad("set accel scale range failed");
    EXPECT_TRUE(board.logged("Fail to enable MPU6500 9"));
}

TEST_F(ImuMpu6500, RefusesBadRequests)
{
    load();
    const Device imu("zelIMU");
    for (const u32 command : {kReadRaw, kGetInfo, kGetImpact, kSetImpactSen}) {
        // There is one port, number 0, so port 1 is refused by each of the commands.
        EXPECT_EQ(imu.send(command, request(256, 1).put(4, le32(kGyro))), -1);
        EXPECT_EQ(imu.ioctl(command, kWildPointer), -1);
    }
    EXPECT_TRUE(board.logged("rawData.portId = 1 !"));
    EXPECT_EQ(imu.send(kReadRaw, rawRequest(2)), -1);
    // The port is right this time: this chip has no impact functions, and both commands fail.
    EXPECT_EQ(imu.send(kGetImpact, request(48)), -1);
    EXPECT_EQ(imu.send(kSetImpactSen, request(48)), -1);
    EXPECT_EQ(imu.send(0xC0044904, request(256)), -1);
}

TEST_F(ImuMpu6500, HasADeviceButNoPortWithoutAChipOrItsDriver)
{
    // Not fitted, and two ids without a driver: in each case the device appears but has no port.
    // IMU_disableInt then has nothing to do and succeeds.
    for (const auto &[fitted, imuId] : {std::pair{0U, 0U}, {1, 1}, {1, 4}}) {
        port.imuId = imuId;
        load(fitted);
        EXPECT_EQ(Device("zelIMU").send(kGetInfo, request(64)), -1);
        EXPECT_EQ(board.call("IMU_disableInt"), 0);
        board.unload();
    }
    EXPECT_EQ(board.logCount("Can't find this imuId"), 3u);
    EXPECT_EQ(chip.port().count(), 0u);
}

class ImuBmi160 : public ImuTest {
protected:
    ImuBmi160() : ImuTest(ZEL_IMU_BMI160, kIntPin, 7) {}
    Bmi160 &chip = board.attach<Bmi160>(kBus, kAddress, kIntPin);
};

TEST_F(ImuBmi160, SetsTheChipUpAndGivesItsLittleEndianSamples)
{
    port.gyroRange = 1;
    port.accelRange = 2;
    port.gyroRate = 3;
    chip.regs[0x02] = 0x01;  // not among the error bits
    // Register 51 already has bits set. The driver adds its own, giving 17, and removes it again
    // at the end, giving 07, so the others are kept.
    chip.regs[0x51] = 0x07;
    // These two bytes are the interrupt status that the proc report prints as status0 and status1.
    chip.regs.put(0x1c, hex("10 a5"));
    expectLatestSamples(chip, {0x3412, -8962, 128, -32768});
    EXPECT_EQ(chip.port().writes(),
              frames("6c 00 | 7e b6 | 7e 11 | 7e 15 | 53 09 | 54 10 | 55 00 80 00 | 40 28 | 42 29 | "
                     "46 80 d0 | 41 08 | 43 02 | 6a 00 | 6b 00 | 70 00 | 51 17 | 51 07"));
    writeProc("BMI160_debug", "i\n");
    EXPECT_TRUE(board.logged("interrupts times: 7, int status0: 0x10, int status1: 0xa5, read error: 0"));
}

TEST_F(ImuBmi160, MissesNoSampleAndAllocatesNothingAt800Hz)
{
    // For this chip the rate is a code and not a number of hertz: 10 selects the 800 Hz.
    port.rate = 10;
    load();
    expectEverySampleTaken(chip, 300);
}

TEST_F(ImuBmi160, KeepsSamplingItsOwnChipAfterABusScanAndUnloadsWhileSampling)
{
    // Address 126 is 7e, as the log prints it, and the scan reports this device's register d1 as
    // its vendor.
    board.attach<I2cRegisterModel>(kBus, 126).regs[0xd1] = 0x5a;
    load();
    writeProc("BMI160_debug", "d\n");
    EXPECT_TRUE(board.logged("addr: 0x7e, vendor: 0x5a"));
    EXPECT_EQ(board.logCount("detect i2c devices"), 2u);
    sleep(100ms);
    // The scan touches the other device once. More transfers would mean that the sampling had gone
    // on at the scanned address.
    EXPECT_EQ(board.i2c(kBus, 126).count(), 1u);
    // Offset 32 is the first axis of the newest of the five samples.
    EXPECT_EQ(Device("zelIMU").query(kReadRaw, rawRequest(kGyro)).as<s16>(32), 0x3412);
    unloadWhileSampling(chip);
}

TEST_F(ImuBmi160, ReadsAndWritesRegistersThroughItsProcFile)
{
    load();
    // Stops the sampling, so that the trace holds the proc commands' transfers only.
    ASSERT_EQ(board.call("IMU_disableInt"), 0);
    sleep(10ms);
    chip.port().clear();
    // Numbers are hexadecimal with or without 0x. The last four lines lack a number, go beyond a
    // byte or name no command; they are logged as bad, yet the write itself succeeds.
    for (const char *line : {"w 77 c3\n", "r 0x77\n", "r\n", "w 77\n", "w 177 1\n", "x 1 2\n"})
        EXPECT_GT(writeProc("BMI160_debug", line), 0) << line;
    EXPECT_EQ(chip.port().trace(), "w 77 c3 | w 77 r c3");
    EXPECT_EQ(board.logCount("reg:0x77 val:0x:c3"), 2u);
    EXPECT_EQ(board.logCount("bad cmd!"), 4u);
    EXPECT_EQ(readProc("BMI160_debug"), "");

    chip.port().failAll();
    // A bus error, unlike a bad command, fails the write.
    EXPECT_EQ(writeProc("BMI160_debug", "r 0\n"), -1);
    EXPECT_EQ(writeProc("BMI160_debug", "w 0 0\n"), -1);
    EXPECT_EQ(board.call("IMU_disableInt"), -1);
}

// Each fault comes earlier in the open than the one before it.
TEST_F(ImuBmi160, LeavesNothingBehindWhenItCannotOpen)
{
    port.intGpio = kNoPin;
    expectFailedLoad("Fail to request intGio");
    // The faults pile up: the missing pin is still there, and the new message shows that the range
    // is checked before the pin is requested.
    port.gyroRange = 4;
    expectFailedLoad("set gyro scale range failed");
    port.accelRange = 4;
    expectFailedLoad("set accel scale range failed");
    chip.regs[0x02] = 0x02;
    expectFailedLoad("Error dectected: 0x2");
    chip.regs[0x00] = 0xd0;
    chip.port().clear();
    expectFailedLoad("No bmi160 devices dectect!");
    // With a wrong id the driver gives up after five transfers.
    EXPECT_EQ(chip.port().count(), 5u);
}

class ImuBma421 : public ImuTest {
protected:
    ImuBma421() : ImuTest(ZEL_IMU_BMA421, kNoPin, 32) {}
    Bma421 &chip = board.attach<Bma421>(kBus, kAddress);
};

TEST_F(ImuBma421, GivesOneUnsignedSampleAndSetsTheChipUpAgainAfterAnEmptyOne)
{
    const Frames settings = frames("7d 04 | 40 17 | 7c 03 | 41 00");
    load();
    EXPECT_EQ(chip.port().writes(), settings);
    const Device imu("zelIMU");

    // Each axis is an unsigned ten-bit value in the upper bits of its two bytes: 0x0040 >> 6 is 1,
    // 0xffc0 >> 6 is 0x3ff and 0x803f >> 6 is 0x200.
    chip.regs.put(0x12, hex("40 00 c0 ff 3f 80"));
    chip.port().clear();
    // The sensor number 7 is not checked: the reply holds the accelerometer's one sample whatever
    // is asked for.
    EXPECT_EQ(imu.query(kReadRaw, rawRequest(7)), rawRequest(7).put(68, hex("01 00 ff 03 00 02")).put(128, le16(1)));
    EXPECT_EQ(board.call("IMU_disableInt"), 0);
    // The chip is read when a request comes, first register 03 and then the six data bytes;
    // nothing runs in between.
    EXPECT_EQ(chip.port().trace(), "w 03 r 00 | w 12 r 40 00 c0 ff 3f 80");

    chip.port().failNth(2);
    EXPECT_EQ(imu.refuse(kReadRaw, rawRequest(kAccel)), rawRequest(kAccel));
    // 3f lies in the six bits that are shifted out, so all axes are 0 and the sample counts as
    // empty. The request still succeeds with zeros, and the settings are written again.
    chip.regs.put(0x12, hex("3f 00 00 00 00 00"));
    EXPECT_EQ(imu.query(kReadRaw, rawRequest(kAccel)).slice(68, 6), Bytes(6));
    EXPECT_EQ(chip.port().writes(), settings);
}

TEST_F(ImuBma421, HasItsOwnInfoLayoutAndAcceptsTheImpactCommands)
{
    port.gyroRange = 24;
    port.accelRange = 28;
    port.gyroRate = 36;
    port.extra[1] = 44;
    port.extra[3] = 52;
    load();
    const Device imu("zelIMU");
    constexpr u32 kKept = 0xeeeeeeee;
    // The values are told apart by their numbers: extra[3], 52, comes before extra[1], 44, and the
    // 32 is the rate from the constructor. kKept marks words that the driver leaves alone.
    EXPECT_EQ(imu.query(kGetInfo, request(64)),
              request(64).put(8, words({24, kKept, 28, 36, 52, 44, kKept, kKept, 32, 3})));
    // The impact commands succeed here but write nothing into the reply.
    EXPECT_EQ(imu.query(kGetImpact, request(48)), request(48));
    EXPECT_EQ(imu.query(kSetImpactSen, request(48)), request(48));
}

TEST_F(ImuBma421, RetriesSettingsThatDoNotReadBackButRefusesAPinOrAnotherChip)
{
    chip.stuckRegister = 0x40;
    chip.port().failNth(18);  // the read-back of 41, whose value is 0
    load();
    // A setting that does not read back is written five times in all, then logged and passed over.
    // The second 41 00 shows that a failed read-back is not taken for the expected 0.
    EXPECT_EQ(chip.port().writes(), frames("7d 04 | 40 17 | 40 17 | 40 17 | 40 17 | 40 17 | 7c 03 | 41 00 | 41 00"));
    EXPECT_TRUE(board.logged("BANDWIDTH fail!!"));
    EXPECT_TRUE(Device::exists("zelIMU"));
    board.unload();

    // This chip works without an interrupt, so configuring a pin fails the load.
    port.intGpio = kIntPin;
    expectFailedLoad("Fail to init irq");
    // The pin is still configured, so this message shows that the id is checked first.
    chip.regs[0x00] = 0x13;
    expectFailedLoad("do not BMA421 int");
}

using sweep::NotStarted;
using sweep::Unstarted;

// Without its chip, or without a start, the class fails every request of the devices that stay.
const NotStarted kUnstarted[] = {
    NotStarted{
        "InertialSensorWithoutItsChip",
        [](Board &board) {
            board.configure(
                zel::ModuleId::Imu,
                ZEL_ImuCfg{
                    .fitted = 1,
                    .port = {.imuId = ZEL_IMU_MPU6500, .bus = 7, .address = 0x68, .intGpio = kNoPin, .rate = 10}});
        },
        {}},
    NotStarted{"InertialSensorNotFitted",
               [](Board &board) {
                   // With nothing fitted, or with an id that has no driver, the device stays and
                   // fails its requests. With a driver but no chip, as in the entry above, no
                   // device is left.
                   board.configure(zel::ModuleId::Imu,
                                   ZEL_ImuCfg{.fitted = 0, .port = {.imuId = ZEL_IMU_MPU6500, .bus = 7}});
               },
               {"zelIMU"}},
    NotStarted{"InertialSensorWithoutADriver",
               [](Board &board) {
                   board.configure(zel::ModuleId::Imu, ZEL_ImuCfg{.fitted = 1, .port = {.imuId = 1, .bus = 7}});
               },
               {"zelIMU"}},
};

INSTANTIATE_TEST_SUITE_P(Optics, Unstarted, testing::ValuesIn(kUnstarted), Unstarted::name);

}  // namespace
}  // namespace rig
