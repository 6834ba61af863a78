/* tools/loadfloor.c - the floor of a load: reads every file of a folder (or one file) into one
 * buffer sized once from the files' sizes (fresh memory, as a load's text is), in pieces of at
 * most 4 MB, and writes a line index of 32-bit offsets for each piece as it is read, into one
 * index sized once before the threads start (each piece has room for as many lines as it has
 * bytes; only the slots written are ever touched). The pieces are taken side by side by as many
 * threads as the machine has cores, or by N with "-t N". Nothing grows while the threads run: a
 * block grown with realloc moves with mremap, which holds the process's address space for
 * writing and stalls every other thread's page faults meanwhile, so that such a floor measured
 * the waits more than the reading. Prints
 * "floor ms=T lines=L bytes=B peak_mb=P threads=N cpu_ms=C csw=S faults=F" (C, S and F from
 * getrusage: CPU time, context switches and page faults of the whole run). Native, built with
 * the host's cc by tools/bench-load.sh: what the machine gives at best for the load the program
 * does. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum { kPieceBytes = 4 << 20, kMaxThreads = 64 };

static double nowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static int byName(const void* a, const void* b) { return strcmp(*(char* const*)a, *(char* const*)b); }

/* One piece of one file: its bytes go to text + at. */
struct Piece {
  const char* path;
  int64_t offset, size, at;
  int64_t got, lines; /* written by the thread that read it */
  uint32_t* starts;   /* its line index: offsets into the whole text, room for size + 1 */
};

static struct Piece* pieces;
static size_t pieceCount;
static atomic_size_t nextPiece;
static char* text;
static uint32_t* index0; /* every piece's slots: piece k's start at its byte offset plus k */

static void readPiece(struct Piece* p) {
  int fd = open(p->path, O_RDONLY);
  if (fd < 0) return;
  char* to = text + p->at;
  int64_t got = 0;
  ssize_t n;
  while (got < p->size && (n = pread(fd, to + got, (size_t)(p->size - got), p->offset + got)) > 0) got += n;
  /* Whether a line starts at the piece's first byte: the byte before it, read here, since the
   * piece before may not have been read yet. */
  char before = '\n';
  if (p->offset > 0 && pread(fd, &before, 1, p->offset - 1) != 1) before = '\n';
  close(fd);
  p->got = got;
  /* The index of the lines that start in this piece, in its slots of the one index. */
  int64_t lines = 0;
  uint32_t* starts = p->starts;
  const char* q = to;
  const char* end = to + got;
  if (before != '\n' && q < end) {
    /* A line that started in the piece before goes on here. */
    const char* lf = memchr(q, '\n', (size_t)(end - q));
    q = lf ? lf + 1 : end;
  }
  while (q < end) {
    starts[lines++] = (uint32_t)(q - text);
    const char* lf = memchr(q, '\n', (size_t)(end - q));
    q = lf ? lf + 1 : end;
  }
  p->lines = lines;
}

static void* reader(void* unused) {
  (void)unused;
  for (;;) {
    size_t k = atomic_fetch_add(&nextPiece, 1);
    if (k >= pieceCount) return NULL;
    readPiece(&pieces[k]);
  }
}

int main(int argc, char** argv) {
  long cores = sysconf(_SC_NPROCESSORS_ONLN);
  int threads = cores < 1 ? 1 : cores > kMaxThreads ? kMaxThreads : (int)cores;
  if (argc == 4 && strcmp(argv[1], "-t") == 0) {
    threads = atoi(argv[2]);
    argv += 2;
    argc -= 2;
  }
  if (argc != 2 || threads < 1 || threads > kMaxThreads) {
    fprintf(stderr, "usage: loadfloor [-t THREADS] FOLDER|FILE\n");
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
  /* The pieces in name order, each at its place in the text. */
  int64_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    if (stat(paths[i], &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) continue;
    for (int64_t off = 0; off < st.st_size; off += kPieceBytes) {
      pieces = realloc(pieces, (pieceCount + 1) * sizeof *pieces);
      struct Piece* p = &pieces[pieceCount++];
      memset(p, 0, sizeof *p);
      p->path = paths[i];
      p->offset = off;
      p->size = st.st_size - off < kPieceBytes ? st.st_size - off : kPieceBytes;
      p->at = total + off;
    }
    total += st.st_size;
  }
  text = malloc((size_t)total + 1);
  /* Sized once: a piece has at most one line start a byte. Address space only, until written. */
  size_t slots = (size_t)total + pieceCount + 1;
  index0 = mmap(NULL, slots * sizeof *index0, PROT_READ | PROT_WRITE,
                MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (!text || index0 == MAP_FAILED) {
    fprintf(stderr, "loadfloor: out of memory\n");
    return 1;
  }
  for (size_t k = 0; k < pieceCount; ++k) pieces[k].starts = index0 + pieces[k].at + k;
  pthread_t ids[kMaxThreads];
  int started = 0;
  for (int i = 1; i < threads; ++i)
    if (pthread_create(&ids[started], NULL, reader, NULL) == 0) ++started;
  reader(NULL);
  for (int i = 0; i < started; ++i) pthread_join(ids[i], NULL);
  int64_t lines = 0, used = 0;
  uint32_t last = 0;
  for (size_t k = 0; k < pieceCount; ++k) {
    lines += pieces[k].lines;
    used += pieces[k].got;
    if (pieces[k].lines) last = pieces[k].starts[pieces[k].lines - 1];
  }
  text[total] = 0;
  double ms = nowMs() - start;
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
  printf("floor ms=%.0f lines=%lld bytes=%lld peak_mb=%.1f threads=%d cpu_ms=%.0f csw=%ld faults=%ld\n",
         ms, (long long)lines, (long long)used, usage.ru_maxrss / 1024.0, threads, cpuMs,
         usage.ru_nvcsw + usage.ru_nivcsw, usage.ru_minflt + usage.ru_majflt);
  /* Keep the work from being optimised away. */
  return last == 0xFFFFFFFFu ? 2 : 0;
}
