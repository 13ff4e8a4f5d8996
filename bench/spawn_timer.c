/* Times whole runs of programs side by side: each round runs every program
 * once, in turn, on the same input file (stdin) with stdout on /dev/null,
 * and the wall time from spawn to reaping is kept. A program's place in a
 * round counts (the run right after another program's can come out a few
 * per cent slower), so the order turns by one place each round: over P
 * rounds every program holds every place once. Prints each program's
 * median, its ratio to the first program's median and the median of its
 * paired ratios (its time over the first program's in the same round).
 * With INPUT given as pipe:FILE, stdin is a pipe that this process fills
 * with FILE's bytes.
 * usage: spawn_timer ROUNDS INPUT PROGRAM...                                */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

/* FILE's bytes, for a pipe to give; exits when the file cannot be read. */
static char* read_file(const char* path, long* size) {
    FILE* f = fopen(path, "rb");
    if (f == NULL) {
        perror(path);
        exit(1);
    }
    fseek(f, 0, SEEK_END);
    *size = ftell(f);
    rewind(f);
    char* content = malloc((size_t)*size + 1);
    size_t got = content != NULL ? fread(content, 1, (size_t)*size, f) : 0;
    fclose(f);
    if (content == NULL || got != (size_t)*size) {
        perror(path);
        exit(1);
    }
    return content;
}

static int compare(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s ROUNDS INPUT PROGRAM...\n", argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN); /* a program may stop reading before the end */
    const char* path = argv[2];
    int piped = strncmp(path, "pipe:", 5) == 0;
    char* content = NULL;
    long size = 0;
    if (piped) {
        path += 5;
        content = read_file(path, &size);
    }
    int rounds = atoi(argv[1]);
    int programs = argc - 3;
    double* times = calloc((size_t)rounds * programs, sizeof *times);
    int devnull = open("/dev/null", O_WRONLY);
    for (int r = 0; r < rounds; ++r) {
        for (int place = 0; place < programs; ++place) {
            int p = (place + r) % programs;
            int feed[2] = {-1, -1};
            int input;
            if (piped) {
                if (pipe(feed) != 0) {
                    perror("pipe");
                    exit(1);
                }
                input = feed[0];
            } else {
                input = open(path, O_RDONLY);
            }
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, input, 0);
            posix_spawn_file_actions_adddup2(&actions, devnull, 1);
            if (piped) posix_spawn_file_actions_addclose(&actions, feed[1]);
            char* child[] = {argv[3 + p], NULL};
            pid_t pid;
            double start = now();
            if (posix_spawn(&pid, argv[3 + p], &actions, NULL, child, environ) != 0) {
                perror(argv[3 + p]);
                return 1;
            }
            if (piped) {
                close(feed[0]);
                input = -1;
                for (long done = 0; done < size;) {
                    ssize_t n = write(feed[1], content + done, (size_t)(size - done));
                    if (n <= 0) break;  /* the program stopped reading */
                    done += n;
                }
                close(feed[1]);
            }
            int status;
            waitpid(pid, &status, 0);
            times[p * rounds + r] = now() - start;
            posix_spawn_file_actions_destroy(&actions);
            if (input >= 0) close(input);
        }
    }
    double* paired = calloc((size_t)rounds * programs, sizeof *paired);
    for (int p = 0; p < programs; ++p) {
        for (int r = 0; r < rounds; ++r) paired[p * rounds + r] = times[p * rounds + r] / times[r];
    }
    double first = 0;
    for (int p = 0; p < programs; ++p) {
        qsort(times + p * rounds, rounds, sizeof *times, compare);
        qsort(paired + p * rounds, rounds, sizeof *paired, compare);
        double median = times[p * rounds + rounds / 2];
        if (p == 0) first = median;
        printf("%-40s median %7.0f us  ratio %.3f  paired %.3f\n", argv[3 + p], median * 1e6, median / first,
               paired[p * rounds + rounds / 2]);
    }
    return 0;
}
