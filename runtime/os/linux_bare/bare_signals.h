// The bare backend's signal handling beyond the fault filter of os.h
// (fault_signals.cpp).
#pragma once

namespace align {

// From now on the signals whose default action ends the process (SIGHUP,
// SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM,
// SIGPROF) put standard input's offset in place (stdin_blocks.h) and then
// end the process the way they would have ended it. Those that whoever
// started the process left ignored stay ignored. Called once.
void catchTerminatingSignals();

}  // namespace align
