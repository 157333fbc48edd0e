// What the files of product identification share.
#pragma once

#include <zel/hwid.h>

#include "lib/log.h"
#include "lib/types.h"

namespace zel {

// Plain data and no ModuleState, because it is read before the start, after a failed one and after the stop.
// It is filled before any reader exists; later only single values change, so it has no lock.
extern constinit ZelIdentity gHwidObj;

// Lets the override file replace the product name in the boot parameters.
void HWID_getFrmConfigFile();

// Fills gHwidObj from the boot parameters. -1, with nothing filled, when the product name is too long.
int HWID_initFromBoot();

// The type of the record's product within its line, or 0. Some QE products have their record rewritten.
u32 HWID_parsePdtType(ZelHwidRecord &record);

// The camera-module code of a JY product, or 0.
u32 HWID_parseJyBaseData(const char *name);

// The device "zelHwid". The Exit is safe without the Init.
int HWID_deviceInit(Site site = {});
int HWID_deviceExit(Site site = {});

}  // namespace zel
