#include "driver.h"

// Arguments are accepted and ignored.
int main() { align::alignMain(); }
