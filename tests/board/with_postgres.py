"""Runs a command with a throwaway PostgreSQL cluster, its URI in TESSARUN_BOARD_DB:
    python3 with_postgres.py COMMAND [ARGUMENT]..."""
import os
import subprocess
import sys

from board_harness import postgres

with postgres() as uri:
    sys.exit(subprocess.run(sys.argv[1:], env={**os.environ, 'TESSARUN_BOARD_DB': uri}).returncode)
