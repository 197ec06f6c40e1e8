// Writes tests/fixtures/quiztool/fsrs7_expected.tsv: what ts-fsrs 6's
// FSRS-7 model (npm ts-fsrs, models/fsrs-7, its default weights) gives for
// a table of histories, so that quiztool/schedule/fsrs7.* is checked
// against it try by try. Not part of the build; run it again only to
// change the table:
//
//   dir=$(mktemp -d) && (cd "$dir" && npm install ts-fsrs@6.0.1)
//   NODE_PATH="$dir/node_modules" node tests/tools/fsrs7_expected.mjs \
//     > tests/fixtures/quiztool/fsrs7_expected.tsv
//
// A right answer is Good, a wrong one Again; the time between two tries is
// the seconds between their time stamps, in fractional days.
import { createRequire } from "node:module";
import { dirname, join } from "node:path";

const require = createRequire(import.meta.url);
const paths = (process.env.NODE_PATH || "").split(":").filter(Boolean);
const main = require.resolve("ts-fsrs", { paths });
const pkg = require(join(dirname(main), "..", "package.json"));
const { FSRS7Algorithm, FSRS7_DEFAULT_WEIGHTS, FSRS7_MODEL_BOUNDS } =
  await import(join(dirname(main), "models", "fsrs-7.mjs"));

// A history: its name, the retention asked for, and its tries as
// [seconds after the first try, 1 right / 0 wrong].
const M = 60, H = 3600, D = 86400;
const histories = [
  ["new right", 0.9, [[0, 1]]],
  ["new wrong", 0.9, [[0, 0]]],
  ["same-minute retries", 0.9, [[0, 0], [20, 0], [45, 1], [70, 1]]],
  ["retry game: wrong, right ten minutes on, right next day", 0.9, [[0, 0], [10 * M, 1], [D + 3 * H, 1]]],
  ["right at growing gaps", 0.9, [[0, 1], [2 * D, 1], [9 * D + 5 * H, 1], [40 * D, 1], [160 * D + 17, 1]]],
  ["lapse after a long gap, then relearnt the same day", 0.9,
    [[0, 1], [3 * D, 1], [400 * D, 0], [400 * D + 5 * M, 0], [400 * D + 30 * M, 1], [401 * D, 1]]],
  ["lapses in a row", 0.8, [[0, 1], [D, 0], [2 * D, 0], [3 * D + 7 * H, 0], [10 * D, 1]]],
  ["reviewed early, twice an hour", 0.95, [[0, 1], [H, 1], [2 * H, 1], [3 * H, 1], [D, 1]]],
  ["a decade away", 0.9, [[0, 1], [5 * D, 1], [3650 * D, 0], [3650 * D + 1, 1]]],
  ["right many times, seconds to years", 0.85,
    [[0, 1], [1, 1], [61, 1], [H, 1], [D, 1], [7 * D, 1], [60 * D, 1], [700 * D, 1], [2000 * D, 1]]],
];

const model = new FSRS7Algorithm(FSRS7_DEFAULT_WEIGHTS, FSRS7_MODEL_BOUNDS);
const out = [
  `# ${pkg.name} ${pkg.version}, models/fsrs-7, default weights`,
  "# history\tretention\tseconds\tright\tstability\tstability_fast\tdifficulty\tretrievability_before\tinterval_days",
];
const f = (x) => x.toFixed(8);
for (const [name, retention, tries] of histories) {
  let state = null;
  let last = 0;
  for (const [at, right] of tries) {
    const elapsed = (at - last) / 86400;
    const before = state === null ? 1 : model.curve(elapsed, state).retrievability;
    state = model.next_state(state, elapsed, right ? 3 : 1);
    const interval = model.next_interval(state, retention);
    out.push([name, retention, at, right, f(state.stability), f(state.stabilityFast),
      f(state.difficulty), f(before), f(interval)].join("\t"));
    last = at;
  }
}
console.log(out.join("\n"));
