#!/usr/bin/env python3
"""Merges the benchmark executables' JSON results into one file and prints one table.

    report.py OUT.json RESULT.json...

Each case's ratio is measured in the same run as its reference; the target column says what the
ratio (or figure) should stay within, and whether it did.
"""
import json
import os
import statistics
import sys

# ---- Idle cases ----------------------------------------------------------------------------------
# An idle case's window is cut into slices, and in each slice the case's threads and its floor's
# are sampled at the same moments. The floor of the moving meters and of the idle link is bare
# threads woken as the rules prescribe; that of the still meters and of no device is a process of
# the program's size that takes the program's prescribed road (its threads, timers, state machines
# and wakes) and does nothing else, so that what the program takes beyond it is its own work. The
# benchmark gives per slice each one's time on a core per wake (us_per_wake_s<i>,
# floor_us_per_wake_s<i>), the same for the request processor's and the monitor's threads alone
# where their floor has them (proc_..., mon_...), and over the whole run the wakes a second of each
# and the budget. A run may hold several windows of slices one after the other (windows, 1 when
# absent). The judged figures are medians over the slices: a burst of a neighbour's work in a few
# slices moves neither the case nor its floor, and each slice's case stands beside the same slice's
# floor. A slice counts by its cost per wake, so that where a slice's edge falls among the wakes
# weighs nothing; the run's wakes a second turn it into a share of a core.
#   slice_cpu_percent        median of the case's time per wake, times its wakes a second
#   slice_floor_cpu_percent  the same of the floor
#   over_floor               median over the slices of the case's time per wake over the floor's
#                            in the same slice, times the case's wakes over the floor's; with
#                            several windows, the median of the windows' figures (a single window
#                            without a device swings from 0.9 to 1.6)
#   proc_over_floor, mon_over_floor  the same of one thread against its floor's
#   ratio, floor_budget_ratio  slice_cpu_percent and slice_floor_cpu_percent over the budget
#   awake_extra_us           (where the case's waits are known) its own work per wake, outside its
#                            waits, less the floor's, over the whole window: a few microseconds a
#                            wake, which a slice's edge between a wait's start and end would swamp


def sliced(case, key):
    """The per-slice values of a counter, in slice order (0 for a slice without wakes)."""
    return [case.get(f"{key}_s{index}", 0.0) for index in range(int(case.get("slices", 0)))]


def windows_of(values, windows):
    """The slices cut into their windows, in order."""
    size = len(values) // windows
    return [values[index * size:(index + 1) * size] for index in range(windows)]


def paired_median(values, floor_values, key):
    """Median over the slices where both have wakes of the case's figure over the floor's."""
    pairs = [(a, b) for a, b in zip(values, floor_values) if a > 0 and b > 0]
    if not pairs:
        raise KeyError(key)
    return statistics.median(a / b for a, b in pairs)


def positive_median(values, key):
    values = [v for v in values if v > 0]
    if not values:
        raise KeyError(key)
    return statistics.median(values)


def over_floor(case, prefix=""):
    """The case's (or one thread's, by prefix) time per wake over its floor's, times its wakes
    over the floor's: per window the median over its slices, then the median of the windows."""
    key = f"{prefix}us_per_wake"
    windows = int(case.get("windows", 1))
    floor_wakes = case[f"floor_{prefix}wakes_per_s"]
    if floor_wakes <= 0:
        raise KeyError(f"floor_{prefix}wakes_per_s")
    wakes = case[f"{prefix}wakes_per_s"] / floor_wakes
    return statistics.median(
        paired_median(values, floor_values, key) * wakes
        for values, floor_values in zip(windows_of(sliced(case, key), windows),
                                        windows_of(sliced(case, f"floor_{key}"), windows)))


def derive_idle_figures(case):
    """Adds the judged figures of an idle case (see above) to its counters, in place."""
    if int(case.get("slices", 0)) <= 0:
        return
    share = (positive_median(sliced(case, "us_per_wake"), "us_per_wake")
             * case["wakes_per_s"] / 1e4)
    floor_share = (positive_median(sliced(case, "floor_us_per_wake"), "floor_us_per_wake")
                   * case["floor_wakes_per_s"] / 1e4)
    case["slice_cpu_percent"] = share
    case["slice_floor_cpu_percent"] = floor_share
    case["over_floor"] = over_floor(case)
    for prefix in ("proc_", "mon_"):
        if f"floor_{prefix}us_per_wake_s0" in case:
            case[f"{prefix}over_floor"] = over_floor(case, prefix)
    if "awake_us_per_wake" in case and "floor_awake_us_per_wake" in case:
        case["awake_extra_us"] = case["awake_us_per_wake"] - case["floor_awake_us_per_wake"]
    if case.get("budget_percent", 0) > 0:
        case["ratio"] = share / case["budget_percent"]
        case["floor_budget_ratio"] = floor_share / case["budget_percent"]


# The rule of the cases beside a floor of bare threads: the share of a core within the budget
# (ratio < 1); where the floor alone takes the whole budget or more on this machine
# (floor_budget_ratio >= 1: a wake's cost moves with the load and the virtualisation), within
# `factor` times the floor (over_floor).
def budget_rule(factor):
    def check(c):
        if c["ratio"] < 1.0:
            return True
        return c["floor_budget_ratio"] >= 1.0 and c["over_floor"] <= factor

    return f"ratio < 1, or over_floor <= {factor:g} where floor_budget_ratio >= 1", check


# The rule of the cases beside a floor that takes their road: within `factor` times the floor, and
# each thread named within `thread_factor` times its floor's. The budget, where there is one, is
# shown only: the road alone may take it on this machine.
def road_rule(factor, threads=(), thread_factor=None):
    lines = [f"over_floor <= {factor:g}"]
    lines += [f"{prefix}over_floor <= {thread_factor:g}" for prefix in threads]

    def check(c):
        return (c["over_floor"] <= factor
                and all(c[f"{prefix}over_floor"] <= thread_factor for prefix in threads))

    return ", ".join(lines), check


MOVING_TEXT, MOVING_CHECK = budget_rule(1.2)
STILL_TEXT, STILL_CHECK = road_rule(1.25, ("proc_", "mon_"), 1.3)
ABSENT_TEXT, ABSENT_CHECK = road_rule(1.25)
LINK_TEXT, LINK_SHARE_CHECK = budget_rule(1.2)
# The idle link's own work in each wake (its time awake, outside the read's wait) beside the bare
# loop's: the wait dominates a wake's cost, so a line on the whole wake alone would let the work
# in it grow several times unseen. Some microseconds a wake either way, on memory that a second's
# sleep left cold: within the bare loop's and 10 us.
LINK_AWAKE_EXTRA_US = 10.0


def link_check(c):
    return (LINK_SHARE_CHECK(c) and c["extra_wakes"] <= 1
            and c["awake_extra_us"] <= LINK_AWAKE_EXTRA_US)


# Case name prefix: (reference of the ratio, target text, check on the counters). The first
# prefix that matches holds. A check that needs a counter the case does not have (its reference
# was not measured in this run) fails.
TARGETS = {
    "Crc32/": ("zlib crc32 throughput", "ratio >= 0.5", lambda c: c["ratio"] >= 0.5),
    "Crc16/": ("none: throughput shown only", "-", None),
    "Crc8/": ("none: throughput shown only", "-", None),
    "Encode/": ("wire time at 115200", "-", None),
    "Decode/": ("wire time at 115200", "-", None),
    "ReceiveParseGrowth/": ("same kind of bytes at half the size", "ratio < 3",
                            lambda c: c["ratio"] < 3.0),
    "ReadPathFloor": ("none: RoundTrip's reference", "-", None),
    "RoundTrip": ("ReadPathFloor (link's own time over its median)", "ratio < 2",
                  lambda c: c["ratio"] < 2.0),
    "WriteRate": ("1/interval (100/s)", "ratio >= 0.95", lambda c: c["ratio"] >= 0.95),
    "PostUnmergeable": ("posting a tenth", "ratio <= 10", lambda c: c["ratio"] <= 10.0),
    "IdleLink": ("0.01 % of one core; floor: the listener's 1 s read",
                 f"{LINK_TEXT}; extra_wakes <= 1, awake_extra_us <= {LINK_AWAKE_EXTRA_US:g}",
                 link_check),
    "ImageLoad": ("50 ms", "ratio < 1", lambda c: c["ratio"] < 1.0),
    "FirmwareUpload/": ("protocol's limit", "ratio <= 1.05", lambda c: c["ratio"] <= 1.05),
    "Startup/software_env": ("none: program_choice's reference", "-", None),
    "Startup/program_choice": ("Startup/software_env", "ratio <= 1.1 (memory, threads)",
                               lambda c: c["ratio"] <= 1.1),
    "Startup": ("none: shown only", "-", None),
    "IdleProgram/absent": ("floor: the road without a device (a 250 ms check on a thread of its "
                           "own); the reference of over_absent", ABSENT_TEXT, ABSENT_CHECK),
    "IdleProgram/moving_meters": ("3 % of one core; floor: 16 polling reads/s",
                                  MOVING_TEXT, MOVING_CHECK),
    "IdleProgram/still_meters": ("floor: the main screen's polling road; 0.5 % of one core "
                                 "shown only", STILL_TEXT, STILL_CHECK),
    "IdleProgram/": ("none: shown only", "-", None),
    "EqCurve": ("same sums in double; scipy_ratio: sosfreqz",
                "curve_ms < 16 (one frame), scipy_ratio <= 1",
                lambda c: c["curve_ms"] < 16.0 and c["scipy_ratio"] <= 1.0),
    "XmlReadRecords": ("file size", "peak_ratio < 10", lambda c: c["peak_ratio"] < 10.0),
    "XmlReadGrowth/": ("same shape at half the size", "ratio < 3", lambda c: c["ratio"] < 3.0),
}

# Counters shown beside the time, in this order when present; then every "post_" counter.
SHOWN = ["median_ms", "p99_ms", "device_median_ms", "device_p99_ms", "simulated_median_ms",
         "overhead_median_ms", "overhead_p99_ms", "link_median_ms", "floor_median_ms", "writes_per_s",
         "write_step_ms", "allowed_per_s", "cpu_percent", "sim_cpu_percent",
         "with_sim_cpu_percent", "wakes_per_s", "us_per_wake", "wait_us_per_wake",
         "awake_us_per_wake", "floor_cpu_percent", "floor_wakes_per_s", "floor_us_per_wake",
         "floor_wait_us_per_wake", "floor_awake_us_per_wake", "extra_wakes",
         "slice_cpu_percent", "slice_floor_cpu_percent", "over_floor", "awake_extra_us",
         "floor_budget_ratio", "proc_cpu_percent",
         "proc_wakes_per_s", "proc_us_per_wake", "proc_preempted_per_s", "floor_proc_wakes_per_s",
         "floor_proc_us_per_wake", "proc_over_floor", "mon_cpu_percent", "mon_wakes_per_s",
         "mon_us_per_wake", "floor_mon_wakes_per_s", "floor_mon_us_per_wake", "mon_over_floor",
         "windows", "device_cpu_percent", "floor_rss_mb",
         "over_absent_percent", "gui_cpu_percent", "gui_wakes_per_s", "rss_mb", "os_threads",
         "rss_ratio", "threads_ratio", "startup_over_ms", "limit_s", "frames", "uploads",
         "startup_max_ms",
         "bytes_per_second", "curve_ms", "scipy_ratio", "peak_ratio",
         "single_ms", "doubled_ms"]


def target_of(name):
    for prefix, target in TARGETS.items():
        if name.startswith(prefix):
            return target
    return ("-", "-", None)


def figure(value):
    if abs(value) >= 1e9:
        return f"{value / 1e9:.2f}G"
    if abs(value) >= 1e6:
        return f"{value / 1e6:.1f}M"
    if abs(value) >= 1000:
        return f"{value:.0f}"
    return f"{value:.3g}"


def case_name(name):
    parts = [p for p in name.split("/")
             if p not in ("manual_time", "real_time") and not p.startswith("iterations:")]
    return "/".join(parts)


def duration(value, unit):
    seconds = value * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[unit]
    for scale, suffix in ((1.0, "s"), (1e-3, "ms"), (1e-6, "us")):
        if seconds >= scale:
            return f"{seconds / scale:.4g} {suffix}"
    return f"{seconds / 1e-9:.4g} ns"


def verdict(name, case):
    """The met column of a case that ran: "yes", "NO" (with what was missing) or "-" without a
    target. Adds an idle case's judged figures to its counters first."""
    _, _, check = target_of(name)
    try:
        derive_idle_figures(case)
        if check is None:
            return "-"
        return "yes" if check(case) else "NO"
    except KeyError as missing:
        return f"NO: no {missing.args[0]} (reference not measured)"


def merged_results(inputs):
    """The cases of every benchmark's output, each named by its executable. A benchmark whose
    filter matched none of its cases leaves an empty file: it ran nothing, which is no error."""
    merged = {"context": None, "benchmarks": []}
    for path in inputs:
        if os.path.getsize(path) == 0:
            continue
        with open(path) as f:
            data = json.load(f)
        executable = data["context"].get("executable", path).rsplit("/", 1)[-1]
        if merged["context"] is None:
            merged["context"] = data["context"]
        for case in data["benchmarks"]:
            case["executable"] = executable
            merged["benchmarks"].append(case)
    return merged


def main():
    out_path, inputs = sys.argv[1], sys.argv[2:]
    merged = merged_results(inputs)
    with open(out_path, "w") as f:
        json.dump(merged, f, indent=2)

    rows = [("case", "time", "figures", "ratio", "reference", "target", "met")]
    missed = 0
    for case in merged["benchmarks"]:
        name = case_name(case["name"])
        reference, target, _ = target_of(name)
        if case.get("error_occurred"):
            rows.append((name, "-", case.get("error_message", "error"), "-", reference, target,
                         "ERROR"))
            missed += 1
            continue
        # A case that ran nothing (skipped): its label says why.
        if case.get("label") and not any(key in case for key in SHOWN + ["ratio", "slices"]):
            rows.append((name, "-", case["label"], "-", reference, target, "-"))
            continue
        met = verdict(name, case)
        missed += met not in ("yes", "-")
        time = duration(case["real_time"], case["time_unit"])
        keys = [key for key in SHOWN if key in case]
        keys += sorted((key for key in case if key.startswith("post_")),
                       key=lambda key: int(key.split("_")[1]))
        figures = " ".join(f"{key}={figure(case[key])}" for key in keys)
        # A case with a ratio may still say why a figure is missing.
        if case.get("label"):
            figures = f"{figures} ({case['label']})" if figures else case["label"]
        ratio = f"{case['ratio']:.3g}" if "ratio" in case else "-"
        rows.append((name, time, figures, ratio, reference, target, met))

    widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
    for index, row in enumerate(rows):
        print("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(row)).rstrip())
        if index == 0:
            print("  ".join("-" * w for w in widths))
    print(f"\n{len(rows) - 1} cases, {missed} missed their target; raw results in {out_path}")


if __name__ == "__main__":
    main()
