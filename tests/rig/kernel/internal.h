/* What the files of rig.ko share. */
#ifndef RIG_INTERNAL_H
#define RIG_INTERNAL_H

#include <linux/device.h>
#include <linux/kernel.h>
#include <linux/ktime.h>
#include <linux/module.h>
#include <linux/sched.h>

#include "abi.h"
#include "platform/compat.h"

/* Joins the module's files around one block of memory shared with the fixture: pins, buses, PWM,
   SoC operations and calls keep their state there and report through the event functions of
   stream.c. */
extern struct rig_shared *rig;

/* stream.c. Events from any context; nobody sees one before rig_notify(). */
void rig_post(struct rig_event *event);
void rig_notify(bool urgent);
void rig_let_models_answer(void);
/* A transfer goes begin, run, end. Fill in rig->transfer and the data after begin, and copy the
   answer out before end. */
void rig_begin_transfer(void);
int rig_run_transfer(enum rig_event_kind kind);
void rig_end_transfer(void);
int rig_attach(void);
void rig_detach(void);
int rig_wait(void);
void rig_answer(u32 ticket);

/* pins.c */
int rig_pins_init(struct device *parent);
/* Does not check the pin's number, so the caller must; writes the time of the change into the
   request. */
void rig_drive(struct rig_drive *drive);
void rig_update_bank(u32 first_pin, u32 set_mask, u32 keep_mask);

/* buses.c */
int rig_buses_init(struct device *parent);

/* pwm.c */
int rig_pwm_init(struct device *parent);
void rig_pwm_reset(void);

/* soc.c */
int rig_soc_init(void);
bool rig_soc_fails(enum rig_op op);
void rig_soc_reset(void);

/* kernel_modules.c */
int rig_kernel_modules_init(void);

/* calls.c */
void rig_calls_init(void);
long rig_calls_ioctl(unsigned int command, unsigned long argument);

#endif
