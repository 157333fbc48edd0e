// The configuration store: where its records come from, and how they are read.
#include "core/cfg/zel_cfg.h"

#include <cstring>

#include "core/boards/zel_boards.h"
#include "core/cfg/cfg_store.h"
#include "core/cfg/zel_binPeripherals.h"
#include "core/cfg/zel_binSensorCfg.h"
#include "core/cfg/zel_senDrvCfg.h"
#include "core/zel_tib.h"
#include "lib/log.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constinit ModuleState<CfgStore> gCfgObj;

int boardNotFound()
{
    ZEL_ERROR("Device not found !");
    ZEL_tibWrite(ZEL_TIB_BOARD_NOT_FOUND, 0, 1);
    return -1;
}

// The entry of the board list for the product, or null.
const CfgParam *findBoard(const ZelPdtInfo &product)
{
    for (const CfgParam &entry : CFG_getCfgParams()) {
        if (entry.productLine == 0)
            break;
        if (entry.productLine == product.nPrdtLineId && entry.productType == product.productType)
            return &entry;
    }
    return nullptr;
}

// The way out for a board without a usable peripherals.bin: the compiled table of the identified board.
int loadBoardTable()
{
    ZelPdtInfo product;
    if (ZEL_hwidGetPdtInfo(&product) != 0) {
        ZEL_ERROR("Get Prodecut info failed !");
        return boardNotFound();
    }
    const CfgParam *board = findBoard(product);
    if (!board) {
        ZEL_ERROR("Not probed, please check it !");
        return boardNotFound();
    }

    ZEL_INFO("Find Product: %s.", ZEL_hwidGetPdtName());
    ZEL_tibRemove(ZEL_TIB_BOARD_NOT_FOUND);
    if (ZEL_hwidGetPdtInfo(&product) != 0)
        return ZEL_FAIL("Get Prodecut info failed !");
    if (!board->init)
        return 0;
    if (const int result = board->init(product); result != 0) {
        ZEL_ERROR("Cfg init failed !");
        return result;
    }
    return 0;
}

// One good file is enough to rule out the compiled tables.
void loadSensors(CfgStore &store)
{
    const bool plain = ZEL_binSenDrvInfoInit(store) == 0;
    const bool extended = ZEL_binSenDrvExtInfoInit(store) == 0;
    if (plain || extended)
        return;
    ZEL_sensorCfgInit();
    store.table[ModuleId::Sensor] = ZEL_getSensorCfg();
    store.table[ModuleId::SensorExt] = ZEL_getSensorExtCfg();
}

int fill(CfgStore &store)
{
    if (ZEL_binPeripheralsInit(store) != 0) {
        if (const int result = loadBoardTable(); result != 0)
            return result;
    }
    ZEL_tibRemove(ZEL_TIB_BOARD_NOT_FOUND);
    loadSensors(store);
    return 0;
}

u32 totalSize(const ZEL_CfgAllInfo &table)
{
    u32 total = 0;
    for (const CfgRecord &record : table.records)
        total += record.data ? record.size : 0;
    return total;
}

MutableBytes ZEL_cfgMemAlloc(CfgStore &store, u32 size)
{
    const MutableBytes block = store.memory.allocate(size);
    if (block.empty())
        ZEL_ERROR("Memory alloc fail !");
    return block;
}

bool checkRequest(u32 moduleId, const void *answer, Site site = {})
{
    if (!answer) {
        ZEL_ERROR_AT(site, "Input params is null !");
        return false;
    }
    if (moduleId >= ZEL_MODULE_COUNT) {
        ZEL_ERROR_AT(site, "moduleId %u too large !", moduleId);
        return false;
    }
    return true;
}

}  // namespace

int ZEL_cfgInit()
{
    auto store = gCfgObj.start();
    const int result = fill(*store);
    store.commit();  // after a failure too: the records that did load still start their modules
    return result;
}

int ZEL_cfgDeinit()
{
    gCfgObj.reset();
    ZEL_sensorCfgExit();
    return 0;
}

int ZEL_cfgRegister(const ZEL_CfgAllInfo &table)
{
    const u32 total = totalSize(table);
    ZEL_INFO("Config size %u !", total);
    if (total == 0) {
        ZEL_ERROR("Resource size is zero !");
        return -1;
    }

    CfgStore &store = *gCfgObj;
    ZEL_binPeripheralsExit(store);
    MutableBytes room = ZEL_cfgMemAlloc(store, total);
    if (room.empty()) {
        ZEL_ERROR("ZEL_cfgMemAlloc() !");
        return -1;
    }

    for (u32 number = 0; number < ZEL_MODULE_COUNT; ++number) {
        const ModuleId id{number};
        const CfgRecord &record = table[id];
        if (!record.data || id == ModuleId::Sensor)
            continue;
        std::memcpy(room.data(), record.data, record.size);
        store.table[id] = {room.data(), record.size};
        room = room.subspan(record.size);
    }
    return 0;
}

MutableBytes cfgBytes(ModuleId id)
{
    const auto store = gCfgObj.use();
    if (!store)
        return {};
    // The store points only into the heap, never at a constant table.
    const CfgRecord &record = store->table[id];
    return {static_cast<u8 *>(const_cast<void *>(record.data)), record.size};
}

extern "C" int ZEL_cfgGet(u32 moduleId, void **record)
{
    if (!checkRequest(moduleId, record))
        return -1;
    *record = cfgBytes(ModuleId{moduleId}).data();
    return *record ? 0 : -1;
}

extern "C" int ZEL_cfgGetSize(u32 moduleId, u32 *size)
{
    if (!checkRequest(moduleId, size))
        return -1;
    *size = cfgBytes(ModuleId{moduleId}).size();
    return 0;
}

extern "C" int ZEL_MotorCheckVersion(u32 version)
{
    if (version != ZEL_MOTOR_VERSION) {
        ZEL_ERROR("zel version can not match to motor version ");
        return -1;
    }
    ZEL_INFO("zel and motor version are compatible");
    return 0;
}

}  // namespace zel
