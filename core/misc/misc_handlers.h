// What the rows of the misc device's command table run.
#pragma once

#include "core/cfg/zel_cfg.h"
#include "core/misc/misc_command.h"

namespace zel::misc {

// ---- Commands that only pass a record on. The target is a slot of the callback table or a function. ----

template <auto Target>
auto *handlerOf()
{
    if constexpr (std::is_member_pointer_v<decltype(Target)>)
        return ZEL_miscGetCbParams().*Target;
    else
        return Target;
}

template <class Parameter>
std::remove_cvref_t<Parameter> recordTakenBy(int (*)(Parameter));
template <auto Target>
using RecordOf = decltype(recordTakenBy(handlerOf<Target>()));

template <auto Target>
int act(const MiscCall &call)
{
    return call.tell(handlerOf<Target>());
}

template <auto Target>
int set(const MiscCall &call)
{
    RecordOf<Target> request;
    return call.read(request) ? call.tell(handlerOf<Target>(), request) : -1;
}

template <auto Target, RecordOf<Target> Preset = RecordOf<Target>{}>
int get(const MiscCall &call)
{
    RecordOf<Target> answer = Preset;
    return call.ask(answer, handlerOf<Target>(), answer);
}

// The caller's record goes in, and comes back as the handler left it.
template <auto Target>
int update(const MiscCall &call)
{
    RecordOf<Target> record;
    return call.read(record) ? call.ask(record, handlerOf<Target>(), record) : -1;
}

// The first bytes of a configuration record.
template <ModuleId Id, u32 Size>
int copyCfg(const MiscCall &call)
{
    const Bytes record = cfgBytes(Id);
    return record.size() < Size ? call.absent() : call.replyBytes(record.first(Size));
}

// ---- misc_slots.cpp: slots whose arguments are not the command's record ----

int reboot(const MiscCall &call);
int getComPorts(const MiscCall &call);
int openDoor(const MiscCall &call);
int getLanguage(const MiscCall &call);
int getFan(const MiscCall &call);
int getBridgePins(const MiscCall &call);
int getPtzType(const MiscCall &call);
int getRs485Status(const MiscCall &call);
int getBootMode(const MiscCall &call);
int getKeyCount(const MiscCall &call);
int setLcd(const MiscCall &call);
int setAmplifier(const MiscCall &call);
int getHwVersion(const MiscCall &call);
int getFirstInput(const MiscCall &call);
int getSecondInput(const MiscCall &call);
int getSwitchInputs(const MiscCall &call);
int setSpiControl(const MiscCall &call);

// ---- misc_board.cpp: what follows from the configuration, and pins that belong to no module ----

int getPartitions(const MiscCall &call);
int getLedAbilities(const MiscCall &call);
int getLensMotorValue(const MiscCall &call);
int getBeepCaps(const MiscCall &call);
int getWifiCollect(const MiscCall &call);
int hasMcuShutdown(const MiscCall &call);
int getPstnLines(const MiscCall &call);
int getDevCfgInfo(const MiscCall &call);
int hasWirelessMcu(const MiscCall &call);
int getEepromSummary(const MiscCall &call);
int getInputVersions(const MiscCall &call);
int setMicBias(const MiscCall &call);
int driveGpio(const MiscCall &call);

// ---- misc_links.cpp: the Ethernet PHY and the switches ----

int getPhyMode(const MiscCall &call);
int setPhyMode(const MiscCall &call);
int getLongPoe(const MiscCall &call);
int getRtl8367Link(const MiscCall &call);
int getRtl8364Link(const MiscCall &call);

}  // namespace zel::misc
