/* A preloaded stand-in for read(2) that fails, for the end-to-end tests:
 * reads of a file whose name (the last part of its path, in any case) is
 * FAILING_READS_NAME fail with EIO once the file's offset is at least
 * FAILING_READS_AFTER bytes (0 when unset). Every other read is the real
 * one. LD_PRELOAD=libveltrix_failing_reads.so program ... */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

static int Failing(int fd) {
  const char* name = getenv("FAILING_READS_NAME");
  if (name == NULL || *name == '\0') return 0;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  const char* last = strrchr(path, '/');
  last = last ? last + 1 : path;
  if (strcasecmp(last, name) != 0) return 0;
  const char* after = getenv("FAILING_READS_AFTER");
  const off_t from = after ? (off_t)strtoll(after, NULL, 10) : 0;
  return lseek(fd, 0, SEEK_CUR) >= from;
}

ssize_t read(int fd, void* buffer, size_t count) {
  static ssize_t (*real)(int, void*, size_t) = NULL;
  if (real == NULL) {
    void* found = dlsym(RTLD_NEXT, "read");
    memcpy(&real, &found, sizeof real);  /* dlsym's object pointer, as a function */
  }
  if (Failing(fd)) {
    errno = EIO;
    return -1;
  }
  return real(fd, buffer, count);
}
