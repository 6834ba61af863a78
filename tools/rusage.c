/* tools/rusage.c - runs a command and prints what it and everything it waited for took, on
 * standard error: "usage cpu_ms=C csw=S faults=F" (CPU time, user and system; context switches,
 * voluntary and not; page faults, minor and major), from wait4's resource use. Native, built
 * with the host's cc by tools/bench-load.sh, so that the load's counts can be set beside the
 * floor's without perf. Exits with the command's status. */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: rusage COMMAND [ARGS...]\n");
    return 125;
  }
  pid_t child = fork();
  if (child < 0) return 125;
  if (child == 0) {
    execvp(argv[1], argv + 1);
    perror(argv[1]);
    _exit(127);
  }
  int status = 0;
  struct rusage u;
  if (wait4(child, &status, 0, &u) != child) return 125;
  double cpuMs = (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
                 (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
  fprintf(stderr, "usage cpu_ms=%.0f csw=%ld faults=%ld\n", cpuMs, u.ru_nvcsw + u.ru_nivcsw,
          u.ru_minflt + u.ru_majflt);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
