/* Entry and exit of vem.ko, and its counters of live resources. */
#include <linux/module.h>

#include "internal.h"

JOQ_Resource vemResources[VEM_KIND_COUNT] = {
    [VEM_KIND_PIN] = JOQ_RESOURCE("pin"),
    [VEM_KIND_MUX_PIN] = JOQ_RESOURCE("mux_pin"),
    [VEM_KIND_INTERRUPT] = JOQ_RESOURCE("interrupt"),
    [VEM_KIND_I2C_BUS] = JOQ_RESOURCE("i2c_bus"),
    [VEM_KIND_I2C_DEVICE] = JOQ_RESOURCE("i2c_device"),
    [VEM_KIND_SPI_BUS] = JOQ_RESOURCE("spi_bus"),
    [VEM_KIND_SPI_DEVICE] = JOQ_RESOURCE("spi_device"),
    [VEM_KIND_PWM] = JOQ_RESOURCE("pwm"),
    [VEM_KIND_ADC] = JOQ_RESOURCE("adc"),
    [VEM_KIND_TIMER] = JOQ_RESOURCE("hardware_timer"),
    [VEM_KIND_RTC] = JOQ_RESOURCE("rtc"),
};

static int __init vemInit(void)
{
    const int result = vemGpioInit();

    if (result)
        return result;
    for (int kind = 0; kind < VEM_KIND_COUNT; kind++)
        JOQ_resourceRegister(&vemResources[kind]);
    return 0;
}
module_init(vemInit);

static void __exit vemExit(void)
{
    for (int kind = 0; kind < VEM_KIND_COUNT; kind++)
        JOQ_resourceUnregister(&vemResources[kind]);
    vemGpioExit();
}
module_exit(vemExit);

MODULE_DESCRIPTION("Pins, buses, PWM channels and timers of the SoC");
MODULE_LICENSE("Dual BSD/GPL");
