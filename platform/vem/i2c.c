/* I2C buses and devices. A device is an adapter and an address; it registers no client, so addresses can be shared. */
#include <linux/i2c.h>

#include "internal.h"

#define MAX_ADDRESS 0x7F
#define KNOWN_FLAGS (VEM_I2C_READ | VEM_I2C_WRITE_BEFORE_READ | VEM_I2C_WRITE_NO_ACK)

struct VEM_I2cDev {
    struct i2c_adapter *adapter;
    u16 address;
};

int VEM_i2cBusInit(const VEM_I2cBusParams *params, VEM_I2cBus **bus)
{
    struct i2c_adapter *adapter;

    if (!params || !bus || params->busId > INT_MAX)
        return -EINVAL;
    if (!vemAdmitClaim(VEM_KIND_I2C_BUS))
        return -EBUSY;
    adapter = i2c_get_adapter(params->busId);
    if (!adapter)
        return -ENODEV;
    i2c_put_adapter(adapter);
    return vemClaimShared(VEM_KIND_I2C_BUS, params->busId, (VemClaim **)bus);
}
EXPORT_SYMBOL(VEM_i2cBusInit);

int VEM_i2cBusDeInit(VEM_I2cBus *bus) { return vemReleaseShared((VemClaim *)bus); }
EXPORT_SYMBOL(VEM_i2cBusDeInit);

int VEM_i2cDevCreate(const VEM_I2cDevParams *params, VEM_I2cDev **device)
{
    VEM_I2cDev *created;

    if (!params || !device || params->address > MAX_ADDRESS)
        return -EINVAL;
    if (!vemIsClaimed(VEM_KIND_I2C_BUS, params->busId))
        return -ENODEV;
    if (!vemAdmitClaim(VEM_KIND_I2C_DEVICE))
        return -EBUSY;
    created = vemAlloc(VEM_KIND_I2C_DEVICE, sizeof(*created));
    if (!created)
        return -ENOMEM;
    created->address = params->address;
    created->adapter = i2c_get_adapter(params->busId);
    if (!created->adapter) {
        vemFree(VEM_KIND_I2C_DEVICE, created);
        return -ENODEV;
    }
    *device = created;
    return 0;
}
EXPORT_SYMBOL(VEM_i2cDevCreate);

int VEM_i2cDevDelete(VEM_I2cDev *device)
{
    if (!device)
        return -EINVAL;
    i2c_put_adapter(device->adapter);
    return vemRelease(VEM_KIND_I2C_DEVICE, device);
}
EXPORT_SYMBOL(VEM_i2cDevDelete);

/* Few adapters can carry on after a missing acknowledge. The others report it, and it is forgiven here. */
static noinline int resultOfUnfinished(int result, const struct i2c_msg *messages, u32 count)
{
    if (result != -ENXIO && result != -EREMOTEIO)
        return result < 0 ? result : -EIO;
    return count == 1 && (messages->flags & I2C_M_IGNORE_NAK) ? 0 : result;
}

static __always_inline void fill(struct i2c_msg *wire, const VEM_I2cDev *device, const VEM_I2cMsg *message, u16 flags)
{
    wire->addr = device->address;
    wire->flags = flags;
    wire->len = message->length;
    wire->buf = message->buffer;
}

static noinline int transferAny(VEM_I2cDev *device, const VEM_I2cMsg *messages, u32 count)
{
    struct i2c_msg wire[VEM_I2C_MAX_MESSAGES];
    int result;

    if (count == 0 || count > VEM_I2C_MAX_MESSAGES)
        return -EINVAL;
    for (u32 i = 0; i < count; i++) {
        const VEM_I2cMsg *message = &messages[i];
        u16 flags = message->flags & VEM_I2C_READ ? I2C_M_RD : 0;

        if (unlikely(message->flags > VEM_I2C_WRITE_BEFORE_READ)) {
            if (message->flags & ~KNOWN_FLAGS)
                return -EINVAL;
            if (!flags)
                flags = I2C_M_IGNORE_NAK;
        }
        if (unlikely(message->length > (message->buffer ? U16_MAX : 0)))
            return -EINVAL;
        fill(&wire[i], device, message, flags);
    }
    result = i2c_transfer(device->adapter, wire, count);
    return likely(result == (int)count) ? 0 : resultOfUnfinished(result, wire, count);
}

/* One plain read or write, as most transactions are, takes a short way. */
static noinline int transferOne(VEM_I2cDev *device, const VEM_I2cMsg *message)
{
    struct i2c_msg wire;
    int result;

    if (unlikely(message->flags > VEM_I2C_READ) || unlikely(!message->buffer) || unlikely(message->length > U16_MAX))
        return transferAny(device, message, 1);
    fill(&wire, device, message, message->flags == VEM_I2C_READ ? I2C_M_RD : 0);
    result = i2c_transfer(device->adapter, &wire, 1);
    return likely(result == 1) ? 0 : resultOfUnfinished(result, &wire, 1);
}

int VEM_i2cTransfer(VEM_I2cDev *device, const VEM_I2cMsg *messages, uint32_t count)
{
    if (unlikely(!device || !messages))
        return -EINVAL;
    return likely(count == 1) ? transferOne(device, messages) : transferAny(device, messages, count);
}
EXPORT_SYMBOL(VEM_i2cTransfer);
