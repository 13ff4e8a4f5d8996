"""Stops a program at a chosen point with ptrace and sends it a signal
there, so that where the signal comes is exact however fast the program
runs: at the n-th entry of a routine (a breakpoint), or on the way back from
a system call that the kernel has done and the program has not yet seen.
Linux on x86-64 only; `problem()` says why it cannot run elsewhere.

run_stopped(cmd, fds, stop, sig) starts cmd with the descriptors `fds`
({0: fd, 1: fd}) in place, stops it at `stop`, sends it `sig` from this
process with a plain kill and lets it go. Gives (exit status as subprocess
gives it, whether the stop was reached). With stop None the program runs
to its end under the tracer."""
import ctypes
import functools
import os
import platform
import re
import resource
import signal
import subprocess

PTRACE_TRACEME = 0
PTRACE_PEEKTEXT = 1
PTRACE_PEEKUSER = 3
PTRACE_POKETEXT = 4
PTRACE_POKEDATA = 5
PTRACE_CONT = 7
PTRACE_SINGLESTEP = 9
PTRACE_GETREGS = 12
PTRACE_SETREGS = 13
PTRACE_DETACH = 17
PTRACE_SYSCALL = 24
PTRACE_SETOPTIONS = 0x4200
OPTION_TRACESYSGOOD = 0x1
OPTION_EXITKILL = 0x100000
SYSCALL_STOP = signal.SIGTRAP | 0x80
WORD_MASK = 2 ** 64 - 1

# struct user_regs_struct on x86-64: the word index of each register used.
REGISTER = dict(rbp=4, r10=7, rax=10, rdx=12, rsi=13, rdi=14, orig_rax=15, rip=16, rsp=19)
REGISTER_WORDS = 27
PUSH_FRAME_POINTER = 0x55  # push %rbp, a routine's usual first instruction
SYSCALL_NAMES = {0: "read", 1: "write", 8: "lseek", 17: "pread64"}

_libc = ctypes.CDLL(None, use_errno=True)
_libc.ptrace.restype = ctypes.c_long
_libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p]


def problem():
    """Why programs cannot be stopped here, or None when they can."""
    if platform.system() != "Linux" or platform.machine() != "x86_64":
        return "stopping a program at a point needs ptrace on Linux x86-64"
    try:
        status, _ = run_stopped(["/bin/true"], {}, None, 0)
    except OSError as e:
        return "ptrace is refused here: %s" % e
    return None if status == 0 else "a traced program does not run here"


def _ptrace(request, pid, address=0, data=0):
    ctypes.set_errno(0)
    result = _libc.ptrace(request, pid, ctypes.c_void_p(address), ctypes.c_void_p(data))
    if result == -1 and ctypes.get_errno() != 0:
        raise OSError(ctypes.get_errno(), "ptrace %d: %s" % (request, os.strerror(ctypes.get_errno())))
    return result


def _register(pid, name):
    return _ptrace(PTRACE_PEEKUSER, pid, 8 * REGISTER[name]) & WORD_MASK


@functools.lru_cache(maxsize=None)
def symbol_offset(binary, routine):
    """The link-time address of the one routine named `routine` (demangled,
    up to its argument list) in the binary."""
    out = subprocess.run(["nm", "-C", binary], stdout=subprocess.PIPE, text=True, check=True).stdout
    found = [int(m.group(1), 16) for m in re.finditer(r"^([0-9a-f]+) [tT] (.+)$", out, re.M)
             if m.group(2).startswith(routine + "(")]
    if len(found) != 1:
        raise LookupError("%s: %d routines named %s" % (binary, len(found), routine))
    return found[0]


def _load_base(pid, binary):
    """Where the kernel put a position-independent binary (its lowest
    mapping); 0 for one linked at a fixed address (ET_EXEC)."""
    with open(binary, "rb") as f:
        elf_type = int.from_bytes(f.read(18)[16:18], "little")
    if elf_type == 2:
        return 0
    real = os.path.realpath(binary)
    with open("/proc/%d/maps" % pid) as maps:
        for line in maps:
            fields = line.split()
            if len(fields) >= 6 and fields[5] == real:
                return int(fields[0].split("-")[0], 16)
    raise LookupError("%s is not mapped in process %d" % (binary, pid))


class Breakpoint:
    """The n-th entry (from 1) of a routine of the binary."""

    def __init__(self, binary, routine, nth):
        self.binary, self.offset, self.nth = binary, symbol_offset(binary, routine), nth


class SyscallReturn:
    """The way back from the n-th call (from 1) for which
    matches(name, args) holds: name as in SYSCALL_NAMES, args the call's
    first four arguments."""

    def __init__(self, matches, nth=1):
        self.matches, self.nth = matches, nth


def _this_cpu():
    with open("/proc/self/stat") as f:
        return int(f.read().rpartition(")")[2].split()[36])


def run_stopped(cmd, fds, stop, sig, limits=(), ignored=(), while_stopped=None):
    """See the module's description. `limits` are (resource, value) pairs
    set in the program, `ignored` signals it starts with ignored. With
    `while_stopped(pid)` the signal is one that stops the program: that
    runs once it has stopped, then SIGCONT lets it go on."""
    # Tracer and program on one processor: each stop is then a switch on
    # it, not a wake-up across processors, several times slower.
    allowed = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {_this_cpu()})
    try:
        pid = os.fork()
        if pid == 0:
            try:
                for target, fd in fds.items():
                    os.dup2(fd, target)
                for which, value in limits:
                    resource.setrlimit(which, (value, resource.getrlimit(which)[1]))
                for s in ignored:
                    signal.signal(s, signal.SIG_IGN)
                if _libc.ptrace(PTRACE_TRACEME, 0, None, None) == 0:
                    os.execv(cmd[0], cmd)
            finally:
                os._exit(127)
        _, status = os.waitpid(pid, 0)  # stopped at the exec, unless that failed
        if not os.WIFSTOPPED(status):
            return os.waitstatus_to_exitcode(status), False
        _ptrace(PTRACE_SETOPTIONS, pid, 0, OPTION_TRACESYSGOOD | OPTION_EXITKILL)
        if stop is None:
            status = _run_to_end(pid)
        elif isinstance(stop, Breakpoint):
            status = _run_to_breakpoint(pid, stop)
        else:
            status = _run_to_syscall_return(pid, stop)
        reached = status is None
        if reached:
            os.kill(pid, sig)
            if sig != signal.SIGKILL:  # which ends it at once, traced or not
                _ptrace(PTRACE_DETACH, pid, 0, 0)
            _, status = os.waitpid(pid, os.WUNTRACED if while_stopped else 0)
            if while_stopped and os.WIFSTOPPED(status):
                while_stopped(pid)
                os.kill(pid, signal.SIGCONT)
                _, status = os.waitpid(pid, 0)
    finally:
        os.sched_setaffinity(0, allowed)
    return os.waitstatus_to_exitcode(status), reached


def _resume(pid, request, passed=0):
    """Lets the tracee go on as `request` says, passing it the signal
    `passed` (0: none), and waits for it: the signal of its next stop, or
    (status,) once it has ended."""
    _ptrace(request, pid, 0, passed)
    _, status = os.waitpid(pid, 0)
    return os.WSTOPSIG(status) if os.WIFSTOPPED(status) else (status,)


def _run_to_end(pid):
    passed = 0
    while True:
        sig = _resume(pid, PTRACE_CONT, passed)
        if isinstance(sig, tuple):
            return sig[0]
        passed = 0 if sig == signal.SIGTRAP else sig


def _run_to_breakpoint(pid, stop):
    """Runs until the n-th entry of the routine: None there, with its first
    instruction back in place; the status if the program ended first. At an
    earlier entry a first instruction `push %rbp` is done here, so that an
    entry costs one stop; any other is stepped over."""
    address = _load_base(pid, stop.binary) + stop.offset
    original = _ptrace(PTRACE_PEEKTEXT, pid, address) & WORD_MASK
    trap = (original & ~0xFF) | 0xCC
    pushes_frame = original & 0xFF == PUSH_FRAME_POINTER
    _ptrace(PTRACE_POKETEXT, pid, address, trap)
    regs = (ctypes.c_uint64 * REGISTER_WORDS)()
    rip, rsp, rbp = REGISTER["rip"], REGISTER["rsp"], REGISTER["rbp"]
    hits, passed = 0, 0
    while True:
        sig = _resume(pid, PTRACE_CONT, passed)
        if isinstance(sig, tuple):
            return sig[0]
        passed = 0
        _ptrace(PTRACE_GETREGS, pid, 0, ctypes.addressof(regs))
        if sig != signal.SIGTRAP or regs[rip] != address + 1:
            passed = sig
            continue
        hits += 1
        if pushes_frame and hits < stop.nth:
            regs[rsp] -= 8
            _ptrace(PTRACE_POKEDATA, pid, regs[rsp], regs[rbp])
            _ptrace(PTRACE_SETREGS, pid, 0, ctypes.addressof(regs))
            continue
        _ptrace(PTRACE_POKETEXT, pid, address, original)
        regs[rip] = address
        _ptrace(PTRACE_SETREGS, pid, 0, ctypes.addressof(regs))
        if hits == stop.nth:
            return None
        sig = _resume(pid, PTRACE_SINGLESTEP)
        if isinstance(sig, tuple):
            return sig[0]
        _ptrace(PTRACE_POKETEXT, pid, address, trap)
        if sig != signal.SIGTRAP:
            passed = sig


def _run_to_syscall_return(pid, stop):
    """Runs until the way back from the chosen system call: None there; the
    status if the program ended first."""
    calls, entered, chosen, passed = 0, False, False, 0
    while True:
        sig = _resume(pid, PTRACE_SYSCALL, passed)
        if isinstance(sig, tuple):
            return sig[0]
        passed = 0
        if sig != SYSCALL_STOP:
            passed = 0 if sig == signal.SIGTRAP else sig
            continue
        entered = not entered
        if not entered:
            if chosen:
                return None
            continue
        name = SYSCALL_NAMES.get(_register(pid, "orig_rax"))
        if name and stop.matches(name, [_register(pid, r) for r in ("rdi", "rsi", "rdx", "r10")]):
            calls += 1
            chosen = calls == stop.nth
