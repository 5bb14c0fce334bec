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
    for index, (value, floor_value) in enumerate(zip(us, floor_us)):
        case[f"us_per_wake_s{index}"] = value
        case[f"floor_us_per_wake_s{index}"] = floor_value
    if budget_percent:
        case["budget_percent"] = budget_percent
    case.update(extra)
    return case


def steady(value, count=10):
    return [value] * count


def with_burst(value, burst, slices=(2, 5, 8), count=10):
    return [burst if index in slices else value for index in range(count)]


# (case name, counters, verdict)
CASES = [
    # Still meters, 0.5 % budget, 100 wakes a second against the floor's 80.
    ("within its budget", "IdleProgram/still_meters",
     idle(steady(45), steady(40), 100, 80, 0.5), "yes"),
    ("over its budget, the floor within it", "IdleProgram/still_meters",
     idle(steady(107), steady(54), 100, 80, 0.5), "NO"),
    # The shape of a floor taken from other moments than the case: a neighbour's burst in three
    # slices of ten raises the window's floor over the budget (1.5 %) and the program's less
    # (1.43 %); judged on those means the program met over_floor 0.95. The slices' medians show
    # the floor within the budget, and so the program judged by the budget it misses.
    ("a burst in three slices opens no floor route", "IdleProgram/still_meters",
     idle(with_burst(110, 220), with_burst(55, 500), 100, 80, 0.5), "NO"),
    # Where every slice's floor alone takes the budget (a machine whose wakes cost much), the
    # program stays within 1.2 times the floor of the same slice, even as both move together.
    ("the floor over the budget, the program within 1.2 of it", "IdleProgram/still_meters",
     idle([88, 110, 132, 88, 110, 132, 88, 110, 132, 88],
          [80, 100, 120, 80, 100, 120, 80, 100, 120, 80], 100, 100, 0.5), "yes"),
    ("the floor over the budget, the program 1.3 times it", "IdleProgram/still_meters",
     idle(steady(104), steady(80), 100, 100, 0.5), "NO"),
    ("the floor over the budget, the program waking more often", "IdleProgram/still_meters",
     idle(steady(80), steady(80), 130, 100, 0.5), "NO"),
    # A slice without wakes has no cost per wake: left out, not taken as free.
    ("a slice without wakes is left out", "IdleProgram/still_meters",
     idle([0, 0, 0, 0, 0, 0, 107, 107, 107, 107], steady(54), 100, 80, 0.5), "NO"),
    ("moving meters within 3 %", "IdleProgram/moving_meters",
     idle(steady(200), steady(60), 120, 80, 3.0), "yes"),
    # Without a device: no budget, within 1.5 times a bare check's wake.
    ("no device, 1.3 times the floor", "IdleProgram/absent",
     idle(steady(600), steady(460), 4, 4), "yes"),
    ("no device, 2.8 times the floor", "IdleProgram/absent",
     idle(steady(1269), steady(449), 4, 4), "NO"),
    ("no device, within 1.5 per wake but waking twice as often", "IdleProgram/absent",
     idle(steady(460), steady(460), 8, 4), "NO"),
    ("shown only", "IdleProgram/opengl_still_meters",
     idle(steady(500), steady(40), 100, 80), "-"),
    # The idle link: 0.01 % budget, one wake a second. The shape of its last verdicts: the floor
    # within the budget (0.0072 %), the link over it (0.0129 %), judged by the floor alone.
    ("link over its budget, the floor within it", "IdleLink",
     idle(steady(129), steady(72), 1, 1, 0.01, awake_us_per_wake=7,
          floor_awake_us_per_wake=7, extra_wakes=0), "NO"),
    ("link at 2.8 times a floor within the budget", "IdleLink",
     idle(steady(184), steady(65), 1, 1, 0.01, awake_us_per_wake=8,
          floor_awake_us_per_wake=7, extra_wakes=0), "NO"),
    ("link within its budget", "IdleLink",
     idle(steady(80), steady(72), 1, 1, 0.01, awake_us_per_wake=9,
          floor_awake_us_per_wake=7, extra_wakes=0), "yes"),
    # Its own work per wake grown from 7 to 16 us, unseen in the whole wake.
    ("link within its budget, its work per wake 2.3 times the bare loop's", "IdleLink",
     idle(steady(84), steady(80), 1, 1, 0.01, awake_us_per_wake=16,
          floor_awake_us_per_wake=7, extra_wakes=0), "NO"),
    ("link within its budget, its work per wake 1.6 times the bare loop's", "IdleLink",
     idle(steady(84), steady(80), 1, 1, 0.01, awake_us_per_wake=11,
          floor_awake_us_per_wake=7, extra_wakes=0), "yes"),
    ("link over a floor over its budget, within 1.2", "IdleLink",
     idle(steady(170), steady(150), 1, 1, 0.01, awake_us_per_wake=8,
          floor_awake_us_per_wake=7, extra_wakes=0), "yes"),
    ("link waking beyond the floor", "IdleLink",
     idle(steady(80), steady(72), 1.1, 1, 0.01, awake_us_per_wake=8,
          floor_awake_us_per_wake=7, extra_wakes=3), "NO"),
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
        case = idle(with_burst(110, 220), with_burst(55, 500), 100, 80, 0.5)
        report.derive_idle_figures(case)
        self.assertAlmostEqual(case["slice_cpu_percent"], 1.1)
        self.assertAlmostEqual(case["slice_floor_cpu_percent"], 0.44)
        self.assertAlmostEqual(case["ratio"], 2.2)
        self.assertAlmostEqual(case["floor_budget_ratio"], 0.88)
        self.assertAlmostEqual(case["over_floor"], 2.5)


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
