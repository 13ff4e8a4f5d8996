/* The floor: a process that only reads its standard input and writes one
 * line. FLOOR_BLOCK sets the size of each read. */
#include <unistd.h>

#ifndef FLOOR_BLOCK
#define FLOOR_BLOCK 65536
#endif

int main(void) {
    static char buffer[FLOOR_BLOCK];
    while (read(0, buffer, sizeof buffer) > 0) {
    }
    return write(1, "0\r\n", 3) == 3 ? 0 : 1;
}
