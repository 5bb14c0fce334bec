#!/usr/bin/env python3
"""The verdicts of bench/report.py: a table of figures, floors and budgets and the verdict each
must give. Run by ctest (bench_report_rule)."""
import json
import os
import sys
import tempfile
import unittest

# Imported from the source tree, which it leaves as it was.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import report  # noqa: E402


def idle(us, floor_us, wakes, floor_wakes, budget_percent=0.0, **extra):
    """An idle case's counters as the benchmarks give them: per slice the case's and the floor's
    time per wake, the window's wakes a second of each, the budget, and whole-window figures."""
    case = {"slices": len(us), "wakes_per_s": wakes, "floor_wakes_per_s": floor_wakes}
    case.update(per_slice("", us, floor_us))
    if budget_percent:
        case["budget_percent"] = budget_percent
    case.update(extra)
    return case


def per_slice(prefix, us, floor_us):
    counters = {}
    for index, (value, floor_value) in enumerate(zip(us, floor_us)):
        counters[f"{prefix}us_per_wake_s{index}"] = value
        counters[f"floor_{prefix}us_per_wake_s{index}"] = floor_value
    return counters


def thread(prefix, us, floor_us, wakes, floor_wakes):
    """One thread's counters beside its floor's (prefix "proc_" or "mon_")."""
    counters = per_slice(prefix, us, floor_us)
    counters[f"{prefix}wakes_per_s"] = wakes
    counters[f"floor_{prefix}wakes_per_s"] = floor_wakes
    return counters


def still(us, floor_us, wakes=84, floor_wakes=84, proc=(130, 100), mon=(120, 100), **extra):
    """Still meters beside the road floor: the whole program, then its processor's thread (32
    wakes a second) and its monitor's (16), each steady at (its time, its floor's) per wake."""
    return idle(us, floor_us, wakes, floor_wakes, 0.5,
                **thread("proc_", steady(proc[0]), steady(proc[1]), 32, 32),
                **thread("mon_", steady(mon[0]), steady(mon[1]), 16, 16), **extra)


def steady(value, count=10):
    return [value] * count


def with_burst(value, burst, slices=(2, 5, 8), count=10):
    return [burst if index in slices else value for index in range(count)]


def windows(*figures, count=10):
    """Slices of several windows one after the other, each window steady at its figure."""
    return [figure for figure in figures for _ in range(count)]


# (case name, counters, verdict)
CASES = [
    # Still meters, beside a floor that takes the main screen's road: the road's share is some
    # 0.5 % of a core on this machine, so the budget is shown only.
    ("still meters within 1.25 of the road, over the budget", "IdleProgram/still_meters",
     still(steady(120), steady(100)), "yes"),
    ("still meters 1.5 times the road", "IdleProgram/still_meters",
     still(steady(150), steady(100)), "NO"),
    ("still meters within the road, the processor 1.4 times its floor's",
     "IdleProgram/still_meters", still(steady(115), steady(100), proc=(140, 100)), "NO"),
    ("still meters within the road, the monitor 1.4 times its floor's",
     "IdleProgram/still_meters", still(steady(115), steady(100), mon=(140, 100)), "NO"),
    ("still meters within 1.25 per wake, waking a fifth more often than the road",
     "IdleProgram/still_meters", still(steady(110), steady(100), wakes=100), "NO"),
    # A neighbour's burst in three slices of ten, in the program's slices and the floor's alike,
    # moves neither median.
    ("still meters with a burst in three slices", "IdleProgram/still_meters",
     still(with_burst(120, 900), with_burst(100, 400)), "yes"),
    # A slice without wakes has no cost per wake: left out, not taken as free.
    ("a slice without wakes is left out", "IdleProgram/still_meters",
     still([0, 0, 0, 0, 0, 0, 150, 150, 150, 150], steady(100)), "NO"),
    ("still meters without the processor's floor", "IdleProgram/still_meters",
     idle(steady(110), steady(100), 84, 84, 0.5), "NO: no proc_over_floor (reference not measured)"),
    ("moving meters within 3 %", "IdleProgram/moving_meters",
     idle(steady(200), steady(60), 120, 80, 3.0), "yes"),
    ("moving meters over 3 %, the floor within it", "IdleProgram/moving_meters",
     idle(steady(300), steady(60), 120, 80, 3.0), "NO"),
    ("moving meters within 1.2 of a floor over 3 %", "IdleProgram/moving_meters",
     idle(steady(440), steady(400), 100, 100, 3.0), "yes"),
    # Without a device: the median of three windows, each its own median over its slices.
    ("no device, one window of three 1.6 times the road", "IdleProgram/absent",
     idle(windows(120, 160, 110), windows(100, 100, 100), 4, 4, windows=3), "yes"),
    ("no device, two windows of three over 1.25", "IdleProgram/absent",
     idle(windows(130, 160, 110), windows(100, 100, 100), 4, 4, windows=3), "NO"),
    ("no device, within 1.25 per wake but waking twice as often", "IdleProgram/absent",
     idle(windows(100, 100, 100), windows(100, 100, 100), 8, 4, windows=3), "NO"),
    ("shown only", "IdleProgram/opengl_still_meters",
     idle(steady(500), steady(40), 100, 80), "-"),
    # The idle link: 0.01 % budget, one wake a second, its own work a wake within the bare
    # loop's and 10 us.
    ("link over its budget, the floor within it", "IdleLink",
     idle(steady(129), steady(72), 1, 1, 0.01, awake_us_per_wake=7,
          floor_awake_us_per_wake=3, extra_wakes=0), "NO"),
    ("link within its budget", "IdleLink",
     idle(steady(80), steady(72), 1, 1, 0.01, awake_us_per_wake=8,
          floor_awake_us_per_wake=3, extra_wakes=0), "yes"),
    ("link within its budget, its work a wake 11 us over the bare loop's", "IdleLink",
     idle(steady(84), steady(80), 1, 1, 0.01, awake_us_per_wake=14,
          floor_awake_us_per_wake=3, extra_wakes=0), "NO"),
    ("link within its budget, its work a wake 9 us over the bare loop's", "IdleLink",
     idle(steady(84), steady(80), 1, 1, 0.01, awake_us_per_wake=12,
          floor_awake_us_per_wake=3, extra_wakes=0), "yes"),
    ("link over a floor over its budget, within 1.2", "IdleLink",
     idle(steady(170), steady(150), 1, 1, 0.01, awake_us_per_wake=8,
          floor_awake_us_per_wake=3, extra_wakes=0), "yes"),
    ("link waking beyond the floor", "IdleLink",
     idle(steady(80), steady(72), 1.1, 1, 0.01, awake_us_per_wake=8,
          floor_awake_us_per_wake=3, extra_wakes=3), "NO"),
    # Other rules keep their verdicts; a figure that was not measured is a miss.
    ("an upload at the limit", "FirmwareUpload/sub_preset", {"ratio": 1.04}, "yes"),
    ("an upload over the limit", "FirmwareUpload/sub_preset", {"ratio": 1.06}, "NO"),
    ("a reference not measured", "RoundTrip", {"link_median_ms": 0.4},
     "NO: no ratio (reference not measured)"),
]


class ReportRule(unittest.TestCase):
    def test_verdicts(self):
        for description, name, counters, expected in CASES:
            with self.subTest(description):
                self.assertEqual(report.verdict(name, dict(counters)), expected)

    def test_judged_figures_are_the_slices_medians(self):
        case = still(with_burst(110, 220), with_burst(55, 500), 100, 80)
        report.derive_idle_figures(case)
        self.assertAlmostEqual(case["slice_cpu_percent"], 1.1)
        self.assertAlmostEqual(case["slice_floor_cpu_percent"], 0.44)
        self.assertAlmostEqual(case["ratio"], 2.2)
        self.assertAlmostEqual(case["floor_budget_ratio"], 0.88)
        self.assertAlmostEqual(case["over_floor"], 2.5)
        self.assertAlmostEqual(case["proc_over_floor"], 1.3)
        self.assertAlmostEqual(case["mon_over_floor"], 1.2)

    def test_over_floor_of_windows_is_the_median_of_theirs(self):
        case = idle(windows(150, 60, 120), windows(100, 60, 100), 4, 2, windows=3)
        report.derive_idle_figures(case)
        self.assertAlmostEqual(case["over_floor"], 2.4)

    def test_awake_line_is_in_microseconds(self):
        case = idle(steady(80), steady(72), 1, 1, 0.01, awake_us_per_wake=8.5,
                    floor_awake_us_per_wake=3, extra_wakes=0)
        report.derive_idle_figures(case)
        self.assertAlmostEqual(case["awake_extra_us"], 5.5)


class Merge(unittest.TestCase):
    def test_benchmark_whose_filter_matched_nothing_is_left_out(self):
        with tempfile.TemporaryDirectory() as folder:
            ran = os.path.join(folder, "bench_program.json")
            with open(ran, "w") as f:
                json.dump({"context": {"executable": "/b/bench_program"},
                           "benchmarks": [{"name": "IdleProgram/absent"}]}, f)
            nothing = os.path.join(folder, "bench_crc.json")
            open(nothing, "w").close()
            merged = report.merged_results([nothing, ran])
        self.assertEqual(merged["context"], {"executable": "/b/bench_program"})
        self.assertEqual(merged["benchmarks"],
                         [{"name": "IdleProgram/absent", "executable": "bench_program"}])


if __name__ == "__main__":
    unittest.main()
