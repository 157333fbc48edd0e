/*
 * Proc files. Handlers have side effects, such as reading a chip or emptying a message log, so they cannot be run again
 * for a larger buffer as the kernel's sequence files do. Each open takes one snapshot and reads from that.
 */
#include <linux/completion.h>
#include <linux/mutex.h>
#include <linux/sizes.h>
#include <linux/slab.h>
#include <linux/string.h>

#include "internal.h"

/* Publishes folders and files below joq_root in the proc file system and answers reads and writes
   with handlers that callers supply. Folders and files carry the same Node, linked into a tree
   that gTreeLock guards, and joqProcInit has to set up the root before anything is added. A new
   file passes through addFile, publishFile and addNode; the first read after an open fills the
   snapshot, later reads copy from it, and release frees it. A file also owns a message log with
   its own lock, which JOQ_kProcLogPrint empties into a text. */
#define MESSAGE_LOG_SIZE SZ_16K
#define NAME_SIZE 64

/* A folder or a file. The layer keeps its own tree because the kernel answers a name used twice with a warning. */
typedef struct {
    struct proc_dir_entry *entry; /* null once removed */
    struct list_head sibling;
    struct list_head children;
    char name[NAME_SIZE];
} Node;

/* With neither read nor show, a read finds an empty file. A null write gives the file mode 0444
   and makes writes fail with -EIO. */
typedef struct {
    int (*read)(char *text, uint32_t capacity, void *userData);
    int (*show)(JOQ_KProcSeq *seq, void *userData);
    JOQ_KProcWrite write;
    void *userData;
} Handlers;

struct JOQ_KProcDir {
    Node node;
};

struct JOQ_KProcFile {
    Node node;
    Handlers handlers;
    /* Completed once the caller's handle is set. Opens wait for it, so no handler runs before its
       driver can find the file through that handle. */
    struct completion handleStored;
    struct mutex logLock;
    JOQ_KProcSeq log;
};

typedef struct {
    const Handlers *handlers;
    struct mutex lock; /* held while the snapshot is taken, after which it never changes */
    bool taken;
    int error;
    JOQ_KProcSeq snapshot;
} Open;

static DEFINE_MUTEX(gTreeLock);
static Node gRoot;
static JOQ_KProcFile gResourcesFile;

/* ---- File operations. The kernel runs none of them after proc_remove(), which releases what is still open. ---- */

static int procOpen(struct inode *inode, struct file *file)
{
    JOQ_KProcFile *procFile = pde_data(inode);
    Open *open = kzalloc(sizeof(*open), GFP_KERNEL);

    if (!open)
        return -ENOMEM;
    wait_for_completion(&procFile->handleStored);
    open->handlers = &procFile->handlers;
    mutex_init(&open->lock);
    file->private_data = open;
    return 0;
}

static int procRelease(struct inode *inode, struct file *file)
{
    Open *open = file->private_data;

    joqTextClear(&open->snapshot);
    kfree(open);
    return 0;
}

static int callRead(const Handlers *handlers, JOQ_KProcSeq *snapshot)
{
    int length;

    if (!joqTextReserve(snapshot, JOQ_PROC_READ_SIZE))
        return -ENOMEM;
    /* A handler that reports more than it wrote then hands out zeros instead of old memory, and
       strnlen() below finds the end of the text. */
    memset(snapshot->text, 0, JOQ_PROC_READ_SIZE);
    length = handlers->read(snapshot->text, JOQ_PROC_READ_SIZE, handlers->userData);
    if (length < 0)
        return length;
    /* A handler that ran out of room may report the length that it wanted. */
    snapshot->length = length < JOQ_PROC_READ_SIZE ? length : strnlen(snapshot->text, JOQ_PROC_READ_SIZE);
    return 0;
}

static int takeSnapshot(const Handlers *handlers, JOQ_KProcSeq *snapshot)
{
    int result = 0;

    if (handlers->read)
        result = callRead(handlers, snapshot);
    else if (handlers->show)
        result = handlers->show(snapshot, handlers->userData);
    /* Text that ran out of memory fails as a whole instead of being shown cut short. A positive
       result counts as success: 5 becomes 0, while -EIO stays. */
    return snapshot->incomplete ? -ENOMEM : min(result, 0);
}

static ssize_t procRead(struct file *file, char __user *buffer, size_t length, loff_t *position)
{
    Open *open = file->private_data;

    mutex_lock(&open->lock);
    /* A failure is kept too, so later reads get the same error and the handler runs once per open,
       even when threads share the descriptor. */
    if (!open->taken)
        open->error = takeSnapshot(open->handlers, &open->snapshot);
    open->taken = true;
    mutex_unlock(&open->lock);

    if (open->error)
        return open->error;
    /* After a handler that printed nothing, the text may be null; with a length of 0 nothing is
       copied and the reader sees the end of the file. */
    return simple_read_from_buffer(buffer, length, position, open->snapshot.text, open->snapshot.length);
}

static ssize_t procWrite(struct file *file, const char __user *buffer, size_t length, loff_t *position)
{
    const Handlers *handlers = ((Open *)file->private_data)->handlers;
    char *text;
    int result;

    if (!handlers->write)
        return -EIO;
    if (length > JOQ_PROC_TEXT_SIZE)
        return -EINVAL;
    if (length == 0)
        return 0;
    text = memdup_user_nul(buffer, length);
    if (IS_ERR(text))
        return PTR_ERR(text);
    /* A negative answer is passed on as the error. For a write of 10 bytes, an answer of 0 returns
       10, 4 returns 4 and 12 returns 10. */
    result = handlers->write(text, length, handlers->userData);
    kfree(text);

    /* A writer that is told of 0 bytes tries again for ever. */
    return result == 0 ? length : min_t(int, result, length);
}

static const CompatProcOps kProcOps = {
    .COMPAT_PROC(open) = procOpen,
    .COMPAT_PROC(release) = procRelease,
    .COMPAT_PROC(read) = procRead,
    .COMPAT_PROC(write) = procWrite,
    .COMPAT_PROC_LSEEK = default_llseek,
};

/* ---- The tree ---- */

/* With gTreeLock held. */
static int checkName(const Node *parent, const char *name)
{
    const Node *child;

    /* The first-character test also rules out "." and "..", and the kernel would take a slash for
       a path. At most 63 bytes fit beside the terminator. */
    if (!name || !name[0] || name[0] == '.' || strchr(name, '/') || strlen(name) >= NAME_SIZE)
        return -EINVAL;
    list_for_each_entry (child, &parent->children, sibling) {
        if (strcmp(child->name, name) == 0)
            return -EEXIST;
    }
    return 0;
}

/* Makes a folder when there is no file. */
static int addNode(Node *parent, Node *node, const char *name, JOQ_KProcFile *file)
{
    int error;

    INIT_LIST_HEAD(&node->children);
    /* Held from the check to the linking, so that two callers with the same name cannot both pass
       the check. */
    mutex_lock(&gTreeLock);
    error = checkName(parent, name);
    if (!error) {
        node->entry = file ? proc_create_data(name, file->handlers.write ? 0644 : 0444, parent->entry, &kProcOps, file)
                           : proc_mkdir(name, parent->entry);
        error = node->entry ? 0 : -ENOMEM;
    }
    if (!error) {
        strscpy(node->name, name, NAME_SIZE);
        list_add_tail(&node->sibling, &parent->children);
    }
    mutex_unlock(&gTreeLock);
    return error;
}

static void removeNode(Node *node)
{
    /* Deleting a folder removes its files' entries but leaves their handles to their owners. A
       later JOQ_kProcDelFile stops here and goes on to free its file. */
    if (!node->entry)
        return;
    /* Outside the lock: this waits for handlers, and they may add or delete other files. */
    proc_remove(node->entry);
    node->entry = NULL;

    mutex_lock(&gTreeLock);
    /* Unlinked only after the kernel's entry is gone. Until then checkName still refuses the name,
       so it cannot be created twice. */
    list_del(&node->sibling);
    mutex_unlock(&gTreeLock);
}

static Node *firstChild(Node *parent)
{
    Node *child;

    mutex_lock(&gTreeLock);
    child = list_first_entry_or_null(&parent->children, Node, sibling);
    mutex_unlock(&gTreeLock);
    return child;
}

static int publishFile(Node *parent, JOQ_KProcFile *file, const char *name, const Handlers *handlers,
                       JOQ_KProcFile **handle)
{
    int error;

    /* Copied, because the callers pass a temporary that ends with their call. */
    file->handlers = *handlers;
    init_completion(&file->handleStored);
    mutex_init(&file->logLock);
    error = addNode(parent, &file->node, name, file);
    if (error)
        return error;
    if (handle)
        *handle = file;
    /* Lets through every open from now on, not just one waiter. */
    complete_all(&file->handleStored);
    return 0;
}

int joqProcInit(void)
{
    int error;

    INIT_LIST_HEAD(&gRoot.children);
    gRoot.entry = proc_mkdir("joq_root", NULL);
    if (!gRoot.entry)
        return -ENOMEM;
    error = publishFile(&gRoot, &gResourcesFile, "resources", &(Handlers){.show = joqShowResources}, NULL);
    if (error)
        proc_remove(gRoot.entry);
    return error;
}

/* This takes the resources file along with the root; its memory is static, so nothing is left to
   free. */
void joqProcExit(void) { proc_remove(gRoot.entry); }

int JOQ_kProcCreate(const char *name, JOQ_KProcDir **handle)
{
    JOQ_KProcDir *dir = joqNewHandle(KIND_PROC_DIR, sizeof(*dir));
    const int error = dir ? addNode(&gRoot, &dir->node, name, NULL) : -ENOMEM;

    if (error)
        joqFreeHandle(KIND_PROC_DIR, dir);
    else
        *handle = dir;
    return error;
}
EXPORT_SYMBOL(JOQ_kProcCreate);

int JOQ_kProcDelete(JOQ_KProcDir *dir)
{
    /* Looks up the first child afresh each round, because removeNode works without the lock for a
       while and the list may change meanwhile. */
    for (Node *child = firstChild(&dir->node); child; child = firstChild(&dir->node))
        removeNode(child);
    removeNode(&dir->node);
    return joqReleaseHandle(KIND_PROC_DIR, dir);
}
EXPORT_SYMBOL(JOQ_kProcDelete);

static int addFile(JOQ_KProcDir *dir, const char *name, const Handlers *handlers, JOQ_KProcFile **handle)
{
    JOQ_KProcFile *file;
    int error;

    if (!dir)
        return -ENOENT;
    file = joqNewHandle(KIND_PROC_FILE, sizeof(*file));
    error = file ? publishFile(&dir->node, file, name, handlers, handle) : -ENOMEM;
    if (error)
        joqFreeHandle(KIND_PROC_FILE, file);
    return error;
}

int JOQ_kProcAddFile(JOQ_KProcDir *dir, const char *name, const JOQ_KProcOps *ops, void *userData, JOQ_KProcFile **file)
{
    return addFile(dir, name, &(Handlers){.read = ops->read, .write = ops->write, .userData = userData}, file);
}
EXPORT_SYMBOL(JOQ_kProcAddFile);

int JOQ_kProcAddSeqFile(JOQ_KProcDir *dir, const char *name, const JOQ_KProcSeqOps *ops, void *userData,
                        JOQ_KProcFile **file)
{
    return addFile(dir, name, &(Handlers){.show = ops->show, .write = ops->write, .userData = userData}, file);
}
EXPORT_SYMBOL(JOQ_kProcAddSeqFile);

int JOQ_kProcDelFile(JOQ_KProcFile *file)
{
    /* Must come first: once it returns, no handler is running that could still use the log or the
       file. */
    removeNode(&file->node);
    joqTextClear(&file->log);
    return joqReleaseHandle(KIND_PROC_FILE, file);
}
EXPORT_SYMBOL(JOQ_kProcDelFile);

/* ---- Message logs. A driver goes on when its proc file could not be made, so the file may be null. ---- */

void JOQ_kProcLogWriteV(JOQ_KProcFile *file, const char *format, va_list arguments)
{
    if (!file)
        return;
    mutex_lock(&file->logLock);
    joqTextAppend(&file->log, format, arguments);
    /* The oldest text is kept. With 16350 bytes in the log, a message of 100 bytes is cut to 34,
       and later ones are dropped until the log is emptied. */
    file->log.length = min_t(size_t, file->log.length, MESSAGE_LOG_SIZE);
    mutex_unlock(&file->logLock);
}
EXPORT_SYMBOL(JOQ_kProcLogWriteV);

void JOQ_kProcLogWrite(JOQ_KProcFile *file, const char *format, ...)
{
    va_list arguments;

    va_start(arguments, format);
    JOQ_kProcLogWriteV(file, format, arguments);
    va_end(arguments);
}
EXPORT_SYMBOL(JOQ_kProcLogWrite);

static JOQ_KProcSeq takeLog(JOQ_KProcFile *file)
{
    JOQ_KProcSeq log = {0};

    if (file) {
        mutex_lock(&file->logLock);
        /* Leaves an empty log behind, so the old text can be printed or freed without holding up
           writers. */
        swap(log, file->log);
        mutex_unlock(&file->logLock);
    }
    return log;
}

void JOQ_kProcLogClear(JOQ_KProcFile *file)
{
    JOQ_KProcSeq log = takeLog(file);

    joqTextClear(&log);
}
EXPORT_SYMBOL(JOQ_kProcLogClear);

uint32_t JOQ_kProcLogPrint(JOQ_KProcFile *file, JOQ_KProcSeq *seq)
{
    JOQ_KProcSeq log = takeLog(file);
    const int length = log.length;

    /* The precision is needed because a log that was cut to its limit has no terminator at its
       length. */
    if (length)
        JOQ_kProcSeqPrint(seq, "%.*s", length, log.text);
    joqTextClear(&log);
    return length;
}
EXPORT_SYMBOL(JOQ_kProcLogPrint);
