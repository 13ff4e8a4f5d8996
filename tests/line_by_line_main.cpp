// The program with its line batches taken one line at a time, without the
// vector scanner: the differential test runs it beside the program.
#include "runtime/reader.h"
#include "solver/driver.h"

int main() {
    align::setLineScanner(align::LineScanner::lineByLine);
    align::alignMain();
}
