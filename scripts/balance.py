#!/usr/bin/env python3
"""The balance report: every level played by the autopilot, fresh (a process that starts at that
level) and in sequence (one process per seed from level 1, retrying lost levels as a player
would), for each seed; then the novice on the first levels.

    scripts/balance.py [--seeds 1-20] [--skill fair] [--levels N] [--jobs 6] [--out FILE]

Prints a Markdown report; its last line is the summary
    balance: fair wins W% (levels 2-N), novice wins V% of level 1, median level M s, computer teams win C%
"""

import argparse
import concurrent.futures
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
LINE = re.compile(r"^level (\d+): (win|loss|timeout) after ([\d.]+) s, bricks laid player (\d+) enemy1 (\d+) "
                  r"enemy2 (\d+) enemy3 (\d+)")
NOVICE_LEVELS = 5  # the novice plays the first levels too, as a newcomer would meet them


def parse_seeds(text):
    seeds = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-", 1)
            seeds.extend(range(int(a), int(b) + 1))
        elif part:
            seeds.append(int(part))
    if not seeds:
        raise argparse.ArgumentTypeError(f"no seeds in '{text}'")
    return seeds


def level_count():
    with open(os.path.join(ROOT, "content", "assets", "LevelManager.asset.json"), encoding="utf-8") as f:
        return len(json.load(f)["scenes"])


def run(exe, args, stop_after_level=None):
    """Runs the game headless in a profile of its own; returns the level lines as dicts."""
    profile = tempfile.mkdtemp(prefix="brick-balance-")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    out = []
    try:
        p = subprocess.Popen([exe, "--headless", "--profile", profile] + args, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True, env=env)
        for line in p.stdout:
            m = LINE.match(line)
            if not m:
                continue
            r = dict(level=int(m.group(1)), outcome=m.group(2), seconds=float(m.group(3)),
                     laid=[int(m.group(i)) for i in range(4, 8)])
            out.append(r)
            if stop_after_level and r["level"] >= stop_after_level and r["outcome"] == "win":
                p.kill()
                break
        p.wait()
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    return out


def jobs_for(exe, seeds, skill, levels, novice_levels):
    jobs = []
    for seed in seeds:
        for level in range(1, levels + 1):
            jobs.append(("fresh", skill, seed, level,
                         ["--start-level", str(level), "--levels", "1", "--seed", str(seed), "--skill", skill], None))
        # In sequence: from level 1 until the last level is won (a lost level is played again).
        jobs.append(("sequence", skill, seed, 0, ["--levels", str(levels * 4), "--seed", str(seed), "--skill", skill],
                     levels))
        if skill != "novice":
            for level in range(1, novice_levels + 1):
                jobs.append(("fresh", "novice", seed, level,
                             ["--start-level", str(level), "--levels", "1", "--seed", str(seed), "--skill", "novice"],
                             None))
    return jobs


def pct(n, d):
    return 100.0 * n / d if d else 0.0


def table(rows, levels, title):
    lines = [f"### {title}", "",
             "| level | plays | player wins | computer teams win | timeouts | median s | min s | max s "
             "| bricks laid: player / enemy1 / enemy2 / enemy3 (mean) |",
             "|---:|---:|---:|---:|---:|---:|---:|---:|---|"]
    for level in range(1, levels + 1):
        rs = [r for r in rows if r["level"] == level]
        if not rs:
            continue
        n = len(rs)
        wins = sum(r["outcome"] == "win" for r in rs)
        losses = sum(r["outcome"] == "loss" for r in rs)
        timeouts = n - wins - losses
        secs = [r["seconds"] for r in rs]
        laid = [statistics.mean(r["laid"][k] for r in rs) for k in range(4)]
        lines.append(f"| {level} | {n} | {wins}/{n} | {losses}/{n} | {timeouts} | {statistics.median(secs):.1f} "
                     f"| {min(secs):.1f} | {max(secs):.1f} | {' / '.join(f'{x:.0f}' for x in laid)} |")
    lines.append("")
    return lines


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--seeds", type=parse_seeds, default=parse_seeds("1-20"))
    ap.add_argument("--skill", choices=["novice", "fair", "strong"], default="fair")
    ap.add_argument("--levels", type=int, default=0, help="levels to play (default: all shipped)")
    ap.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1))
    ap.add_argument("--exe", default=os.path.join(ROOT, "build", "brick-isles"))
    ap.add_argument("--out", help="also write the report to this file")
    ap.add_argument("--content", help="content folder for the game (default: the game's own)")
    ap.add_argument("--no-sequence", action="store_true", help="fresh plays only (quicker)")
    ap.add_argument("--raw", help="append each run's results to this file as JSON lines")
    ap.add_argument("--from-raw", help="make the report from a --raw file instead of playing")
    a = ap.parse_args()
    if not a.from_raw and not os.access(a.exe, os.X_OK):
        sys.exit(f"balance: no executable at {a.exe} (build first: cmake --build build)")
    levels = a.levels or level_count()
    novice_levels = min(NOVICE_LEVELS, levels)
    jobs = jobs_for(a.exe, a.seeds, a.skill, levels, novice_levels)
    if a.content:
        jobs = [j[:4] + (j[4] + ["--content", a.content],) + j[5:] for j in jobs]
    if a.no_sequence:
        jobs = [j for j in jobs if j[0] != "sequence"]
    # Longest first, so the pool does not end on one long run.
    jobs.sort(key=lambda j: (j[0] != "sequence", -j[3]))
    results = {}
    if a.from_raw:
        with open(a.from_raw, encoding="utf-8") as raw:
            for line in raw:
                d = json.loads(line)
                results[tuple(d["run"])] = d["results"]
        a.seeds = sorted({k[2] for k in results}) or a.seeds
        jobs = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        futures = {pool.submit(run, a.exe, j[4], j[5]): j for j in jobs}
        done = 0
        for f in concurrent.futures.as_completed(futures):
            results[futures[f][:4]] = f.result()
            if a.raw:
                with open(a.raw, "a", encoding="utf-8") as raw:
                    raw.write(json.dumps({"run": futures[f][:4], "results": f.result()}) + "\n")
            done += 1
            print(f"\r{done}/{len(jobs)} runs", end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)

    def rows(mode, skill):
        out = []
        for key, rs in results.items():
            if key[0] == mode and key[1] == skill:
                out.extend(r for r in rs if r["level"] <= levels)
        return out

    fresh, seq, novice = rows("fresh", a.skill), rows("sequence", a.skill), rows("fresh", "novice")
    report = [f"# Balance report", "",
              f"The autopilot ({a.skill}) on every level, seeds {a.seeds[0]}-{a.seeds[-1]} "
              f"({len(a.seeds)} seeds): fresh (a process started at that level) and in sequence "
              f"(one run from level 1, lost levels played again). Regenerate with "
              f"`scripts/balance.sh {a.seeds[0]}-{a.seeds[-1]} {a.skill}`.", ""]
    report += table(fresh, levels, f"{a.skill}, fresh")
    if seq:
        report += table(seq, levels, f"{a.skill}, in sequence")
    if a.skill != "novice" and novice:
        report += table(novice, novice_levels, "novice, fresh")
    else:
        novice = fresh

    main_rows = [r for r in fresh + seq if r["level"] >= 2]
    w = pct(sum(r["outcome"] == "win" for r in main_rows), len(main_rows))
    c = pct(sum(r["outcome"] == "loss" for r in main_rows), len(main_rows))
    first = [r for r in novice if r["level"] == 1]
    v = pct(sum(r["outcome"] == "win" for r in first), len(first))
    early = [r for r in novice if 2 <= r["level"] <= 5]
    v25 = pct(sum(r["outcome"] == "win" for r in early), len(early))
    m = statistics.median(r["seconds"] for r in main_rows) if main_rows else 0.0
    one = [r["seconds"] for r in fresh + seq if r["level"] == 1]
    m1 = statistics.median(one) if one else 0.0
    n1 = [r["seconds"] for r in first]
    report += ["## Targets", "",
               f"- {a.skill} wins {w:.0f}% of levels 2-{levels} (target 60-90%), computer teams {c:.0f}%",
               f"- novice wins {v:.0f}% of level 1 (target at least 90%) and {v25:.0f}% of levels 2-5 "
               f"(target at least 40%)",
               f"- median level 2-{levels}: {m:.0f} s (target 60-180 s); level 1: {m1:.0f} s for the {a.skill} "
               f"autopilot, {statistics.median(n1) if n1 else 0:.0f} s for the novice (target 30-90 s)", ""]
    summary = (f"balance: {a.skill} wins {w:.0f}% (levels 2-{levels}), novice wins {v:.0f}% of level 1, "
               f"median level {m:.0f} s, computer teams win {c:.0f}%")
    report.append(summary)
    text = "\n".join(report) + "\n"
    sys.stdout.write(text)
    if a.out:
        with open(a.out, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
