// The default board used from every side at once, on two processors: processes that open each device and proc file of
// the driver and ask the devices for their state, edges on every pin that the driver takes interrupts from, and the
// driver unloaded and loaded again all the while. ZEL_SWEEP=all makes the run long.
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zel/adc.h>
#include <zel/coil.h>
#include <zel/compass.h>
#include <zel/cpu.h>
#include <zel/eeprom.h>
#include <zel/finger.h>
#include <zel/flash.h>
#include <zel/fpga.h>
#include <zel/heat.h>
#include <zel/hwid_device.h>
#include <zel/imu.h>
#include <zel/ircut.h>
#include <zel/iris.h>
#include <zel/lamp.h>
#include <zel/ldr.h>
#include <zel/maps.h>
#include <zel/mcu.h>
#include <zel/misc.h>
#include <zel/partition.h>
#include <zel/radiometry.h>
#include <zel/rain_sensor.h>
#include <zel/rtc.h>
#include <zel/sil9022.h>
#include <zel/smart_ir.h>
#include <zel/tavro.h>
#include <zel/temp.h>
#include <zel/uart_bridge.h>
#include <zel/voltage.h>
#include <zel/wdt.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "tests/demo/demo.h"
#include "tests/rig/rig.h"
#include "tests/sweep/hostile.h"

using namespace rig;

namespace {

constexpr u32 kSeed = 16;
constexpr int kShards = 4;  // each a test of its own, with a seed of its own
constexpr int kUsers = 4;
constexpr u32 kPins = 256;                     // the rig's
constexpr size_t kReplySize = 16 * 1024;       // more than any record that these commands fill
constexpr auto kFreeUse = 10s;                 // of unloads tried while the users open what they like
constexpr auto kUserDeadline = 30s;            // for a user to notice that the run is over, or to let go of the devices
constexpr u64 kRefusalsBetweenReadings = 256;  // of the kernel's log, which holds 1 MiB

// Unloads and loads of a shard. A load of the whole board takes some seconds here, and a wait for the users as long, so
// that in a run each shard takes one, to end well within the processor time that a test is given.
int cycles() { return sweep::takesAll() ? 25 : 1; }

// The commands of each device that only report state. Those that reboot, reach raw memory, write firmware or flash,
// move a motor or wait for an event are left out, and so are those whose record carries a pointer. The card reader's
// read is one that waits: up to a second for a card, under the lock that the open and close of its device take too, so
// that the users would queue there, and always one of them hold the driver.
const std::map<std::string, std::vector<u32>> kQueries{
    {"zelAdc",
     {ZEL_ADC_GET_IR_STATE, ZEL_ADC_GET_KEY, ZEL_ADC_GET_VALUE, ZEL_ADC_GET_CFG, ZEL_ADC_GET_CHANNEL_VALUE,
      ZEL_ADC_GET_CHANNEL_COUNT}},
    {"zelChnMap", {ZEL_CHN_MAP_GET_COUNT, ZEL_CHN_MAP_GET_ENTRIES}},
    {"zelCoil", {ZEL_COIL_GET_STATE, ZEL_COIL_GET_INPUT}},
    {"zelCompass", {ZEL_COMPASS_READ}},
    {"zelCpu", {ZEL_CPU_GET_REVISION, ZEL_CPU_GET_ID}},
    {"zelEEPROM", {ZEL_EEPROM_GET_INFO}},
    {"zelEEPROM1", {ZEL_EEPROM_GET_INFO}},
    {"zelFinger", {ZEL_FINGER_GET_CFG}},
    {"zelFpga",
     {ZEL_FPGA_READ_AD_REG, ZEL_FPGA_READ_FPGA_REG, ZEL_FPGA_READ_REGISTER, ZEL_FPGA_GET_RGB_STATISTICS,
      ZEL_FPGA_GET_LUT_STATE, ZEL_FPGA_GET_VERSION, ZEL_FPGA_GET_MOTOR_STATUS, ZEL_FPGA_GET_WORK_STATE,
      ZEL_FPGA_GET_STANDARD, ZEL_FPGA_GET_EXTERN_SYNC, ZEL_FPGA_GET_ACTIVE_PIXELS, ZEL_FPGA_GET_PIXEL_CLOCK,
      ZEL_FPGA_GET_VIDEO_CAPS, ZEL_FPGA_GET_ALGORITHM_VERSION, ZEL_FPGA_GET_SYNC_LAMP_CAPS,
      ZEL_FPGA_GET_PULSE_LAMP_CAPS, ZEL_FPGA_GET_SENSOR_ID, ZEL_FPGA_GET_DDR_STATE}},
    {"zelHeat", {ZEL_HEAT_GETAUTOCAP}},
    {"zelHwid",
     {ZEL_HWID_GET_IDENTITY, ZEL_HWID_GET_VIN_CFG, ZEL_HWID_GET_VOUT_CFG, ZEL_HWID_GET_VIN_FLOAT_CFG,
      ZEL_HWID_GET_VIN_CHN_CFG, ZEL_HWID_GET_SENSOR_CFG}},
    {"zelIMU", {ZEL_IMU_READ_RAW, ZEL_IMU_GET_INFO, ZEL_IMU_GET_IMPACT}},
    {"zelIRCut", {ZEL_IRCUT_GET_CHIP_STATUS, ZEL_IRCUT_GET_CHIP_TYPE, ZEL_IRCUT_GET_ID_COUNT}},
    {"zelIris", {ZEL_IRIS_GET_TYPE, ZEL_IRIS_GET_DEV_TYPE, ZEL_IRIS_GET_DEVICE_COUNT, ZEL_IRIS_GET_CFG}},
    {"zelLdr", {ZEL_LDR_GET_STATE, ZEL_LDR_GET_VALUE, ZEL_LDR_GET_INFO}},
    {"zelMcu",
     {ZEL_MCU_GET_STATUS, ZEL_MCU_GET_CAPS, ZEL_MCU_GET_VERSION, ZEL_MCU_READ_VALUE, ZEL_MCU_GET_ANALOG,
      ZEL_MCU_GET_POWER_STATE, ZEL_MCU_GET_SHUTDOWN_FLAG, ZEL_MCU_GET_SWITCH_LINKS, ZEL_MCU_READ_MODULE}},
    {"zelMisc",
     {ZEL_MISC_GET_ALARM,
      ZEL_MISC_GET_RESET_BUTTON,
      ZEL_MISC_GET_FACE_BOARD,
      ZEL_MISC_GET_PARTITIONS,
      ZEL_MISC_GET_COM_PORTS,
      ZEL_MISC_GET_WIFI_CFG,
      ZEL_MISC_GET_WPS_KEY,
      ZEL_MISC_GET_MODEM_CFG,
      ZEL_MISC_GET_SD_CARD_CFG,
      ZEL_MISC_GET_EXTEND_ALARM,
      ZEL_MISC_GET_LED_EX_ABILITIES,
      ZEL_MISC_GET_CRYPT_CFG,
      ZEL_MISC_GET_LANGUAGE,
      ZEL_MISC_GET_AUDIO_CFG,
      ZEL_MISC_HAS_FIVE_WAY_KEYS,
      ZEL_MISC_GET_LENS_MOTOR_VALUE,
      ZEL_MISC_GET_BEEP_CAPS,
      ZEL_MISC_GET_TAU_CTRL,
      ZEL_MISC_GET_FAN,
      ZEL_MISC_GET_INTELLIGENCE_CFG,
      ZEL_MISC_GET_BRIDGE_PINS,
      ZEL_MISC_GET_PTZ_TYPE,
      ZEL_MISC_GET_RS485_STATUS,
      ZEL_MISC_GET_WIFI_COLLECT,
      ZEL_MISC_GET_RESET_SYNC,
      ZEL_MISC_GET_BOOT_MODE,
      ZEL_MISC_GET_PHY_MODE,
      ZEL_MISC_GET_LONG_POE,
      ZEL_MISC_GET_GPS_CFG,
      ZEL_MISC_GET_KEY_COUNT,
      ZEL_MISC_HAS_MCU_SHUTDOWN,
      ZEL_MISC_GET_FIRST_INPUT,
      ZEL_MISC_GET_PSTN_LINES,
      ZEL_MISC_GET_LENS_INFO,
      ZEL_MISC_GET_RTL8367_LINK,
      ZEL_MISC_GET_ICCARD_CFG,
      ZEL_MISC_GET_NETLINK_CFG,
      ZEL_MISC_GET_DEV_CFG_INFO,
      ZEL_MISC_HAS_WIRELESS_MCU,
      ZEL_MISC_GET_FACE_BOARD_EXT,
      ZEL_MISC_GET_SWITCH_INPUTS,
      ZEL_MISC_GET_RESERVED_MEMORY,
      ZEL_MISC_GET_POWER_BUDGET_CFG,
      ZEL_MISC_GET_DIGITAL_AUDIO_CFG,
      ZEL_MISC_GET_RTL8364_LINK,
      ZEL_MISC_GET_HW_VERSION,
      ZEL_MISC_GET_EEPROM_SUMMARY,
      ZEL_MISC_GET_HARDWARE_INFO,
      ZEL_MISC_GET_SVAC_RESET_BUTTON,
      ZEL_MISC_GET_SECOND_INPUT,
      ZEL_MISC_GET_INPUT_VERSIONS}},
    {"zelPartion",
     {ZEL_PARTITION_GET_TABLE, ZEL_PARTITION_GET_RECORD_63, ZEL_PARTITION_GET_RECORD_77, ZEL_PARTITION_GET_DETAILS}},
    {"zelRadioMetryModule", {ZEL_RADIO_GET_CFG}},
    {"zelRainSensor", {ZEL_RAIN_SENSOR_READ}},
    {"zelRtc", {ZEL_RTC_READ_TIME}},
    {"zelSil9022a", {ZEL_SIL_GET_VICS}},
    {"zelSmartIR", {ZEL_SMARTIR_GET_STATE}},
    {"zelTavro", {ZEL_TAVRO_READ, ZEL_TAVRO_GET_STATE}},
    {"zelTemp", {ZEL_TEMP_READ, ZEL_TEMP_READ_HUMIDITY, ZEL_TEMP_GET_PORT_COUNT, ZEL_TEMP_GET_CFG}},
    {"zelUart0", {ZEL_UART_GET_TERMIOS}},
    {"zelUart1", {ZEL_UART_GET_TERMIOS}},
    {"zelVol", {ZEL_VOL_GET_VALUE, ZEL_VOL_GET_STATE, ZEL_VOL_GET_CFG}},
    {"zelWdt", {ZEL_WDT_GET_REMAINING}},
    {"zellamp", {ZEL_LAMP_GET_CFG}},
    {"qv_flash", {ZEL_FLASH_GET_INFO}},
};

// Devices whose read() gives raw memory.
const std::set<std::string> kUnread{"vencmem", "zelMem"};

struct Target {
    std::string path;
    bool isDevice;
    bool holdsDriver;  // while it is open: the driver's own devices, but not its input devices or its proc files
    bool reads;
    std::vector<u32> queries;
};

// What the users did, in memory that they share with the test.
struct Tally {
    std::atomic<u64> opened;
    std::atomic<u64> refused;  // the file was not there, or its driver was going
    std::atomic<u64> answered;
    std::atomic<u64> failed;  // by the device, or by its absence
};
struct Shared {
    std::atomic<bool> over;
    std::atomic<bool> lettingGo;  // the users open only files that do not hold the driver
    std::array<Tally, kUsers> users;
};

std::set<std::string> charDevices()
{
    std::set<std::string> paths;
    for (const auto &entry : std::filesystem::recursive_directory_iterator("/dev")) {
        if (entry.is_character_file() && !entry.is_symlink()) {
            paths.insert(entry.path());
        }
    }
    return paths;
}

std::set<std::string> driverDevices(const std::set<std::string> &before)
{
    std::set<std::string> added;
    std::ranges::set_difference(charDevices(), before, std::inserter(added, added.end()));
    return added;
}

std::set<std::string> procFiles()
{
    std::set<std::string> paths;
    for (const auto &entry : std::filesystem::recursive_directory_iterator("/proc/joq_root")) {
        if (entry.is_regular_file() && entry.path() != "/proc/joq_root/resources") {
            paths.insert(entry.path());
        }
    }
    return paths;
}

std::vector<u32> interruptPins()
{
    std::vector<u32> pins;
    for (u32 number = 0; number < kPins; ++number) {
        if (Pin(number).interruptEnabled()) {
            pins.push_back(number);
        }
    }
    return pins;
}

// One visit of a user to one file: the device's state asked for, or the proc file read to its end. Now and then the
// user holds the file for a while, across an unload that it holds up, or, for a proc file, one that it sees.
void visit(const Target &target, std::minstd_rand &random, Tally &tally, std::span<u8> reply)
{
    const int fd = open(target.path.c_str(), (target.isDevice ? O_RDWR | O_NONBLOCK : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        ++tally.refused;
        return;
    }
    ++tally.opened;
    const int rounds = random() % 8 == 0 ? 2 : 1;
    for (int round = 0; round < rounds; ++round) {
        if (round > 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        }
        if (!target.isDevice) {
            lseek(fd, 0, SEEK_SET);
            ssize_t count = 0;
            while ((count = read(fd, reply.data(), reply.size())) > 0) {
            }
            ++(count == 0 ? tally.answered : tally.failed);
            continue;
        }
        pollfd events{.fd = fd, .events = POLLIN | POLLPRI, .revents = 0};
        if (poll(&events, 1, 0) == 1 && (events.revents & POLLIN) != 0 && target.reads) {
            ++(read(fd, reply.data(), ZEL_MCU_EVENT_SIZE) >= 0 ? tally.answered : tally.failed);
        }
        if (!target.queries.empty()) {
            std::ranges::fill(reply, 0);
            const u32 command = target.queries[random() % target.queries.size()];
            ++(ioctl(fd, command, reply.data()) == 0 ? tally.answered : tally.failed);
        }
    }
    close(fd);
}

[[noreturn]] void use(const std::vector<Target> &targets, u32 seed, int user, Shared &shared)
{
    std::minstd_rand random(seed + user);
    static std::array<u8, kReplySize> reply;
    while (!shared.over) {
        const Target &target = targets[random() % targets.size()];
        if (!(target.holdsDriver && shared.lettingGo)) {
            visit(target, random, shared.users[user], reply);
        }
    }
    _exit(0);
}

class DefaultBoardRace : public BoardTest, public testing::WithParamInterface<int> {
protected:
    DefaultBoardRace()
    {
        void *memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            throw std::system_error(errno, std::generic_category(), "mmap");
        }
        shared = new (memory) Shared{};
    }
    // A test that stopped half-way still ends its users before the fixture unloads the driver.
    ~DefaultBoardRace() override
    {
        if (!users.empty()) {
            endUsers();
        }
        munmap(shared, sizeof(Shared));
    }

    void startUsers(const std::vector<Target> &targets, u32 seed)
    {
        for (const Target &target : targets) {
            files.insert(target.path);
        }
        for (int user = 0; user < kUsers; ++user) {
            const pid_t child = fork();
            if (child == 0) {
                use(targets, seed, user, *shared);
            }
            users.push_back(child);
        }
    }

    void endUsers()
    {
        shared->over = true;
        const Time deadline = now() + kUserDeadline;
        for (const pid_t user : users) {
            int status = 0;
            while (waitpid(user, &status, WNOHANG) == 0) {
                if (now() > deadline) {
                    ADD_FAILURE() << "user " << user << " is stuck";
                    kill(user, SIGKILL);
                    waitpid(user, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(10ms);
            }
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "user " << user << " ended with " << status;
        }
        users.clear();
    }

    // Unloads while the users go on. While a device of the driver is open, the driver is in use. Four users leave it
    // free now and then, but not always soon, so after a while they are asked to let go of the devices: they go on
    // with the proc files and input devices, and once their visits end, nothing may hold the driver.
    bool unloadWhenFree(u64 &refusals, u64 &unloadsLetGo)
    {
        const Time start = now();
        for (;;) {
            const int result = board.tryUnload();
            if (result == 0) {
                unloadsLetGo += shared->lettingGo ? 1 : 0;
                shared->lettingGo = false;
                return true;
            }
            if (result != -EAGAIN) {
                ADD_FAILURE() << "the unload failed with " << result;
                return false;
            }
            if (++refusals % kRefusalsBetweenReadings == 0) {
                board.clearLog();
            }
            if (now() > start + kFreeUse) {
                shared->lettingGo = true;
            }
            if (now() > start + kFreeUse + kUserDeadline) {
                ADD_FAILURE() << "the driver stayed in use after its users let go of its devices\n" << holders();
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
    }

    // The driver's count of references, and what each user holds or waits in. A user that waits in an open holds a
    // reference, but has no file yet.
    std::string holders() const
    {
        std::string text = "references: " + readProc("/sys/module/zel/refcnt");
        for (const pid_t user : users) {
            const std::string process = "/proc/" + std::to_string(user);
            text += "user " + std::to_string(user) + " waits in " + readProc(process + "/wchan") + ", holds";
            std::error_code gone;
            for (const auto &entry : std::filesystem::directory_iterator(process + "/fd", gone)) {
                const std::string path = std::filesystem::read_symlink(entry.path(), gone);
                text += files.contains(path) ? " " + path : "";
            }
            text += "\n";
        }
        return text;
    }

    Shared *shared = nullptr;
    std::vector<pid_t> users;
    std::set<std::string> files;  // those of the driver
};

TEST_P(DefaultBoardRace, UsersInterruptsAndReloadsTogetherLeaveTheDriverSound)
{
    const u32 seed = kSeed + 100 * GetParam();  // and one more for each user
    demo::fit(board);
    const std::set<std::string> devicesBefore = charDevices();
    board.load();
    const std::set<std::string> devicesOfTheDriver = driverDevices(devicesBefore);
    const std::set<std::string> procFilesOfTheDriver = procFiles();

    std::vector<Target> targets;
    std::set<std::string> asked;
    for (const std::string &path : devicesOfTheDriver) {
        const std::string name = std::filesystem::path(path).filename();
        const auto queries = kQueries.find(name);
        if (queries != kQueries.end()) {
            asked.insert(name);
        }
        targets.push_back({path, true, !path.starts_with("/dev/input/"), !kUnread.contains(name),
                           queries != kQueries.end() ? queries->second : std::vector<u32>{}});
    }
    for (const std::string &path : procFilesOfTheDriver) {
        targets.push_back({path, false, false, true, {}});
    }
    for (const auto &[name, queries] : kQueries) {
        EXPECT_TRUE(asked.contains(name)) << "the board has no " << name;
    }

    const std::vector<u32> pins = interruptPins();
    ASSERT_FALSE(pins.empty());
    std::map<u32, bool> restingLevels;
    for (const u32 pin : pins) {
        restingLevels[pin] = Pin(pin).level();
    }
    std::cout << targets.size() << " files; interrupts on " << pins.size() << " pins\n";

    startUsers(targets, seed);
    std::jthread edges([&](const std::stop_token &stop) {
        std::minstd_rand random(seed);
        while (!stop.stop_requested()) {
            const u32 pin = pins[random() % pins.size()];
            Pin(pin).drive(!restingLevels[pin]);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
            Pin(pin).drive(restingLevels[pin]);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
        }
    });

    std::minstd_rand random(seed);
    u64 refusals = 0;
    u64 unloadsLetGo = 0;
    const int total = cycles();
    for (int cycle = 0; cycle < total && !HasFailure(); ++cycle) {
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 50));
        if (!unloadWhenFree(refusals, unloadsLetGo)) {
            break;
        }
        EXPECT_EQ(procFiles(), std::set<std::string>{}) << "after unload " << cycle;
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 10));
        board.load();
        board.clearLog();
        EXPECT_EQ(driverDevices(devicesBefore), devicesOfTheDriver) << "after load " << cycle;
        EXPECT_EQ(procFiles(), procFilesOfTheDriver) << "after load " << cycle;
    }
    edges.request_stop();
    edges.join();
    endUsers();

    Tally sum{};
    for (const Tally &user : shared->users) {
        EXPECT_GT(user.opened, 0u);
        sum.opened += user.opened;
        sum.refused += user.refused;
        sum.answered += user.answered;
        sum.failed += user.failed;
    }
    std::cout << total << " loads; " << sum.opened << " files opened, " << sum.refused << " refused; " << sum.answered
              << " answers, " << sum.failed << " failures; " << refusals << " unloads refused; " << unloadsLetGo
              << " unloads once the users let go\n";
}

using DefaultBoard = BoardTest;

// What the users of the sweep meet: while any device of the driver is open, the driver is in use and stays. A proc
// file, and an input device, whose nodes the kernel keeps, may be open across the unload, and fail from then on.
TEST_F(DefaultBoard, AnOpenDeviceHoldsTheDriverAndOtherFilesFailAfterTheUnload)
{
    demo::fit(board);
    const std::set<std::string> before = charDevices();
    board.load();
    std::map<std::string, int> open;  // the file, and the error that it gives after the unload
    for (const std::string &path : driverDevices(before)) {
        if (path.starts_with("/dev/input/")) {
            open.emplace(path, ENODEV);
            continue;
        }
        const Device device(path, O_RDONLY | O_NONBLOCK);
        EXPECT_EQ(board.tryUnload(), -EAGAIN) << path;
    }
    for (const std::string &path : procFiles()) {
        open.emplace(path, EIO);
    }

    std::vector<std::pair<std::string, int>> files;
    for (const auto &[path, error] : open) {
        files.emplace_back(path, ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        ASSERT_GE(files.back().second, 0) << path;
    }
    board.unload();
    for (const auto &[path, fd] : files) {
        std::array<char, 64> text;
        EXPECT_EQ(read(fd, text.data(), text.size()), -1) << path;
        EXPECT_EQ(errno, open.at(path)) << path;
        close(fd);
    }
}

INSTANTIATE_TEST_SUITE_P(Shard, DefaultBoardRace, testing::Range(0, kShards));

}  // namespace
