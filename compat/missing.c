/* POSIX and Linux calls that emscripten's libc declares but does not provide: they fail with
   ENOSYS, as on a kernel without them, and their callers report that. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>

int eventfd(unsigned int initval, int flags) {
  (void)initval;
  (void)flags;
  errno = ENOSYS;
  return -1;
}

/* Write-back hints only: the data is made durable by the fsync that follows. */
int sync_file_range(int fd, off_t offset, off_t count, unsigned flags) {
  (void)fd;
  (void)offset;
  (void)count;
  (void)flags;
  errno = ENOSYS;
  return -1;
}

int inotify_init1(int flags) {
  (void)flags;
  errno = ENOSYS;
  return -1;
}

int inotify_add_watch(int fd, const char* path, uint32_t mask) {
  (void)fd;
  (void)path;
  (void)mask;
  errno = ENOSYS;
  return -1;
}

/* The program is one module: there are no shared libraries to list. */
int dl_iterate_phdr(int (*callback)(struct dl_phdr_info*, size_t, void*), void* data) {
  (void)callback;
  (void)data;
  return 0;
}

int sigaltstack(const stack_t* stack, stack_t* old) {
  (void)stack;
  (void)old;
  errno = ENOSYS;
  return -1;
}
