// The proc commands of the access-control microcontroller on SPI.
//
// They run without the class's mutex, which A and L need: the alarm and LED modules come back through the class.
#include <zel/alarm.h>

#include "board/led/zel_led.h"
#include "lib/deadline.h"
#include "mcu/qe/spi_link.h"

namespace zel {
namespace {

constexpr u32 kAlarmTimeoutMs = 10000;
constexpr u32 kAlarmPollMs = 10;

constexpr u32 kArgumentPosition = 2;
constexpr u32 kLedTypePosition = 4;
constexpr u32 kLedTypeOf0 = 0x200;
constexpr u32 kLedTypeOfOthers = 0x21;
constexpr u32 kBlinkMs = 200;

char characterAt(std::string_view text, u32 position) { return position < text.size() ? text[position] : '\0'; }

int showAlarm()
{
    ZEL_INFO("Get alarm !");
    AlarmState inputs{};
    if (!pollUntil(kAlarmTimeoutMs, kAlarmPollMs, [&] { return ALARM_extendGetState(&inputs) == 0; }))
        return -1;
    ZEL_INFO("alarm :0x%08X.", inputs.mask);
    return 0;
}

u32 ledTypeOf(char choice)
{
    if (choice == '0')
        return kLedTypeOf0;
    return choice == '1' ? QeLink::kColourLed : kLedTypeOfOthers;
}

int blinkLed(std::string_view text)
{
    const char state = characterAt(text, kArgumentPosition);
    if (state < '0' || state > '9') {
        ZEL_INFO("The para is invalid ");
        return 0;
    }
    const LedStateParam request{.type = ledTypeOf(characterAt(text, kLedTypePosition)),
                                .state = static_cast<u32>(state - '0'),
                                .onMs = kBlinkMs,
                                .offMs = kBlinkMs};
    const int result = LED_setState(request);
    if (result == -1)
        ZEL_INFO("LED_setState  err ");
    return result;
}

int showVersion(QeSpiLink &link)
{
    QeLink::Version version{};
    const int result = link.getSoftwareVer(version);
    if (result == 0)
        logVersion(version);
    else
        ZEL_INFO("get Version fail!");
    return result;
}

int testVersion(QeSpiLink &link, std::string_view text)
{
    VersionTest test;
    if (!test.start(text, kArgumentPosition))
        return -1;
    int result = 0;
    while (test.goesOn()) {
        result = showVersion(link);
        test.count(result == 0);
    }
    test.report();
    return result;
}

int setDebug(QeSpiLink &link, bool on)
{
    link.debug = on;
    if (on)
        ZEL_INFO("Mcu spi recv debug is open!");
    else
        ZEL_INFO("Mcu spi recv debug is close!");
    return 0;
}

}  // namespace

int MCUSPIQE_procWrite(QeSpiLink &link, CommandLine line)
{
    switch (const char command = line.letter()) {
    case 'A':
    case 'a':
        return showAlarm();
    case 'C':
    case 'c':
        return setDebug(link, false);
    case 'O':
    case 'o':
        return setDebug(link, true);
    case 'L':
    case 'l':
        return blinkLed(line.text());
    case 'P':
    case 'p':
        return testVersion(link, line.text());
    case 'S':
    case 's':
        return showVersion(link);
    default:
        ZEL_ERROR("The cmd %u is invalid ", command);
        return 0;
    }
}

}  // namespace zel
