/* The floor: a process that only reads its standard input and writes one line. */
#include <unistd.h>

int main(void) {
    static char buffer[65536];
    while (read(0, buffer, sizeof buffer) > 0) {
    }
    return write(1, "0\r\n", 3) == 3 ? 0 : 1;
}
