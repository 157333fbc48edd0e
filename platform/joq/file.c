/* Regular files. A path may come from anybody, so nothing here may block on what it names. */
#include <linux/namei.h>

#include "internal.h"

#define NEW_FILE_MODE 0644

struct JOQ_File {
    struct file *file;
};

/* An ending process loses its root folder before its devices are released, and the kernel would fault on any path. */
static bool canUsePaths(void) { return current->fs != NULL; }

static int lookUp(const char *name, umode_t *mode)
{
    struct path path;
    const int error = name ? kern_path(name, LOOKUP_FOLLOW, &path) : -EINVAL;

    if (error)
        return error;
    *mode = d_inode(path.dentry)->i_mode;
    path_put(&path);
    return 0;
}

int JOQ_fileAccess(const char *path, uint32_t mode)
{
    umode_t type;

    BUILD_BUG_ON(JOQ_NO_SUCH_PATH != -ENOENT);
    return canUsePaths() ? lookUp(path, &type) : -ESRCH;
}
EXPORT_SYMBOL(JOQ_fileAccess);

static struct file *openRegular(const char *path, int flags)
{
    umode_t type;
    struct file *file;

    if (!canUsePaths())
        return ERR_PTR(-ESRCH);
    /* Look first, since merely opening a device can start it; and again after, since the name can change hands. */
    if (!path || (lookUp(path, &type) == 0 && !S_ISREG(type)))
        return ERR_PTR(-EINVAL);
    file = filp_open(path, flags | O_NONBLOCK | O_NOCTTY | O_LARGEFILE, NEW_FILE_MODE);
    if (IS_ERR(file) || S_ISREG(file_inode(file)->i_mode))
        return file;
    filp_close(file, NULL);
    return ERR_PTR(-EINVAL);
}

static int openFlags(uint32_t flags)
{
    switch (flags) {
    case JOQ_FILE_READ:
        return O_RDONLY;
    case JOQ_FILE_REWRITE:
        return O_RDWR | O_CREAT | O_TRUNC;
    case JOQ_FILE_UPDATE:
        return O_RDWR | O_CREAT;
    default:
        return -EINVAL;
    }
}

int JOQ_fileOpen(const char *path, uint32_t flags, JOQ_File **handle)
{
    const int kernelFlags = openFlags(flags);
    struct file *opened;
    JOQ_File *file;

    if (kernelFlags < 0)
        return kernelFlags;
    file = joqNewHandle(KIND_FILE, sizeof(*file));
    if (!file)
        return -ENOMEM;

    opened = openRegular(path, kernelFlags);
    if (IS_ERR(opened)) {
        joqFreeHandle(KIND_FILE, file);
        return PTR_ERR(opened);
    }
    file->file = opened;
    *handle = file;
    return 0;
}
EXPORT_SYMBOL(JOQ_fileOpen);

int JOQ_fileRead(JOQ_File *file, void *buffer, uint32_t length)
{
    uint32_t done = 0;

    if (length > INT_MAX)
        return -1;
    /* A proc file may give its text in pieces. */
    while (done < length) {
        const ssize_t count = compatKernelRead(file->file, buffer + done, length - done, &file->file->f_pos);

        if (count < 0)
            return -1;
        if (count == 0)
            break;
        done += count;
    }
    return done;
}
EXPORT_SYMBOL(JOQ_fileRead);

int JOQ_fileWrite(JOQ_File *file, const void *buffer, uint32_t length)
{
    const ssize_t count = length > INT_MAX ? -1 : compatKernelWrite(file->file, buffer, length, &file->file->f_pos);

    return count < 0 ? -1 : count;
}
EXPORT_SYMBOL(JOQ_fileWrite);

int JOQ_fileSeek(JOQ_File *file, int32_t offset, uint32_t origin)
{
    loff_t position;

    if (origin != JOQ_SEEK_START && origin != JOQ_SEEK_END)
        return -EINVAL;
    position = vfs_llseek(file->file, offset, origin == JOQ_SEEK_END ? SEEK_END : SEEK_SET);
    return position < 0 ? position : 0;
}
EXPORT_SYMBOL(JOQ_fileSeek);

int JOQ_fileTell(JOQ_File *file, uint32_t *position)
{
    if (file->file->f_pos > U32_MAX)
        return -EOVERFLOW;
    *position = file->file->f_pos;
    return 0;
}
EXPORT_SYMBOL(JOQ_fileTell);

int JOQ_fileTruncate(JOQ_File *file, uint32_t length)
{
    return file->file->f_mode & FMODE_WRITE ? vfs_truncate(&file->file->f_path, length) : -EBADF;
}
EXPORT_SYMBOL(JOQ_fileTruncate);

int JOQ_fileSync(JOQ_File *file) { return vfs_fsync(file->file, 0); }
EXPORT_SYMBOL(JOQ_fileSync);

int JOQ_fileClose(JOQ_File *file)
{
    const int error = filp_close(file->file, NULL);
    const int released = joqReleaseHandle(KIND_FILE, file);

    return error ? error : released;
}
EXPORT_SYMBOL(JOQ_fileClose);
