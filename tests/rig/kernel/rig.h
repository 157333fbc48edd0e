/*
 * For stand-ins: modules that play a part of the system outside the driver. One is a file tests/.../modules/<name>.c,
 * which a test loads with board.provide("<name>"):
 *
 *     #include "tests/rig/kernel/rig.h"
 *
 *     int Fan_setSpeed(u32 fan, u32 speed) { return RIG_RECORD(fan, speed); }
 *     EXPORT_SYMBOL_GPL(Fan_setSpeed);
 *
 *     MODULE_LICENSE("GPL");
 *
 * The export must be GPL-only, since Linux 6.1 finds no other by name. A test reaches the variables of a stand-in with
 * board.address(), peek() and poke().
 */
#ifndef RIG_H
#define RIG_H

#include <linux/module.h>
#include <linux/types.h>

/* Tells rig::StandIn(name) of a call, and gives the result that the test has set for it. Any context. */
int rig_record(const char *name, const u32 args[4]);

/* The same under the name of the calling function, with up to four words. */
#define RIG_RECORD(...) rig_record(__func__, (const u32[4]){__VA_ARGS__})

#endif
