/* tools/loadfloor.c - the floor of a load: reads every file of a folder (or one file) into one
 * buffer sized once from the files' sizes (fresh memory, as a load's text is), in pieces of at
 * most 4 MB, and writes a line index of 32-bit offsets for each piece as it is read; with
 * "-t N" N threads take the pieces side by side. Prints
 * "floor ms=T lines=L bytes=B peak_mb=P threads=N". Native, built with the host's cc by
 * tools/bench-load.sh: what the machine gives at best for the load the program does. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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
  uint32_t* starts;   /* its line index: offsets into the whole text */
};

static struct Piece* pieces;
static size_t pieceCount;
static atomic_size_t nextPiece;
static char* text;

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
  /* The index of the lines that start in this piece, grown by doubling as the piece is read. */
  int64_t capacity = 1 << 12, lines = 0;
  uint32_t* starts = malloc((size_t)capacity * sizeof *starts);
  const char* q = to;
  const char* end = to + got;
  if (before != '\n' && q < end) {
    /* A line that started in the piece before goes on here. */
    const char* lf = memchr(q, '\n', (size_t)(end - q));
    q = lf ? lf + 1 : end;
  }
  while (q < end) {
    if (lines == capacity) {
      capacity *= 2;
      starts = realloc(starts, (size_t)capacity * sizeof *starts);
    }
    starts[lines++] = (uint32_t)(q - text);
    const char* lf = memchr(q, '\n', (size_t)(end - q));
    q = lf ? lf + 1 : end;
  }
  p->starts = starts;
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
  int threads = 1;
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
  printf("floor ms=%.0f lines=%lld bytes=%lld peak_mb=%.1f threads=%d\n", ms, (long long)lines,
         (long long)used, usage.ru_maxrss / 1024.0, threads);
  /* Keep the work from being optimised away. */
  return last == 0xFFFFFFFFu ? 2 : 0;
}
