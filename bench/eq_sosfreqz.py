#!/usr/bin/python3
"""The EQ bench's outside reference: scipy.signal.sosfreqz on the curve's own sections and grid.

Reads one JSON object on standard input: "sos", the sections as rows [b0, b1, b2, 1, a1, a2];
"w", the grid in radians per sample; "seconds", about how long to spend timing. Writes one JSON
object: "seconds_per_call", the median CPU time of one call over five rounds, and "levels", the
summed response in dB at each point of the grid (for the bench to check that both computed the
same curve); or "unavailable" with the reason when scipy cannot be imported.
"""
import json
import statistics
import sys
import time

ROUNDS = 5


def main():
    request = json.load(sys.stdin)
    try:
        import numpy
        from scipy.signal import sosfreqz
    except ImportError as error:
        json.dump({"unavailable": f"python3-scipy is not installed ({error})"}, sys.stdout)
        return
    sos = numpy.array(request["sos"], dtype=float)
    w = numpy.array(request["w"], dtype=float)
    budget = float(request["seconds"]) / ROUNDS

    # Doubles the calls of a round until one round takes its share of the time.
    calls = 1
    while True:
        start = time.process_time()
        for _ in range(calls):
            sosfreqz(sos, worN=w)
        if time.process_time() - start >= budget or calls >= 1 << 20:
            break
        calls *= 2
    per_call = []
    for _ in range(ROUNDS):
        start = time.process_time()
        for _ in range(calls):
            sosfreqz(sos, worN=w)
        per_call.append((time.process_time() - start) / calls)

    _, h = sosfreqz(sos, worN=w)
    magnitude = numpy.abs(h)
    levels = numpy.where(magnitude > 0, 20 * numpy.log10(numpy.maximum(magnitude, 1e-300)), -1000)
    json.dump({"seconds_per_call": statistics.median(per_call), "levels": levels.tolist()},
              sys.stdout)


if __name__ == "__main__":
    main()
