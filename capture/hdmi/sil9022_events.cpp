// Follows the sink: the cable is plugged in, its receiver powers up, and the other way round.
#include "capture/hdmi/sil9022.h"

namespace zel::sil9022 {
namespace {

constexpr u32 kDebouncePasses = 10;
constexpr u32 kDebounceMs = 10;

// Gives the last status that could be read.
u8 debounceHotPlug(u8 status)
{
    setBits(kRegInterruptEnable, kHotPlugEvent);
    for (u32 pass = 0; pass < kDebouncePasses && (status & kHotPlugEvent) != 0; ++pass) {
        SIL_regWriteByte(kRegStatus, kHotPlugEvent);
        JOQ_mdelay(kDebounceMs);
        const std::optional<u8> next = SIL_regReadByte(kRegStatus);
        if (!next)
            break;
        status = *next;
    }
    return status;
}

void onCableConnected(State &chip)
{
    ZEL_INFO("OnHdmiCableConnected");
    chip.sink.debugDump = false;
    chip.link.cableConnected = true;
    if (!chip.sink.valid)
        SIL_doEdidRead();
    SIL_readModifyTpi(kRegSystem, kSystemHdmi, chip.sink.hdmiSink ? kSystemHdmi : 0);
    setInternalBits(kInternalControl, kControlSink);
}

void onCableDisconnected(State &chip)
{
    ZEL_INFO("OnHdmiCableDisconnected");
    chip.link = {};
    chip.sink.valid = false;
    stopVideo();
}

void followCable(State &chip, bool plugged)
{
    if (plugged && !chip.link.cableConnected)
        onCableConnected(chip);
    else if (!plugged && chip.link.cableConnected)
        onCableDisconnected(chip);
}

void followReceiver(State &chip, bool powered)
{
    if (chip.format < ZEL_SIL_480I60 || !chip.link.cableConnected || powered == chip.link.receiverPowered)
        return;
    chip.link.receiverPowered = powered;
    if (powered) {
        ZEL_INFO("OnDownstreamRxPoweredUp");
        startVideo();
    } else {
        ZEL_INFO("OnDownstreamRxPoweredDown");
        stopVideo();
    }
}

void handleEvent(State &chip, u8 status)
{
    if ((status & kHotPlugEvent) != 0) {
        status = debounceHotPlug(status);
        followCable(chip, (status & kStatusPlugged) != 0);
    }
    followReceiver(chip, (status & kStatusRxPowered) != 0);
    for (const u8 event : {kRxSenseEvent, kAudioErrorEvent}) {
        if ((status & event) != 0)
            SIL_regWriteByte(kRegStatus, event);
    }
    chip.eventPending = true;
    chip.pollers.wake();
}

}  // namespace

void SIL_intCb() { gSilObj->interrupted.wake(); }

void SIL_hdmiTpiPoll()
{
    State &chip = *gSilObj;
    if (chip.interrupted.wait() != WaitResult::Woken || JOQ_thrShouldStop())
        return;

    const Lock lock(chip.mutex);
    if (const std::optional<u8> status = SIL_regReadByte(kRegStatus))
        handleEvent(chip, *status);

    // An event that came while another held the line low has made no edge, and would keep it low for good.
    if (chip.intPin.level() == 0U && (SIL_regReadByte(kRegStatus).value_or(0) & kAllEvents) != 0)
        chip.interrupted.wake();
}

}  // namespace zel::sil9022
