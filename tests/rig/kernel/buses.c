/* The I2C and SPI controllers, which hand each transfer to the fixture. */
#include <linux/i2c.h>
#include <linux/spi/spi.h>

#include "internal.h"

/* Adds a part to the transfer being built, with its bytes (zeros for null) at *used. Null when it does not fit. */
static struct rig_part *add_part(size_t *used, const void *bytes, size_t length)
{
    struct rig_part *part;

    /* Compares with the room left rather than adding to *used, so a huge length cannot wrap round.
       With 8 bytes left, a part of 8 fits and one of 9 is refused. */
    if (rig->transfer.count >= RIG_PARTS || length > RIG_DATA_SIZE - *used)
        return NULL;
    if (bytes)
        memcpy(rig->data + *used, bytes, length);
    else
        memset(rig->data + *used, 0, length);
    *used += length;
    /* The slot may still hold a part of an earlier transfer; the assignment zeroes the fields that
       the caller does not set, such as the SPI ones for I2C. */
    part = &rig->transfer.parts[rig->transfer.count++];
    *part = (struct rig_part){.length = length};
    return part;
}

/* Lays the messages end to end in the shared data, has the fixture answer, and copies the answers
   to the reads. A write of 2 bytes and a read of 7 lie at offsets 0 and 2, and the result is 2,
   the number of messages, as the I2C core expects on success. */
static int run_i2c(u32 bus, struct i2c_msg *messages, int count)
{
    size_t used = 0;
    int error;

    rig->transfer.bus = bus;
    for (struct i2c_msg *message = messages; message < messages + count; message++) {
        /* A read is sent as zeros, so the fixture does not see what its buffer held before. */
        const bool is_read = message->flags & I2C_M_RD;
        struct rig_part *part = add_part(&used, is_read ? NULL : message->buf, message->len);

        if (!part)
            return -EMSGSIZE;
        part->address = message->addr;
        part->is_read = is_read;
        part->ignore_nak = !!(message->flags & I2C_M_IGNORE_NAK);
    }
    /* On an error the buffers of the reads stay as they were. */
    error = rig_run_transfer(RIG_EVENT_I2C);
    if (error)
        return error;

    /* Walks the same offsets again. Writes must advance `used` too, or a read after a write would
       get the wrong bytes. */
    used = 0;
    for (struct i2c_msg *message = messages; message < messages + count; message++) {
        if (message->flags & I2C_M_RD)
            memcpy(message->buf, rig->data + used, message->len);
        used += message->len;
    }
    return count;
}

static int transfer_i2c(struct i2c_adapter *adapter, struct i2c_msg *messages, int count)
{
    int result;

    /* There is one transfer and one data area for all buses, so building it, running it and
       copying the answer out all happen between begin and end. run_i2c() is a function of its own
       so that its early returns still reach the end. */
    rig_begin_transfer();
    result = run_i2c(adapter->nr, messages, count);
    rig_end_transfer();
    return result;
}

static u32 i2c_abilities(struct i2c_adapter *adapter)
{
    /* The emulation flag lets the core turn SMBus requests into plain messages; the mangling flag
       announces support for flags such as I2C_M_IGNORE_NAK. */
    return I2C_FUNC_I2C | I2C_FUNC_SMBUS_EMUL | I2C_FUNC_PROTOCOL_MANGLING;
}

static const struct i2c_algorithm algorithm = {.master_xfer = transfer_i2c, .functionality = i2c_abilities};

static int add_i2c_bus(struct device *parent, int bus)
{
    static struct i2c_adapter adapters[RIG_I2C_BUSES];
    struct i2c_adapter *adapter = &adapters[bus];

    adapter->owner = THIS_MODULE;
    adapter->algo = &algorithm;
    adapter->dev.parent = parent;
    adapter->nr = bus;
    snprintf(adapter->name, sizeof(adapter->name), "rig %d", bus);
    return i2c_add_numbered_adapter(adapter);
}

/* SPI sends and receives at once, so each transfer has one range in the data: its tx bytes going
   out, the answer in the same place coming back. */
static int run_spi(u32 bus, struct spi_message *message)
{
    struct spi_transfer *transfer;
    size_t used = 0;
    int error;

    rig->transfer.bus = bus;
    rig->transfer.chip_select = message->spi->chip_select;
    rig->transfer.mode = message->spi->mode;
    list_for_each_entry (transfer, &message->transfers, transfer_list) {
        struct rig_part *part = add_part(&used, transfer->tx_buf, transfer->len);

        if (!part)
            return -EMSGSIZE;
        part->hertz = transfer->speed_hz;
        part->bits_per_word = transfer->bits_per_word;
        /* cs_change asks for the opposite of the rule, which is to deselect after the last transfer only. */
        part->deselect = list_is_last(&transfer->transfer_list, &message->transfers) != transfer->cs_change;
    }
    error = rig_run_transfer(RIG_EVENT_SPI);
    if (error)
        return error;

    /* actual_length is both the offset of the next answer and the total that the SPI core reports.
       It moves on for transfers without an rx_buf as well. */
    list_for_each_entry (transfer, &message->transfers, transfer_list) {
        if (transfer->rx_buf)
            memcpy(transfer->rx_buf, rig->data + message->actual_length, transfer->len);
        message->actual_length += transfer->len;
    }
    return 0;
}

static int transfer_spi(struct spi_master *controller, struct spi_message *message)
{
    /* run_spi() uses this as an offset, so it must be zero first. The outcome goes into
       message->status, and finalizing hands the message back to the core, so the function itself
       returns 0 even when the transfer failed. */
    message->actual_length = 0;
    rig_begin_transfer();
    message->status = run_spi(controller->bus_num, message);
    rig_end_transfer();
    spi_finalize_current_message(controller);
    return 0;
}

/* Setting a device up ends a cycle that it left open. */
static int set_up_spi(struct spi_device *device)
{
    /* Sends only a bus and a chip select, without parts. The result is dropped, so setup succeeds
       whatever the answer. */
    rig_begin_transfer();
    rig->transfer.bus = device->master->bus_num;
    rig->transfer.chip_select = device->chip_select;
    rig_run_transfer(RIG_EVENT_SPI_DESELECT);
    rig_end_transfer();
    return 0;
}

static int add_spi_bus(struct device *parent, int bus)
{
    struct spi_master *controller = spi_alloc_master(parent, 0);

    if (!controller)
        return -ENOMEM;
    controller->bus_num = bus;
    controller->num_chipselect = RIG_SPI_SELECTS;
    /* The SPI core refuses a device whose mode needs a bit that is not listed here. */
    controller->mode_bits = SPI_CPOL | SPI_CPHA | SPI_CS_HIGH | SPI_LSB_FIRST | SPI_3WIRE | SPI_NO_CS;
    controller->setup = set_up_spi;
    controller->transfer_one_message = transfer_spi;
    return spi_register_master(controller);
}

int rig_buses_init(struct device *parent)
{
    int error = 0;

    for (int bus = 0; bus < RIG_I2C_BUSES && !error; bus++)
        error = add_i2c_bus(parent, bus);
    for (int bus = 0; bus < RIG_SPI_BUSES && !error; bus++)
        error = add_spi_bus(parent, bus);
    return error;
}
