/* SPI buses and devices. Linux allows one device to a chip select, so the handles on one share a Line. */
#include <linux/mutex.h>
#include <linux/slab.h>
#include <linux/spi/spi.h>
#include <linux/string.h>

#include "../compat.h"
#include "internal.h"

#define MAX_WORD_BITS 32
#define MAX_LENGTH (16u << 20)

/* Holds a flash page with its command, and keeps neighbouring slots on cache lines of their own. */
#define BOUNCE_SLOT_SIZE 384

typedef struct {
    struct list_head node;
    u32 users; /* under linesLock */
    struct spi_device *spi;

    struct mutex lock;          /* the rest, and the settings in `spi` */
    const VEM_SpiDev *setUpFor; /* whose settings the controller has, if anyone's */
    bool selected;              /* the last transfer kept the chip selected */
    u8 bounce[VEM_SPI_MAX_MESSAGES][BOUNCE_SLOT_SIZE] ____cacheline_aligned;
} Line;

struct VEM_SpiDev {
    Line *line;
    VEM_SpiDevParams params;
};

static LIST_HEAD(lines);
static DEFINE_MUTEX(linesLock);

int VEM_spiBusInit(const VEM_SpiBusParams *params, VEM_SpiBus **bus)
{
    struct spi_master *controller;

    if (!params || !bus || params->busId > S16_MAX)
        return -EINVAL;
    if (!vemAdmitClaim(VEM_KIND_SPI_BUS))
        return -EBUSY;
    controller = compatSpiGetController(params->busId);
    if (!controller)
        return -ENODEV;
    spi_master_put(controller);
    return vemClaimShared(VEM_KIND_SPI_BUS, params->busId, (VemClaim **)bus);
}
EXPORT_SYMBOL(VEM_spiBusInit);

int VEM_spiBusDeinit(VEM_SpiBus *bus) { return vemReleaseShared((VemClaim *)bus); }
EXPORT_SYMBOL(VEM_spiBusDeinit);

static void copySettings(struct spi_device *spi, const VEM_SpiDevParams *params)
{
    spi->mode = (spi->mode & ~SPI_MODE_3) | params->mode;
    spi->bits_per_word = params->bitLen;
    spi->max_speed_hz = params->freq;
}

/* With the line's lock held. */
static int setUp(const VEM_SpiDev *device)
{
    Line *line = device->line;
    int result;

    copySettings(line->spi, &device->params);
    result = spi_setup(line->spi);
    line->setUpFor = result ? NULL : device;
    return result;
}

static struct spi_device *addLinuxDevice(struct spi_master *controller, const VEM_SpiDevParams *params)
{
    struct spi_device *spi;
    int result;

    if (params->cs >= controller->num_chipselect || params->cs > U8_MAX)
        return ERR_PTR(-EINVAL);
    spi = spi_alloc_device(controller);
    if (!spi)
        return ERR_PTR(-ENOMEM);
    spi->chip_select = params->cs;
    strscpy(spi->modalias, KBUILD_MODNAME, sizeof(spi->modalias));
    copySettings(spi, params);
    result = spi_add_device(spi);
    if (result) {
        spi_dev_put(spi);
        return ERR_PTR(result);
    }
    /* A controller that goes away unregisters its devices; this reference outlasts that. */
    return spi_dev_get(spi);
}

static Line *createLine(const VEM_SpiDevParams *params)
{
    struct spi_master *controller = compatSpiGetController(params->busId);
    struct spi_device *spi;
    Line *line;

    if (!controller)
        return ERR_PTR(-ENODEV);
    line = kzalloc(sizeof(*line), GFP_KERNEL);
    spi = line ? addLinuxDevice(controller, params) : ERR_PTR(-ENOMEM);
    spi_master_put(controller);
    if (IS_ERR(spi)) {
        kfree(line);
        return ERR_CAST(spi);
    }
    line->spi = spi;
    mutex_init(&line->lock);
    list_add(&line->node, &lines);
    return line;
}

static Line *findOrCreateLine(const VEM_SpiDevParams *params)
{
    Line *line;

    list_for_each_entry (line, &lines, node) {
        if (line->spi->master->bus_num == params->busId && line->spi->chip_select == params->cs)
            return line;
    }
    return createLine(params);
}

static Line *getLine(const VEM_SpiDevParams *params)
{
    Line *line;

    mutex_lock(&linesLock);
    line = findOrCreateLine(params);
    if (!IS_ERR(line))
        line->users++;
    mutex_unlock(&linesLock);
    return line;
}

static void putLine(Line *line)
{
    mutex_lock(&linesLock);
    if (--line->users == 0) {
        list_del(&line->node);
        if (device_is_registered(&line->spi->dev))
            spi_unregister_device(line->spi);
        spi_dev_put(line->spi);
        kfree(line);
    }
    mutex_unlock(&linesLock);
}

int VEM_spiDevDelete(VEM_SpiDev *device)
{
    Line *line;

    if (!device)
        return -EINVAL;
    line = device->line;
    mutex_lock(&line->lock);
    if (line->setUpFor == device) {
        if (line->selected)
            spi_setup(line->spi); /* which deselects the chip */
        line->setUpFor = NULL;
    }
    mutex_unlock(&line->lock);
    putLine(line);
    return vemRelease(VEM_KIND_SPI_DEVICE, device);
}
EXPORT_SYMBOL(VEM_spiDevDelete);

int VEM_spiDevCreate(const VEM_SpiDevParams *params, VEM_SpiDev **device)
{
    VEM_SpiDev *created;
    int result;

    if (!params || !device || params->bitLen > MAX_WORD_BITS || params->mode > SPI_MODE_3)
        return -EINVAL;
    if (!vemIsClaimed(VEM_KIND_SPI_BUS, params->busId))
        return -ENODEV;
    if (!vemAdmitClaim(VEM_KIND_SPI_DEVICE))
        return -EBUSY;
    created = vemAlloc(VEM_KIND_SPI_DEVICE, sizeof(*created));
    if (!created)
        return -ENOMEM;
    created->params = *params;
    created->line = getLine(params);
    if (IS_ERR(created->line)) {
        result = PTR_ERR(created->line);
        vemFree(VEM_KIND_SPI_DEVICE, created);
        return result;
    }

    mutex_lock(&created->line->lock);
    result = setUp(created);
    mutex_unlock(&created->line->lock);
    if (result) {
        VEM_spiDevDelete(created);
        return result;
    }
    *device = created;
    return 0;
}
EXPORT_SYMBOL(VEM_spiDevCreate);

/* The SPI core can map heap and vmalloc memory. A module's own data lies below both. */
static bool isUnsafeForDma(const void *buffer)
{
    return buffer && ((unsigned long)buffer < PAGE_OFFSET || object_is_on_stack((void *)buffer));
}

/* A bounced message has one buffer for both directions: `slot`, or an allocation if it is too long for that. */
static int fillTransfer(struct spi_transfer *transfer, const VEM_SpiMsg *message, u8 *slot)
{
    if (unlikely((!message->tx && !message->rx) || message->length == 0 || message->length > MAX_LENGTH))
        return -EINVAL;
    *transfer = (struct spi_transfer){.tx_buf = message->tx, .rx_buf = message->rx, .len = message->length};
    if (!isUnsafeForDma(message->tx) && !isUnsafeForDma(message->rx))
        return 0;

    if (unlikely(message->length > BOUNCE_SLOT_SIZE)) {
        slot = kmalloc(message->length, GFP_KERNEL | __GFP_NOWARN);
        if (!slot)
            return -ENOMEM;
    }
    if (message->tx)
        transfer->tx_buf = memcpy(slot, message->tx, message->length);
    if (message->rx)
        transfer->rx_buf = slot;
    return 0;
}

static void finishBounce(const VEM_SpiMsg *message, const void *bounced, bool succeeded)
{
    if (message->rx && succeeded)
        memcpy(message->rx, bounced, message->length);
    if (unlikely(message->length > BOUNCE_SLOT_SIZE))
        kfree(bounced);
}

static int runMessages(Line *line, const VEM_SpiMsg *messages, u32 count)
{
    struct spi_transfer transfers[VEM_SPI_MAX_MESSAGES];
    struct spi_message cycle;
    u32 filled;
    int result = 0;

    spi_message_init(&cycle);
    for (filled = 0; filled < count; filled++) {
        result = fillTransfer(&transfers[filled], &messages[filled], line->bounce[filled]);
        if (unlikely(result))
            break;
        spi_message_add_tail(&transfers[filled], &cycle);
    }
    if (likely(result == 0)) {
        line->selected = messages[count - 1].keepCs;
        transfers[count - 1].cs_change = line->selected;
        result = spi_sync(line->spi, &cycle);
    }
    for (u32 i = 0; i < filled; i++) {
        /* The core may put a dummy buffer in place of a null one, so only the caller's direction tells. */
        const void *given = messages[i].rx ?: messages[i].tx;
        const void *used = messages[i].rx ? transfers[i].rx_buf : transfers[i].tx_buf;

        if (used != given)
            finishBounce(&messages[i], used, result == 0);
    }
    return result;
}

int VEM_spiTransfer(VEM_SpiDev *device, const VEM_SpiMsg *messages, uint32_t count)
{
    Line *line;
    int result;

    if (unlikely(!device || !messages || count == 0 || count > VEM_SPI_MAX_MESSAGES))
        return -EINVAL;
    line = device->line;
    mutex_lock(&line->lock);
    result = likely(line->setUpFor == device) ? 0 : setUp(device);
    if (likely(result == 0))
        result = runMessages(line, messages, count);
    mutex_unlock(&line->lock);
    return result;
}
EXPORT_SYMBOL(VEM_spiTransfer);

static int runSeries(Line *line, const VEM_SpiSeries *series)
{
    struct spi_transfer transfers[] = {{.len = series->requestLength}, {.len = series->replyLength}};
    struct spi_message cycle;
    int result = 0;

    spi_message_init_with_transfers(&cycle, transfers, ARRAY_SIZE(transfers));
    for (u32 i = 0; i < series->count && result == 0; i++) {
        transfers[0].tx_buf = series->requests + i * series->requestLength;
        transfers[1].rx_buf = series->replies + i * series->replyLength;
        /* The core may have put its dummy buffers here. */
        transfers[0].rx_buf = NULL;
        transfers[1].tx_buf = NULL;
        line->selected = false;
        result = spi_sync(line->spi, &cycle);
    }
    return result;
}

static bool needsNoBounce(const void *buffer, u32 length)
{
    return buffer && !isUnsafeForDma(buffer) && length != 0 && length <= MAX_LENGTH;
}

int VEM_spiTransferSeries(VEM_SpiDev *device, const VEM_SpiSeries *series)
{
    Line *line;
    int result;

    if (!device || !series || !needsNoBounce(series->requests, series->requestLength) ||
        !needsNoBounce(series->replies, series->replyLength))
        return -EINVAL;
    line = device->line;
    mutex_lock(&line->lock);
    result = line->setUpFor == device ? 0 : setUp(device);
    if (result == 0)
        result = runSeries(line, series);
    mutex_unlock(&line->lock);
    return result;
}
EXPORT_SYMBOL(VEM_spiTransferSeries);

static int runChunks(Line *line, const VEM_SpiMsg *message, u32 chunkLength)
{
    struct spi_transfer transfer = {.len = chunkLength};
    struct spi_message cycle;
    int result = 0;

    spi_message_init_with_transfers(&cycle, &transfer, 1);
    line->selected = false;
    for (u32 done = 0; done < message->length && result == 0; done += chunkLength) {
        transfer.tx_buf = message->tx + done;
        transfer.rx_buf = message->rx ? message->rx + done : NULL;
        result = spi_sync(line->spi, &cycle);
    }
    return result;
}

int VEM_spiTransferChunks(VEM_SpiDev *device, const VEM_SpiMsg *message, uint32_t chunkLength)
{
    int result;

    if (!device || !message || !needsNoBounce(message->tx, message->length) || isUnsafeForDma(message->rx) ||
        chunkLength == 0 || message->length % chunkLength != 0)
        return -EINVAL;
    mutex_lock(&device->line->lock);
    result = device->line->setUpFor == device ? 0 : setUp(device);
    if (result == 0)
        result = runChunks(device->line, message, chunkLength);
    mutex_unlock(&device->line->lock);
    return result;
}
EXPORT_SYMBOL(VEM_spiTransferChunks);
