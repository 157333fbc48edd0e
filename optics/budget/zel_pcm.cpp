// The power budget: shares a fixed amount of power among its clients, and offers that as /dev/zelPcm.
#include "optics/budget/zel_pcm.h"

#include "core/cfg/zel_cfg.h"
#include "lib/char_device.h"
#include "lib/list.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constexpr CopyErrors kCopyErrors{.fromUser = "Copy data from user failed !"};

struct Client {
    bool registered;
    u32 share;
};

struct PcmModule {
    // Never below zero, since every grant is checked against it.
    [[nodiscard]] u32 remaining() const
    {
        u32 left = total;
        for (const Client &client : clients)
            left -= client.share;
        return left;
    }

    u32 total = 0;
    Mutex mutex;  // guards the clients
    std::array<Client, ZEL_PCM_CLIENTS> clients{};
    CharDevice device;
};

constinit ModuleState<PcmModule> gPcmModule;

// Calls operation(module, client) under the mutex.
int withClient(u32 id, auto operation, Site site = {})
{
    if (id >= ZEL_PCM_CLIENTS)
        return ZEL_FAIL_AT(site, "pcmModId %u too large !", id);
    const auto pcm = gPcmModule.use();
    if (!pcm)
        return -1;
    const Lock lock(pcm->mutex);
    return operation(*pcm, pcm->clients[id]);
}

int withRegisteredClient(u32 id, auto operation, Site site = {})
{
    const auto checked = [&](const PcmModule &pcm, Client &client) {
        return client.registered ? operation(pcm, client) : ZEL_FAIL_AT(site, "module %u have no init!", id);
    };
    return withClient(id, checked, site);
}

enum class OwnShare { Unavailable, Available };

int replaceShare(const PcmParam &param, OwnShare ownShare, Site site = {})
{
    const auto grant = [&](const PcmModule &pcm, Client &client) {
        ZEL_INFO("totalpower %d RemainPower %d allocPower %d", pcm.total, pcm.remaining(), param.power);
        if (param.power > pcm.remaining() + (ownShare == OwnShare::Available ? client.share : 0)) {
            ZEL_WARN_AT(site, "allocPower %u beyond the RemainPower!", param.power);
            return -1;
        }
        client.share = param.power;
        return 0;
    };
    return withRegisteredClient(param.pcmModId, grant, site);
}

struct Command {
    u32 number;
    int (*run)(const PcmParam &param);
    const char *announcement;
    const char *error;
};

constexpr Command kCommands[] = {
    {ZEL_PCM_REGISTER, PCM_moduleRegister, "zel pcm reg", "Failed to register dev in pcm!"},
    {ZEL_PCM_ALLOC, PCM_alloc, "zel pcm alloc", "Failed to alloc power!"},
    {ZEL_PCM_FREE, PCM_free, "zel pcm free", "Failed to free power!"},
    {ZEL_PCM_REALLOC, PCM_realloc, "zel pcm realloc", "Failed to realloc power!"},
};

int PCM_ioctl(DeviceFile, u32 number, UserPtr argument)
{
    const Command *command = findEntry(kCommands, [=](const Command &c) { return c.number == number; });
    if (!command) {
        ZEL_ERROR("Not support the cmd %u !", number);
        return 0;
    }

    ZEL_INFO("%s", command->announcement);
    PcmParam param{};
    if (!IoctlArg(argument, kCopyErrors).read(param))
        return -1;
    return command->run(param) == 0 ? 0 : ZEL_FAIL("%s", command->error);
}

constexpr DeviceOps kDeviceOps{.ioctl = PCM_ioctl};

}  // namespace

int PCM_moduleRegister(const PcmParam &param)
{
    const Site site;
    return withClient(param.pcmModId, [&](const PcmModule &, Client &client) {
        if (std::exchange(client.registered, true))
            ZEL_ERROR_AT(site, "module %u have been init!", param.pcmModId);
        else
            ZEL_INFO("module %u pcm init", param.pcmModId);
        return 0;
    });
}

int PCM_alloc(const PcmParam &param)
{
    if (param.pcmModId >= ZEL_PCM_CLIENTS) {
        ZEL_BARE_WARN("pcmModId %u too large !", param.pcmModId);
        return -1;
    }
    return replaceShare(param, OwnShare::Unavailable);
}

int PCM_realloc(const PcmParam &param) { return replaceShare(param, OwnShare::Available); }

int PCM_free(const PcmParam &param)
{
    return withRegisteredClient(param.pcmModId, [](const PcmModule &pcm, Client &client) {
        ZEL_INFO("free power %d", client.share);
        client.share = 0;
        ZEL_INFO("totalpower %d remainpower %d", pcm.total, pcm.remaining());
        return 0;
    });
}

int ZEL_pcmInit()
{
    auto pcm = gPcmModule.start();
    if (!pcm->mutex.create())
        return ZEL_FAIL("Create pcm mutex failed !");
    const auto *cfg = cfgRecord<const ZEL_PcmCfg>(ModuleId::Pcm);
    if (!cfg) {
        ZEL_INFO("Get pcm cfg failed !");
        return -1;
    }
    pcm->total = cfg->totalPower;
    if (!pcm->device.create("zelPcm", kDeviceOps))
        return ZEL_FAIL("Fail to create cdev");
    ZEL_INFO("init pcm module ok");
    return pcm.commit();
}

int ZEL_pcmExit()
{
    gPcmModule.reset();
    return 0;
}

}  // namespace zel
