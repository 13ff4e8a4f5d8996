"""What a launcher (wine, qemu) does on its own, told apart from what the
program does.

Wine, not the program, now and then fails to start a process at all: it
falls back to its start.exe, which writes "Application could not be
started, or no application associated with the specified file." to stdout
and exits 1 (seen once in some thousands of runs). A test makes such a run
once more instead of counting it against the program."""
import os
import subprocess
import tempfile

WINE_START_FAILURE = b"Application could not be started"


def wine_failed_to_start(cmd, stdout):
    return bool(cmd) and os.path.basename(cmd[0]) == "wine" and \
        (stdout or b"").startswith(WINE_START_FAILURE)


def run_program(cmd, **kwargs):
    """subprocess.run, made once more when Wine did not start the program."""
    p = subprocess.run(cmd, **kwargs)
    if wine_failed_to_start(cmd, p.stdout):
        p = subprocess.run(cmd, **kwargs)
    return p


def run_to_files(cmd, **kwargs):
    """run_program with stdout and stderr caught in files instead of pipes.
    Wine's own service processes inherit a run's pipes and hold them open
    for seconds after it ends (2.5 s a run here); a file is read at once."""
    for _ in range(2):
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            p = subprocess.run(cmd, stdout=out, stderr=err, **kwargs)
            out.seek(0)
            err.seek(0)
            p.stdout, p.stderr = out.read(), err.read()
        if not wine_failed_to_start(cmd, p.stdout):
            break
    return p
