/* yatrun.ko: reads a configuration file whole and hands it to its parser. */
#include <joq.h>
#include <linux/atomic.h>
#include <linux/module.h>
#include <yatrun.h>

static YATRUN_AnalyseCb gParsers[YATRUN_TYPE_COUNT];

int YATRUN_registerAnalyseCb(const YATRUN_Registration *registration, YATRUN_AnalyseCb callback)
{
    if (!registration || registration->type >= YATRUN_TYPE_COUNT || !callback)
        return -1;
    WRITE_ONCE(gParsers[registration->type], callback);
    return 0;
}
EXPORT_SYMBOL(YATRUN_registerAnalyseCb);

static int parseFile(JOQ_File *file, YATRUN_AnalyseCb parser, const YATRUN_User *user)
{
    uint32_t length;
    uint8_t *data;
    int result = -1;

    if (JOQ_fileSeek(file, 0, JOQ_SEEK_END) || JOQ_fileTell(file, &length) || JOQ_fileSeek(file, 0, JOQ_SEEK_START))
        return -1;
    data = JOQ_memKAllocAlign(max(length, 1u), 1, 0);
    if (!data)
        return -1;
    if (JOQ_fileRead(file, data, length) == (int)length)
        result = parser(&(YATRUN_Buffer){.data = data, .length = length}, user);
    JOQ_memKFree(data);
    return result;
}

int YATRUN_get(const YATRUN_Request *request, const YATRUN_User *user)
{
    YATRUN_AnalyseCb parser;
    JOQ_File *file;
    int result;

    if (!request || request->type >= YATRUN_TYPE_COUNT)
        return -1;
    parser = xchg(&gParsers[request->type], NULL);
    if (!parser || request->source != YATRUN_FROM_PATH || JOQ_fileOpen(request->path, JOQ_FILE_READ, &file))
        return -1;
    result = parseFile(file, parser, user);
    JOQ_fileClose(file);
    return result == 0 ? 0 : -1;
}
EXPORT_SYMBOL(YATRUN_get);

MODULE_DESCRIPTION("Configuration file loader");
MODULE_LICENSE("Dual BSD/GPL");
