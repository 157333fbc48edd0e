/* While this is loaded, the rig's buses answer at once, from memory. It also has the floor: transfers made directly. */
#include <linux/fs.h>
#include <linux/i2c.h>
#include <linux/miscdevice.h>
#include <linux/module.h>
#include <linux/slab.h>
#include <linux/spi/spi.h>
#include <linux/uaccess.h>

#include "free_bus.h"
#include "platform/compat.h"
#include "tests/rig/kernel/abi.h"

/* Replaces the transfer functions of the rig's I2C and SPI controllers with ones that answer from
   a table in memory, and counts what passes through them. Loading finds the buses, registers the
   device and then swaps the functions in; unloading swaps them back. Through the device a bench
   fills the table, reads the counters and queues floor steps. The steps are checked and built when
   they are added, so that running them only walks a list and calls the kernel's own transfer and
   copy functions, which lead back to the swapped ones. */
static struct free_bus_chips chips;
/* The counters only grow and wrap at 32 bits, so the traffic of a run is the difference between
   two readings. */
static struct free_bus_traffic traffic;

/* ---- The buses ---- */

static int transfer_i2c(struct i2c_adapter *adapter, struct i2c_msg *messages, int count)
{
    /* The pointer outlives the transfer, so a register chosen in one transfer can be read in the
       next. All adapters and addresses share it. */
    static u8 pointer;
    u8 reg = pointer;

    traffic.transfers++;
    for (const struct i2c_msg *message = messages; message < messages + count; message++) {
        u8 *byte = message->buf;
        const u8 *end = byte + message->len;

        traffic.bytes += message->len;
        if (message->flags & I2C_M_RD) {
            while (byte < end)
                *byte++ = chips.registers[reg++];
        } else if (byte < end) {
            /* Writing 10 aa bb stores aa at 0x10 and bb at 0x11 and leaves the pointer at 0x12.
               Being a u8, it goes from 255 back to 0, which keeps the index inside the table. An
               empty write leaves it where it was. */
            reg = *byte++;
            while (byte < end)
                chips.registers[reg++] = *byte++;
        }
    }
    pointer = reg;
    return count;
}

/* With SMBus emulation the I2C core turns SMBus calls into plain messages, so those reach
   transfer_i2c as well. */
static u32 i2c_abilities(struct i2c_adapter *adapter) { return I2C_FUNC_I2C | I2C_FUNC_SMBUS_EMUL; }

static const struct i2c_algorithm algorithm = {.master_xfer = transfer_i2c, .functionality = i2c_abilities};

/* A message that begins by sending starts a cycle, unless the last one kept the chip selected. */
static int transfer_spi(struct spi_master *controller, struct spi_message *message)
{
    /* These carry a cycle over from one message to the next. The reply points at a valid entry
       from the start, so a message that only receives has something to read even before any
       command. */
    static const struct free_bus_reply *reply = chips.replies;
    static u32 position;
    static bool selected;
    const struct spi_transfer *transfer = list_first_entry(&message->transfers, struct spi_transfer, transfer_list);

    if (!selected && transfer->tx_buf) {
        reply = &chips.replies[*(const u8 *)transfer->tx_buf];
        position = 0;
    }
    message->actual_length = 0;
    list_for_each_entry (transfer, &message->transfers, transfer_list) {
        /* Position counts the bytes since the cycle began, and byte 0 is the command, so reply
           byte n belongs at position n + 1. With a reply of 3 bytes, a 4-byte exchange fills
           indexes 1 to 3. After a 4-byte write, the first byte received is reply byte 3. */
        for (u32 i = position == 0; transfer->rx_buf && i < transfer->len && position + i <= reply->length; i++)
            ((u8 *)transfer->rx_buf)[i] = reply->bytes[position + i - 1];
        position += transfer->len;
        message->actual_length += transfer->len;
        /* Only the last transfer's value survives the loop. There cs_change asks for the chip to
           stay selected after the message, so the next message continues this cycle. */
        selected = transfer->cs_change;
    }
    traffic.transfers++;
    traffic.bytes += message->actual_length;
    message->status = 0;
    /* The status and length must be set by now, because this completes the message and wakes
       whoever waits in spi_sync. */
    spi_finalize_current_message(controller);
    return 0;
}

/* The rig never unloads, so its controllers need no reference. */
static struct i2c_adapter *adapters[RIG_I2C_BUSES];
static struct spi_master *controllers[RIG_SPI_BUSES];

static int find_buses(void)
{
    for (int bus = 0; bus < RIG_I2C_BUSES; bus++) {
        adapters[bus] = i2c_get_adapter(bus);
        if (!adapters[bus])
            return -ENODEV;
        i2c_put_adapter(adapters[bus]);
    }
    for (int bus = 0; bus < RIG_SPI_BUSES; bus++) {
        controllers[bus] = compatSpiGetController(bus);
        if (!controllers[bus])
            return -ENODEV;
        spi_master_put(controllers[bus]);
    }
    return 0;
}

/* The first call takes the buses over, and the second gives them back. Each waits for a transfer under way. */
static void exchange_buses(void)
{
    /* These hold whichever functions are not in use, which makes a swap its own inverse: after the
       first call they keep the rig's, ready for the second. */
    static const struct i2c_algorithm *other_i2c[] = {[0 ... RIG_I2C_BUSES - 1] = &algorithm};
    static typeof(transfer_spi) *other_spi[] = {[0 ... RIG_SPI_BUSES - 1] = transfer_spi};

    for (int bus = 0; bus < RIG_I2C_BUSES; bus++) {
        /* i2c_transfer holds this same lock around a transfer, so the algorithm cannot change in
           the middle of one. */
        i2c_lock_bus(adapters[bus], I2C_LOCK_SEGMENT);
        swap(adapters[bus]->algo, other_i2c[bus]);
        i2c_unlock_bus(adapters[bus], I2C_LOCK_SEGMENT);
    }
    for (int bus = 0; bus < RIG_SPI_BUSES; bus++) {
        mutex_lock(&controllers[bus]->io_mutex);
        swap(controllers[bus]->transfer_one_message, other_spi[bus]);
        mutex_unlock(&controllers[bus]->io_mutex);
    }
}

/* ---- The floor. Steps are made ready beforehand, so that a run is little but the calls into the kernel. ---- */

struct step {
    /* Zero in a new step, which makes it the end of the list. */
    struct step *next;
    struct floor_step asked;
    struct i2c_adapter *adapter;
    struct spi_device *spi;
    struct i2c_msg messages[FREE_BUS_PARTS];
    struct spi_transfer transfers[FREE_BUS_PARTS];
    struct spi_message cycle;
    /* One buffer for each part, so that the first bytes of several short writes in a step do not
       overwrite one another. */
    u8 short_writes[FREE_BUS_PARTS][16];
};

/* The end is the address of the pointer to fill next, so adding to an empty list needs no case of
   its own. */
static struct step *steps, **steps_end = &steps;
static u8 *data; /* for all reads, copies and long writes */

static u8 *bytes_to_write(struct step *step, u32 index)
{
    const struct floor_part *part = &step->asked.parts[index];
    /* A write of up to 16 bytes gets its own buffer, and a longer one, such as a chunk of 512,
       uses the shared data. */
    u8 *bytes = part->length <= sizeof(step->short_writes[index]) ? step->short_writes[index] : data;

    bytes[0] = part->first_byte;
    return bytes;
}

static int prepare_i2c(struct step *step)
{
    if (step->asked.bus >= RIG_I2C_BUSES)
        return -ENODEV;
    step->adapter = adapters[step->asked.bus];
    for (u32 i = 0; i < step->asked.count; i++) {
        const struct floor_part *part = &step->asked.parts[i];

        step->messages[i] = (struct i2c_msg){.addr = step->asked.address,
                                             .flags = part->reads ? I2C_M_RD : 0,
                                             .len = part->length,
                                             .buf = part->reads ? data : bytes_to_write(step, i)};
    }
    return 0;
}

static int prepare_spi(struct step *step)
{
    char name[32];

    snprintf(name, sizeof(name), "spi%u.%u", step->asked.bus, step->asked.address);
    /* The lookup takes a reference to the device, which the step holds until clear_steps puts it. */
    step->spi = to_spi_device(bus_find_device_by_name(&spi_bus_type, NULL, name));
    for (u32 i = 0; i < step->asked.count; i++) {
        const struct floor_part *part = &step->asked.parts[i];

        step->transfers[i] = (struct spi_transfer){.tx_buf = part->writes ? bytes_to_write(step, i) : NULL,
                                                   .rx_buf = part->reads ? data : NULL,
                                                   .len = part->length};
    }
    spi_message_init_with_transfers(&step->cycle, step->transfers, step->asked.count);
    /* The only failure here is a device that was not found, so no reference is held when add_step
       frees the step. */
    return step->spi ? 0 : -ENODEV;
}

static int prepare(struct step *step)
{
    const struct floor_step *asked = &step->asked;

    /* These limits protect what follows: count indexes the arrays of a step, and no part or copy
       may be longer than data. */
    if (asked->kind > FLOOR_FROM_USER || asked->count > FREE_BUS_PARTS || asked->length > FREE_BUS_LONGEST)
        return -EINVAL;
    for (u32 i = 0; i < asked->count; i++) {
        if (asked->parts[i].length > FREE_BUS_LONGEST)
            return -EINVAL;
    }
    if (asked->kind == FLOOR_I2C)
        return prepare_i2c(step);
    return asked->kind == FLOOR_SPI ? prepare_spi(step) : 0;
}

static int add_step(const void __user *argument)
{
    /* The zeroes matter: run_steps takes a step with neither an adapter nor an SPI device for a
       copy. */
    struct step *step = kzalloc(sizeof(*step), GFP_KERNEL);
    int error;

    if (!step)
        return -ENOMEM;
    error = copy_from_user(&step->asked, argument, sizeof(step->asked)) ? -EFAULT : prepare(step);
    if (error) {
        kfree(step);
        return error;
    }
    *steps_end = step;
    steps_end = &step->next;
    return 0;
}

static void clear_steps(void)
{
    while (steps) {
        struct step *step = steps;

        steps = step->next;
        /* Steps of the other kinds have NULL here, which spi_dev_put accepts. */
        spi_dev_put(step->spi);
        kfree(step);
    }
    /* Otherwise the end would still point into the last step freed, and the next add_step would
       write there. */
    steps_end = &steps;
}

static noinline int copy(const struct floor_step *asked)
{
    void __user *user = (void __user *)asked->user;

    /* The copy functions return the number of bytes left over, so a partial copy counts as a
       failure too. */
    if (asked->kind == FLOOR_TO_USER)
        return copy_to_user(user, data, asked->length) ? -EFAULT : 0;
    return copy_from_user(data, user, asked->length) ? -EFAULT : 0;
}

static int run_steps(void)
{
    for (struct step *step = steps; step; step = step->next) {
        int result;

        if (likely(step->adapter))
            result = i2c_transfer(step->adapter, step->messages, step->asked.count);
        else
            result = step->spi ? spi_sync(step->spi, &step->cycle) : copy(&step->asked);
        /* i2c_transfer returns the number of messages and spi_sync returns 0, so only a negative
           result stops the run. */
        if (result < 0)
            return result;
    }
    return 0;
}

/* ---- The device ---- */

static noinline long set_up(unsigned int command, void __user *argument)
{
    switch (command) {
    case FREE_BUS_SET_CHIPS:
        return copy_from_user(&chips, argument, sizeof(chips)) ? -EFAULT : 0;
    case FREE_BUS_TRAFFIC:
        return copy_to_user(argument, &traffic, sizeof(traffic)) ? -EFAULT : 0;
    case FLOOR_CLEAR:
        clear_steps();
        return 0;
    case FLOOR_ADD:
        return add_step(argument);
    default:
        return -ENOTTY;
    }
}

static long free_bus_ioctl(struct file *file, unsigned int command, unsigned long argument)
{
    /* The run is picked out before the switch, which keeps the measured path short. */
    return command == FLOOR_RUN ? run_steps() : set_up(command, (void __user *)argument);
}

static const struct file_operations operations = {.owner = THIS_MODULE, .unlocked_ioctl = free_bus_ioctl};

static struct miscdevice device = {.minor = MISC_DYNAMIC_MINOR, .name = "free_bus", .fops = &operations, .mode = 0600};

static int __init free_bus_init(void)
{
    int error = find_buses();

    if (error)
        return error;
    /* The buffer comes before the registration, because an ioctl can arrive as soon as the device
       exists. */
    data = kzalloc(FREE_BUS_LONGEST, GFP_KERNEL);
    error = data ? misc_register(&device) : -ENOMEM;
    if (error)
        kfree(data);
    else
        exchange_buses();
    return error;
}
module_init(free_bus_init);

static void __exit free_bus_exit(void)
{
    /* The buses go back first, since their functions disappear with the module. The device goes
       before the steps, so no ioctl can add or run one while they are freed, and data goes last
       because the steps point into it. */
    exchange_buses();
    misc_deregister(&device);
    clear_steps();
    kfree(data);
}
module_exit(free_bus_exit);

MODULE_DESCRIPTION("Buses that cost nothing, and the floor of the benchmarks");
MODULE_LICENSE("GPL");
