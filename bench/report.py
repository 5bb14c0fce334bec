#!/usr/bin/env python3
"""Merges the benchmark executables' JSON results into one file and prints one table.

    report.py OUT.json RESULT.json...

Each case's ratio is measured in the same run as its reference; the target column says what the
ratio (or figure) should stay within, and whether it did.
"""
import json
import sys

# An idle program's share stays within its budget; where the wakes its polling prescribes cost
# more than the budget on their own on this machine (a wake's cost moves with the load and the
# virtualisation), the program adds at most a fifth to what those bare wakes cost in the same
# window.
WITHIN_BUDGET_OR_FLOOR = "ratio < 1, or over_floor <= 1.2 where floor_budget_ratio >= 1"


def within_budget_or_floor(c):
    return c["ratio"] < 1.0 or (c["floor_budget_ratio"] >= 1.0 and c["over_floor"] <= 1.2)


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
    "IdleLink": ("floor: the listener's 1 s read (over_floor)",
                 "over_floor <= 1.2, extra_wakes <= 1",
                 lambda c: c["over_floor"] <= 1.2 and c["extra_wakes"] <= 1),
    "ImageLoad": ("50 ms", "ratio < 1", lambda c: c["ratio"] < 1.0),
    "FirmwareUpload/": ("protocol's limit", "ratio <= 1.05", lambda c: c["ratio"] <= 1.05),
    "Startup/software_env": ("none: program_choice's reference", "-", None),
    "Startup/program_choice": ("Startup/software_env", "ratio <= 1.1 (memory, threads)",
                               lambda c: c["ratio"] <= 1.1),
    "Startup": ("none: shown only", "-", None),
    "IdleProgram/absent": ("none: the reference of over_absent", "-", None),
    "IdleProgram/moving_meters": ("3 % of one core; floor: 16 polling reads/s",
                                  WITHIN_BUDGET_OR_FLOOR, within_budget_or_floor),
    "IdleProgram/still_meters": ("0.5 % of one core; floor: 16 polling reads/s",
                                 WITHIN_BUDGET_OR_FLOOR, within_budget_or_floor),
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
         "over_floor", "raw_over_floor", "budget_ratio", "floor_budget_ratio", "proc_cpu_percent",
         "proc_wakes_per_s", "proc_us_per_wake", "proc_preempted_per_s", "floor_proc_us_per_wake",
         "mon_cpu_percent", "mon_wakes_per_s", "mon_us_per_wake", "device_cpu_percent",
         "over_absent_percent", "gui_cpu_percent", "gui_wakes_per_s", "rss_mb", "os_threads",
         "rss_ratio", "threads_ratio", "startup_over_ms", "limit_s", "frames", "startup_max_ms",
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


def main():
    out_path, inputs = sys.argv[1], sys.argv[2:]
    merged = {"context": None, "benchmarks": []}
    for path in inputs:
        with open(path) as f:
            data = json.load(f)
        executable = data["context"].get("executable", path).rsplit("/", 1)[-1]
        if merged["context"] is None:
            merged["context"] = data["context"]
        for case in data["benchmarks"]:
            case["executable"] = executable
            merged["benchmarks"].append(case)
    with open(out_path, "w") as f:
        json.dump(merged, f, indent=2)

    rows = [("case", "time", "figures", "ratio", "reference", "target", "met")]
    missed = 0
    for case in merged["benchmarks"]:
        name = case_name(case["name"])
        reference, target, check = target_of(name)
        if case.get("error_occurred"):
            rows.append((name, "-", case.get("error_message", "error"), "-", reference, target,
                         "ERROR"))
            missed += 1
            continue
        # A case that ran nothing (skipped): its label says why.
        if case.get("label") and not any(key in case for key in SHOWN + ["ratio"]):
            rows.append((name, "-", case["label"], "-", reference, target, "-"))
            continue
        time = duration(case["real_time"], case["time_unit"])
        keys = [key for key in SHOWN if key in case]
        keys += sorted((key for key in case if key.startswith("post_")),
                       key=lambda key: int(key.split("_")[1]))
        figures = " ".join(f"{key}={figure(case[key])}" for key in keys)
        # A case with a ratio may still say why a figure is missing.
        if case.get("label"):
            figures = f"{figures} ({case['label']})" if figures else case["label"]
        ratio = f"{case['ratio']:.3g}" if "ratio" in case else "-"
        met = "-"
        if check is not None:
            try:
                met = "yes" if check(case) else "NO"
            except KeyError as missing:
                met = f"NO: no {missing.args[0]} (reference not measured)"
            missed += met != "yes"
        rows.append((name, time, figures, ratio, reference, target, met))

    widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
    for index, row in enumerate(rows):
        print("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(row)).rstrip())
        if index == 0:
            print("  ".join("-" * w for w in widths))
    print(f"\n{len(rows) - 1} cases, {missed} missed their target; raw results in {out_path}")


if __name__ == "__main__":
    main()
