#!/usr/bin/env python3
"""Python's csv module on a CSV file, for the side-by-side figures of bench_ext_files.

    python3 csv_python_side.py FILE [DELIMITER]

Reads every record of FILE with csv.reader (each field a str, as the C reader makes it) and
prints, after the row count, the CPU seconds and the wall seconds of the reading alone: the
interpreter's start and the import are left out, as the benchmark leaves out its own start.
"""
import csv
import sys
import time


def main():
    path = sys.argv[1]
    delimiter = sys.argv[2] if len(sys.argv) > 2 else ','
    cpu, wall = time.process_time(), time.perf_counter()
    rows = 0
    with open(path, newline='', encoding='utf-8') as f:
        for _ in csv.reader(f, delimiter=delimiter):
            rows += 1
    cpu, wall = time.process_time() - cpu, time.perf_counter() - wall
    print(rows)
    print(f'{cpu:.6f} {wall:.6f}')


if __name__ == '__main__':
    main()
