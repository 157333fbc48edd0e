/* Mutexes and spinlocks. Each is a lock class of its own, or the validator would take any two nested for a deadlock. */
#include <linux/mutex.h>
#include <linux/spinlock.h>

#include "internal.h"

struct JOQ_Mutex {
    struct mutex lock;
    struct lock_class_key lockClass;
};

struct JOQ_Spinlock {
    spinlock_t lock;
    unsigned long interruptState; /* the holder's */
    struct lock_class_key lockClass;
};

int JOQ_mutexCreate(uint32_t type, JOQ_Mutex **handle)
{
    JOQ_Mutex *mutex;

    if (type != 0)
        return -EINVAL;
    mutex = joqNewHandle(KIND_MUTEX, sizeof(*mutex));
    if (!mutex)
        return -ENOMEM;
    __mutex_init(&mutex->lock, compatLockClassName("JOQ_Mutex"), compatRegisterLockClass(&mutex->lockClass));
    *handle = mutex;
    return 0;
}
EXPORT_SYMBOL(JOQ_mutexCreate);

void JOQ_mutexLock(JOQ_Mutex *mutex) { mutex_lock(&mutex->lock); }
EXPORT_SYMBOL(JOQ_mutexLock);

void JOQ_mutexUnlock(JOQ_Mutex *mutex) { mutex_unlock(&mutex->lock); }
EXPORT_SYMBOL(JOQ_mutexUnlock);

int JOQ_mutexDelete(JOQ_Mutex *mutex)
{
    mutex_destroy(&mutex->lock);
    compatUnregisterLockClass(&mutex->lockClass);
    return joqReleaseHandle(KIND_MUTEX, mutex);
}
EXPORT_SYMBOL(JOQ_mutexDelete);

/*
 * A static mutex's class is the key in its own storage, which static data holds, as the validator asks of a key that
 * it was not given by registration. The loader forgets the classes of a module's data when that module goes.
 */
typedef struct {
    struct mutex lock;
    struct lock_class_key lockClass;
} StaticMutex;

/* Serialises first locks, so that a static mutex is set up once. */
static DEFINE_MUTEX(gStaticSetUp);

/*
 * The validator takes a key that was not registered for a class only from static storage, and turns itself off for
 * the rest of the boot at any other. Static mutexes are meant for a module's data, and where the kernel lets a module
 * ask, the address is tested for that as the validator tests it.
 */
static struct lock_class_key *staticMutexClass(JOQ_StaticMutex *handle, struct lock_class_key *own, const char **name)
{
#ifdef CONFIG_LOCKDEP
    if (!compatInLoadedModule(handle)) {
        pr_warn("joq: static mutex %s is not in a module's static data, so the lock validator leaves it out\n", *name);
        *name = compatLockClassName(*name);
        return &__lockdep_no_validate__;
    }
#endif
    return own;
}

static struct mutex *staticMutexOf(JOQ_StaticMutex *handle)
{
    StaticMutex *mutex = (StaticMutex *)handle->storage;

    BUILD_BUG_ON(sizeof(StaticMutex) > sizeof(handle->storage));
    BUILD_BUG_ON(__alignof__(StaticMutex) > __alignof__(handle->storage));
    if (!smp_load_acquire(&handle->ready)) {
        mutex_lock(&gStaticSetUp);
        if (!handle->ready) {
            const char *name = handle->name ? handle->name : "JOQ_StaticMutex";
            struct lock_class_key *lockClass = staticMutexClass(handle, &mutex->lockClass, &name);

            __mutex_init(&mutex->lock, name, lockClass);
            smp_store_release(&handle->ready, 1);
        }
        mutex_unlock(&gStaticSetUp);
    }
    return &mutex->lock;
}

void JOQ_staticMutexLock(JOQ_StaticMutex *mutex) { mutex_lock(staticMutexOf(mutex)); }
EXPORT_SYMBOL(JOQ_staticMutexLock);

void JOQ_staticMutexUnlock(JOQ_StaticMutex *mutex) { mutex_unlock(&((StaticMutex *)mutex->storage)->lock); }
EXPORT_SYMBOL(JOQ_staticMutexUnlock);

int JOQ_spinlockCreate(uint32_t type, JOQ_Spinlock **handle)
{
    struct lock_class_key *lockClass;
    JOQ_Spinlock *lock;

    if (type != 0)
        return -EINVAL;
    lock = joqNewHandle(KIND_SPINLOCK, sizeof(*lock));
    if (!lock)
        return -ENOMEM;
    lockClass = compatRegisterLockClass(&lock->lockClass);
    spin_lock_init(&lock->lock);
    lockdep_set_class_and_name(&lock->lock, lockClass, compatLockClassName("JOQ_Spinlock"));
    *handle = lock;
    return 0;
}
EXPORT_SYMBOL(JOQ_spinlockCreate);

void JOQ_spinLock(JOQ_Spinlock *lock)
{
    unsigned long state;

    spin_lock_irqsave(&lock->lock, state);
    lock->interruptState = state;
}
EXPORT_SYMBOL(JOQ_spinLock);

void JOQ_spinUnlock(JOQ_Spinlock *lock) { spin_unlock_irqrestore(&lock->lock, lock->interruptState); }
EXPORT_SYMBOL(JOQ_spinUnlock);

int JOQ_spinlockDelete(JOQ_Spinlock *lock)
{
    compatUnregisterLockClass(&lock->lockClass);
    return joqReleaseHandle(KIND_SPINLOCK, lock);
}
EXPORT_SYMBOL(JOQ_spinlockDelete);
