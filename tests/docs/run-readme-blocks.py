#!/usr/bin/env python3
"""Runs the shell blocks of a Markdown page as a reader would paste them.

Every ```sh block runs, in the page's order, in one bash session with
`set -eo pipefail`, so a command that fails fails the run. A block whose info
string carries `no-run` (```sh no-run) is shown to the reader but not run: it
needs something a test cannot give (a real camera, a display, an installed
package, or make test itself). A ```cpp block with `file=NAME` is written to
NAME first, so that a later shell block can compile it.

The blocks run in a fresh directory that looks like the checkout: every top
entry of the source tree is linked there, build/default is the build under
test, HOME is that directory, and `make` runs the source tree's Makefile on
the build under test (DEFAULT_DIR) with its outputs in that directory. GigE
Vision discovery broadcasts on every interface, so the program first moves
itself into a private network namespace that has only loopback.

usage: run-readme-blocks.py PAGE.md SOURCE-DIR BUILD-DIR
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(\S*)(.*)$")


def onlyLoopback():
    with open("/proc/self/net/dev") as devices:
        names = [line.split(":")[0].strip() for line in devices.readlines()[2:]]
    return names == ["lo"]


def enterLoopbackNamespace():
    if onlyLoopback():
        return
    if os.environ.get("TEVRA_README_NETNS") == "1":
        sys.exit("run-readme-blocks: still outside a loopback-only network namespace")
    unshare = ["unshare", "-n"] if os.geteuid() == 0 else ["unshare", "-rn"]
    script = 'ip link set lo up && exec "$@"'
    argv = unshare + ["sh", "-c", script, "sh", sys.executable] + sys.argv
    os.environ["TEVRA_README_NETNS"] = "1"
    os.execvp(argv[0], argv)


def blocks(page):
    """(line number, language, words after it, text) of each fenced block."""
    found, current = [], None
    with open(page) as text:
        for number, line in enumerate(text, 1):
            match = FENCE.match(line.rstrip("\n"))
            if current is None and match and match.group(1):
                current = (number, match.group(1), match.group(2).split(), [])
            elif current is not None and line.startswith("```"):
                found.append((current[0], current[1], current[2], "".join(current[3])))
                current = None
            elif current is not None:
                current[3].append(line)
    if current is not None:
        sys.exit(f"run-readme-blocks: {page}:{current[0]}: block not closed")
    return found


def script(page, work, source, build):
    parts = [
        "set -eo pipefail",
        f'make() {{ command make -C "{source}" DEFAULT_DIR="{build}" DEMO_OUT="{work}/demo-out" "$@"; }}',
    ]
    for number, language, words, text in blocks(page):
        if "no-run" in words:
            continue
        files = [word[len("file="):] for word in words if word.startswith("file=")]
        if files:
            with open(os.path.join(work, files[0]), "w") as out:
                out.write(text)
        elif language in ("sh", "bash", "shell"):
            parts.append(f"echo '>>> {os.path.basename(page)}:{number}'")
            parts.append(text)
    return "\n".join(parts) + "\n"


def checkoutLike(work, source, build):
    for entry in os.listdir(source):
        if entry not in ("build", ".git"):
            os.symlink(os.path.join(source, entry), os.path.join(work, entry))
    os.makedirs(os.path.join(work, "build"))
    os.symlink(build, os.path.join(work, "build", "default"))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[-1])
    page, source, build = (os.path.abspath(argument) for argument in sys.argv[1:])
    enterLoopbackNamespace()
    work = tempfile.mkdtemp(prefix="tevra-readme-")
    try:
        checkoutLike(work, source, build)
        environment = dict(os.environ, HOME=work)
        # A session of its own, so that whatever a block leaves running ends with it.
        shell = subprocess.Popen(["bash", "-c", script(page, work, source, build)], cwd=work, env=environment,
                                 start_new_session=True)
        status = shell.wait()
        try:
            os.killpg(shell.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        if status != 0:
            print(f"run-readme-blocks: {page}: a block failed (status {status})", file=sys.stderr)
        return 0 if status == 0 else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
