/* Stands in for the Ethernet driver: an MDIO bus, whose far side is tests/chips/ethernet_switch.h, and a PHY on it. */
#include <linux/i2c.h>
#include <linux/phy.h>

#include "tests/rig/kernel/rig.h"

#define I2C_BUS 5
#define FIRST_I2C_ADDRESS 0x60
#define PHY_ADDRESS 3

static uint phy_id = 0x12345678;
module_param(phy_id, uint, 0);
MODULE_PARM_DESC(phy_id, "0 for a board without a PHY");

static struct i2c_adapter *adapter;
static struct mii_bus *mdio;
static struct phy_device phy;

struct phy_device *gPHYDEV;
EXPORT_SYMBOL_GPL(gPHYDEV);

static int read_register(struct mii_bus *bus, int address, int reg)
{
    u8 bytes[3] = {reg};
    struct i2c_msg messages[] = {
        {.addr = FIRST_I2C_ADDRESS + address, .len = 1, .buf = bytes},
        {.addr = FIRST_I2C_ADDRESS + address, .flags = I2C_M_RD, .len = 2, .buf = bytes + 1},
    };

    return i2c_transfer(adapter, messages, 2) == 2 ? bytes[1] << 8 | bytes[2] : -EIO;
}

static int write_register(struct mii_bus *bus, int address, int reg, u16 value)
{
    u8 bytes[] = {reg, value >> 8, value};
    struct i2c_msg message = {.addr = FIRST_I2C_ADDRESS + address, .len = sizeof(bytes), .buf = bytes};

    return i2c_transfer(adapter, &message, 1) == 1 ? 0 : -EIO;
}

static int __init ethernet_init(void)
{
    int error;

    mdio = mdiobus_alloc();
    if (!mdio)
        return -ENOMEM;
    mdio->name = "rig";
    strcpy(mdio->id, "rig");
    mdio->read = read_register;
    mdio->write = write_register;
    mdio->phy_mask = ~0u; /* no probing */
    error = mdiobus_register(mdio);
    if (error) {
        mdiobus_free(mdio);
        return error;
    }

    adapter = i2c_get_adapter(I2C_BUS);
    phy.mdio.bus = mdio;
    phy.mdio.addr = PHY_ADDRESS;
    phy.phy_id = phy_id;
    gPHYDEV = phy_id ? &phy : NULL;
    return 0;
}
module_init(ethernet_init);

static void __exit ethernet_exit(void)
{
    mdiobus_unregister(mdio);
    mdiobus_free(mdio);
    i2c_put_adapter(adapter);
}
module_exit(ethernet_exit);

MODULE_LICENSE("GPL");
