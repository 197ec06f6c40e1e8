// Writes tests/fixtures/quiztool/fsrs_expected.tsv: what an independent
// FSRS implementation, ts-fsrs (npm), schedules for a table of histories,
// so that the companion's scheduler (quiztool/fsrs.*) is checked against
// it. Not part of the build; run it again only to change the table:
//
//   dir=$(mktemp -d) && (cd "$dir" && npm install ts-fsrs@6.0.1)
//   NODE_PATH="$dir/node_modules" node tests/tools/fsrs_expected.mjs \
//     > tests/fixtures/quiztool/fsrs_expected.tsv
//
// The configuration is the companion's model: the published FSRS-6 default
// weights, no interval fuzz, long-term scheduling only (no learning steps,
// no same-day formula), maximum interval 36,500 days. A right answer is
// Good, a wrong one Again. Each try is given at noon UTC of its date, so
// the reference's elapsed days (whole UTC calendar days) are the whole
// calendar days between the dates.
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const paths = (process.env.NODE_PATH || "").split(":").filter(Boolean);
const tsfsrs = require(require.resolve("ts-fsrs", { paths }));
const { fsrs, createEmptyCard, Rating, FSRSVersion } = tsfsrs;

// A history: its name, the retention asked for, and its tries as
// [days after the first try, 1 right / 0 wrong].
const histories = [
  ["new right", 0.9, [[0, 1]]],
  ["new wrong", 0.9, [[0, 0]]],
  ["new wrong then right next day", 0.9, [[0, 0], [1, 1]]],
  ["same-day retries", 0.9, [[0, 0], [0, 0], [0, 1], [0, 1]]],
  ["right on each due date", 0.9, [[0, 1], [2, 1], [12, 1], [54, 1], [250, 1]]],
  ["lapse after a run", 0.9, [[0, 1], [3, 1], [14, 1], [60, 0], [61, 1], [70, 1]]],
  ["lapse same day as a right", 0.9, [[0, 1], [5, 1], [5, 0], [6, 1]]],
  ["long gap, right", 0.9, [[0, 1], [1, 1], [900, 1]]],
  ["long gap, wrong", 0.9, [[0, 1], [1, 1], [900, 0], [901, 1]]],
  ["early reviews", 0.9, [[0, 1], [1, 1], [2, 1], [3, 1], [4, 0], [5, 1]]],
  ["retention 0.8", 0.8, [[0, 1], [3, 1], [20, 0], [21, 1], [40, 1]]],
  ["retention 0.97", 0.97, [[0, 0], [1, 1], [2, 1], [5, 1], [9, 1]]],
  ["retention 0.7", 0.7, [[0, 1], [10, 1], [100, 1]]],
];

// Reviewed always on the due date: stability grows until it reaches the
// maximum interval.
{
  const tries = [[0, 1]];
  let day = 0;
  let card = createEmptyCard(dateOf(0));
  const f = fsrs({ request_retention: 0.9, maximum_interval: 36500, enable_fuzz: false,
                   enable_short_term: false });
  card = f.next(card, dateOf(0), Rating.Good).card;
  for (let i = 0; i < 14; ++i) {
    day += card.scheduled_days;
    tries.push([day, 1]);
    card = f.next(card, dateOf(day), Rating.Good).card;
  }
  histories.push(["up to the maximum interval", 0.9, tries]);
}

function dateOf(day) {
  return new Date(Date.UTC(2020, 0, 1, 12, 0, 0) + day * 86400000);
}

function isoDate(date) {
  return date.toISOString().slice(0, 10);
}

const lines = [
  `# ts-fsrs ${FSRSVersion.replace(/^v/, "")}: FSRS-6 default weights, no fuzz, long-term only, maximum interval 36500`,
  "# history\tretention\tdate\tright\tstability\tdifficulty\tinterval\tdue",
];
for (const [name, retention, tries] of histories) {
  const f = fsrs({ request_retention: retention, maximum_interval: 36500, enable_fuzz: false,
                   enable_short_term: false });
  let card = createEmptyCard(dateOf(0));
  for (const [day, right] of tries) {
    const when = dateOf(day);
    card = f.next(card, when, right ? Rating.Good : Rating.Again).card;
    lines.push([name, retention, isoDate(when), right, card.stability.toFixed(6),
                card.difficulty.toFixed(6), card.scheduled_days, isoDate(card.due)].join("\t"));
  }
}
process.stdout.write(lines.join("\n") + "\n");
