"""What a launcher (wine, qemu) does on its own, told apart from what the
program does.

Wine, not the program, now and then fails to run a process at all: it
falls back to its start.exe, which writes "Application could not be
started, or no application associated with the specified file." to stdout
and exits 1 (seen once in some thousands of runs); or its client loses the
connection to the Wine server ("wine client error: ...: recvmsg:
Connection reset by peer" on stderr) and the process exits 1 having
written nothing (a few runs in a thousand under load). A test makes such a
run again instead of counting it against the program."""
import os
import subprocess
import sys
import tempfile

WINE_START_FAILURE = b"Application could not be started"
WINE_CLIENT_FAILURE = b"wine client error"
ATTEMPTS = 3


def is_wine(cmd):
    return bool(cmd) and os.path.basename(cmd[0]) == "wine"


def wine_failed_to_start(cmd, stdout, stderr=b"", status=None):
    """Whether Wine, not the program, ended the run: its start.exe's
    message, or a lost server connection before any output."""
    if not is_wine(cmd):
        return False
    if (stdout or b"").startswith(WINE_START_FAILURE):
        return True
    return status == 1 and not stdout and WINE_CLIENT_FAILURE in (stderr or b"")


def run_program(cmd, **kwargs):
    """subprocess.run, made again when Wine did not run the program. Under
    Wine stderr is caught to tell, and passed on when the caller did not
    ask for it."""
    caught = is_wine(cmd) and "stderr" not in kwargs
    if caught:
        kwargs = dict(kwargs, stderr=subprocess.PIPE)
    for _ in range(ATTEMPTS):
        p = subprocess.run(cmd, **kwargs)
        if not wine_failed_to_start(cmd, p.stdout, p.stderr, p.returncode):
            break
    if caught:
        sys.stderr.buffer.write(p.stderr)
        p.stderr = None
    return p


def run_to_files(cmd, **kwargs):
    """run_program with stdout and stderr caught in files instead of pipes.
    Wine's own service processes inherit a run's pipes and hold them open
    for seconds after it ends (2.5 s a run here); a file is read at once."""
    for _ in range(ATTEMPTS):
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            p = subprocess.run(cmd, stdout=out, stderr=err, **kwargs)
            out.seek(0)
            err.seek(0)
            p.stdout, p.stderr = out.read(), err.read()
        if not wine_failed_to_start(cmd, p.stdout, p.stderr, p.returncode):
            break
    return p
