// The reference optimizer's figures on the fixture histories: its fit
// (computeParameters, short-term off) and its evaluation (log loss and
// binned RMSE) of the defaults, of its fit and of the vector the history
// was drawn from. Written to tests/fixtures/quiztool/fsrs_fit_reference.tsv;
// the unit tests compare with that file, so no test needs node.
//
//   dir=$(mktemp -d) && (cd "$dir" && npm install @open-spaced-repetition/binding@0.5.0)
//   NODE_PATH="$dir/node_modules" node tests/tools/fsrs_fit_reference.mjs > tests/fixtures/quiztool/fsrs_fit_reference.tsv
//   NODE_PATH=... node tests/tools/fsrs_fit_reference.mjs evaluate NAME w0,w1,...,w20
//   NODE_PATH=... node tests/tools/fsrs_fit_reference.mjs time NAME   (seconds of one fit)
import { createRequire } from 'node:module';
import { generate, FIXTURES, KNOWN } from './fsrs_fit_history.mjs';

const require = createRequire(import.meta.url);
const binding = require('@open-spaced-repetition/binding');
const { computeParameters, FSRSBinding, FSRSBindingItem, FSRSBindingReview } = binding;

const DEFAULTS = [0.212, 1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001, 1.8722, 0.1666,
  0.796, 1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542];

// One item per try after a card's first that comes a day or more after the
// one before it: the card's reviews up to that try, in the order of the tries.
export function itemsOf(tries) {
  const reviews = new Map();
  const items = [];
  for (const t of tries) {
    let card = reviews.get(t.card);
    if (!card) reviews.set(t.card, card = { last: t.day, list: [] });
    const delta = card.list.length === 0 ? 0 : Math.max(0, t.day - card.last);
    card.last = Math.max(card.last, t.day);
    card.list.push([t.right ? 3 : 1, delta]);
    if (card.list.length > 1 && delta > 0)
      items.push(new FSRSBindingItem(card.list.map(([r, d]) => new FSRSBindingReview(r, d))));
  }
  return items;
}

// A checksum of the tries, so that a generator elsewhere can show it drew the same.
function checksum(tries) {
  let h = 0;
  for (const t of tries) h = (Math.imul(h, 31) + t.card * 7919 + t.day * 3 + t.right) >>> 0;
  return h;
}

const fmt = (x) => Number(x).toPrecision(9);
const evaluate = (items, w) => new FSRSBinding(w).evaluate(items);

const [mode, name, vector] = process.argv.slice(2);
if (mode === 'evaluate') {
  const items = itemsOf(generate(name));
  const e = evaluate(items, vector.split(',').map(Number));
  console.log(`${fmt(e.logLoss)}\t${fmt(e.rmseBins)}`);
} else if (mode === 'time') {
  const items = itemsOf(generate(name));
  const start = process.hrtime.bigint();
  await computeParameters(items, { enableShortTerm: false });
  console.log((Number(process.hrtime.bigint() - start) / 1e9).toFixed(3));
} else {
  const { readFileSync } = await import('node:fs');
  const { dirname, join } = await import('node:path');
  const main = require.resolve('@open-spaced-repetition/binding');
  const pkg = JSON.parse(readFileSync(join(dirname(main), '..', 'package.json'), 'utf8'));
  console.log(`# ${pkg.name} ${pkg.version}: computeParameters(items, {enableShortTerm: false}) and evaluate`);
  console.log('# fixture\twhat\tvalues');
  for (const fixture of Object.keys(FIXTURES)) {
    const tries = generate(fixture);
    const items = itemsOf(tries);
    console.log(`${fixture}\thistory\t${tries.length}\t${items.length}\t${checksum(tries)}`);
    const fit = await computeParameters(items, { enableShortTerm: false });
    console.log(`${fixture}\tfit\t${fit.map(fmt).join(',')}`);
    for (const [what, w] of [['defaults', DEFAULTS], ['fit', fit], ['known', KNOWN]]) {
      const e = evaluate(items, w);
      console.log(`${fixture}\tevaluate_${what}\t${fmt(e.logLoss)}\t${fmt(e.rmseBins)}`);
    }
  }
}
