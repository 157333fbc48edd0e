/* Serial ports, opened from inside the kernel. */
#include "core/linux/tty.h"

#include <joq_resources.h>
#include <linux/delay.h>
#include <linux/ktime.h>
#include <linux/tty.h>

#include "platform/compat.h"

#define PENDING_OUTPUT_TIMEOUT_MS 1000
#define DRAIN_POLL_US 50

static const struct {
    u32 rate;
    tcflag_t flag;
} baud_rates[] = {
    {1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

#define MIN_DATA_BITS 5
static const tcflag_t character_sizes[] = {CS5, CS6, CS7, CS8};

static const tcflag_t parities[] = {
    [ZEL_PARITY_NONE] = 0,
    [ZEL_PARITY_ODD] = PARENB | PARODD,
    [ZEL_PARITY_EVEN] = PARENB,
};

_Static_assert(ZEL_TTY_NO_SUCH_PORT == -ENOENT, "the kernel's answer for a path that does not exist");

static struct file *file_of(ZelTty *port) { return (struct file *)port; }

static struct tty_struct *tty_of(struct file *file) { return ((struct tty_file_private *)file->private_data)->tty; }

static long drop_input(struct file *file) { return file->f_op->unlocked_ioctl(file, TCFLSH, TCIFLUSH); }

/* The kernel exports no such test. A terminal obeys TCFLSH, and its private data leads back to the file. */
static bool is_terminal(struct file *file)
{
    const struct tty_file_private *link = file->private_data;

    return S_ISCHR(file_inode(file)->i_mode) && file->f_op->fasync && link && drop_input(file) == 0 &&
           link->file == file;
}

static tcflag_t baud_flag(u32 rate)
{
    for (size_t i = 0; i < ARRAY_SIZE(baud_rates); ++i) {
        if (baud_rates[i].rate == rate)
            return baud_rates[i].flag;
    }
    return B0;
}

static ZelTtyResult check_line(const ZelSerialLine *line)
{
    if (baud_flag(line->baudRate) == B0)
        return ZEL_TTY_BAD_BAUD_RATE;
    if (line->dataBits - MIN_DATA_BITS >= ARRAY_SIZE(character_sizes))
        return ZEL_TTY_BAD_DATA_BITS;
    if (line->parity >= ARRAY_SIZE(parities))
        return ZEL_TTY_BAD_PARITY;
    return line->stopBits == 1 || line->stopBits == 2 ? ZEL_TTY_CONFIGURED : ZEL_TTY_BAD_STOP_BITS;
}

static void make_raw(struct ktermios *settings, const ZelSerialLine *line)
{
    settings->c_iflag &= ~(IXON | ICRNL | ISTRIP | INPCK | BRKINT);
    settings->c_iflag |= IGNPAR | (line->parity == ZEL_PARITY_NONE ? 0 : INPCK);
    settings->c_oflag = 0;
    settings->c_lflag = 0;
    settings->c_cflag &= ~(CBAUD | CIBAUD | CSIZE | PARENB | PARODD | CSTOPB);
    settings->c_cflag |= CLOCAL | CREAD | baud_flag(line->baudRate) | character_sizes[line->dataBits - MIN_DATA_BITS] |
                         parities[line->parity] | (line->stopBits == 2 ? CSTOPB : 0);
    settings->c_ispeed = line->baudRate;
    settings->c_ospeed = line->baudRate;
    settings->c_cc[VMIN] = 1;
    settings->c_cc[VTIME] = 0;
}

int ZEL_ttyOpen(const char *path, ZelTty **port)
{
    struct file *file = JOQ_kernelCallFails() ? ERR_PTR(-ENOMEM) : filp_open(path, O_RDWR | O_NOCTTY | O_NONBLOCK, 0);

    if (IS_ERR(file))
        return PTR_ERR(file) == -ENXIO || PTR_ERR(file) == -ENODEV ? ZEL_TTY_NO_SUCH_PORT : PTR_ERR(file);
    *port = (ZelTty *)file;
    return 0;
}

int ZEL_ttyClose(ZelTty *port) { return filp_close(file_of(port), NULL); }

/* What TCGETS and TCSETSF do, which newer kernels allow only with a record in user memory. */
ZelTtyResult ZEL_ttyConfigure(ZelTty *port, const ZelSerialLine *line, bool keepOtherControlFlags)
{
    struct file *file = file_of(port);
    if (!file->f_op->unlocked_ioctl)
        return ZEL_TTY_NO_IOCTL;
    if (!is_terminal(file))
        return ZEL_TTY_NO_SETTINGS;
    const ZelTtyResult verdict = check_line(line);
    if (verdict != ZEL_TTY_CONFIGURED)
        return verdict;

    struct tty_struct *tty = tty_of(file);
    down_read(&tty->termios_rwsem);
    struct ktermios settings = tty->termios;
    up_read(&tty->termios_rwsem);
    if (!keepOtherControlFlags)
        settings.c_cflag = 0;
    make_raw(&settings, line);

    tty_wait_until_sent(tty, msecs_to_jiffies(PENDING_OUTPUT_TIMEOUT_MS));
    return !JOQ_kernelCallFails() && drop_input(file) == 0 && tty_set_termios(tty, &settings) == 0 ? ZEL_TTY_CONFIGURED
                                                                                                   : ZEL_TTY_REFUSED;
}

int ZEL_ttyRead(ZelTty *port, uint8_t *bytes, uint32_t length)
{
    loff_t position = 0;
    const ssize_t count = compatKernelRead(file_of(port), bytes, length, &position);

    return count == -EAGAIN ? 0 : count;
}

int ZEL_ttyWrite(ZelTty *port, const uint8_t *bytes, uint32_t length)
{
    loff_t position = 0;
    const ssize_t count = compatKernelWrite(file_of(port), bytes, length, &position);

    return count == -EAGAIN ? 0 : count;
}

/* Polled finely, because an RS-485 driver must be off the bus before the other side answers. */
int ZEL_ttyDrain(ZelTty *port, uint32_t timeoutMs)
{
    struct file *file = file_of(port);
    const ktime_t end = ktime_add_ms(ktime_get(), timeoutMs);

    for (;;) {
        const int empty = compatTtyTransmitterEmpty(file, tty_of(file));
        if (empty != 0)
            return min(empty, 0);
        if (ktime_after(ktime_get(), end))
            return -ETIMEDOUT;
        usleep_range(DRAIN_POLL_US, 2 * DRAIN_POLL_US);
    }
}
