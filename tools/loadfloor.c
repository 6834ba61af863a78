/* tools/loadfloor.c - the floor of a load: reads every file of a folder (or one file) whole into
 * one buffer sized once from the files' sizes, then builds a line index of 32-bit offsets, and
 * prints "floor ms=T lines=L bytes=B peak_mb=P". Native, built with the host's cc by
 * tools/bench-load.sh: what the machine gives at best for the load the program does. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static double nowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static int byName(const void* a, const void* b) { return strcmp(*(char* const*)a, *(char* const*)b); }

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: loadfloor FOLDER|FILE\n");
    return 1;
  }
  double start = nowMs();
  struct stat st;
  if (stat(argv[1], &st) != 0) {
    perror(argv[1]);
    return 1;
  }
  char** paths = NULL;
  size_t count = 0;
  if (S_ISDIR(st.st_mode)) {
    DIR* dir = opendir(argv[1]);
    struct dirent* e;
    while (dir && (e = readdir(dir))) {
      if (e->d_name[0] == '.') continue;
      paths = realloc(paths, (count + 1) * sizeof *paths);
      if (asprintf(&paths[count], "%s/%s", argv[1], e->d_name) < 0) return 1;
      ++count;
    }
    if (dir) closedir(dir);
    qsort(paths, count, sizeof *paths, byName);
  } else {
    paths = malloc(sizeof *paths);
    paths[0] = argv[1];
    count = 1;
  }
  int64_t total = 0;
  int64_t* sizes = calloc(count ? count : 1, sizeof *sizes);
  for (size_t i = 0; i < count; ++i) {
    if (stat(paths[i], &st) == 0 && S_ISREG(st.st_mode)) sizes[i] = st.st_size;
    total += sizes[i];
  }
  char* text = malloc((size_t)total + 1);
  int64_t used = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!sizes[i]) continue;
    int fd = open(paths[i], O_RDONLY);
    if (fd < 0) continue;
    int64_t got = 0;
    ssize_t n;
    while (got < sizes[i] && (n = read(fd, text + used + got, (size_t)(sizes[i] - got))) > 0) got += n;
    close(fd);
    used += got;
  }
  text[used] = 0;
  /* The line index: one 32-bit offset a line, in an array grown by doubling. */
  int64_t capacity = 1 << 16, lines = 0;
  uint32_t* starts = malloc((size_t)capacity * sizeof *starts);
  const char* p = text;
  const char* end = text + used;
  while (p < end) {
    if (lines == capacity) {
      capacity *= 2;
      starts = realloc(starts, (size_t)capacity * sizeof *starts);
    }
    starts[lines++] = (uint32_t)(p - text);
    const char* lf = memchr(p, '\n', (size_t)(end - p));
    p = lf ? lf + 1 : end;
  }
  double ms = nowMs() - start;
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  printf("floor ms=%.0f lines=%lld bytes=%lld peak_mb=%.1f\n", ms, (long long)lines, (long long)used,
         usage.ru_maxrss / 1024.0);
  /* Keep the work from being optimised away. */
  return starts[lines ? lines - 1 : 0] == 0xFFFFFFFFu ? 2 : 0;
}
