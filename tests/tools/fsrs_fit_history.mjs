// The answer histories the optimizer is fitted to, drawn from FSRS-6 with a
// known parameter vector: each card's first try on a random day, then a try
// at each interval the model gives for 90% recall (jittered), right with the
// model's recall probability; after a wrong answer, now and then a retry the
// same day (right 85% of the time). The same generator, step for step, is
// tests/unit/fsrs_fit_history.h: both print the same tries for a seed.
//
//   node tests/tools/fsrs_fit_history.mjs known|sparse|large > FILE.tsv
// Each line: card, day, right (1) or wrong (0), in the order they were made.

export const KNOWN = [0.4, 1.0, 3.2, 10.0, 6.0, 0.9, 2.5, 0.02, 1.6, 0.2, 0.9, 1.6, 0.08, 0.3,
  1.5, 0.6, 1.9, 0, 0, 0, 0.2];

export const FIXTURES = {
  // name: seed, cards, tries per card (at most), interval stretch, first days
  known: { seed: 7n, cards: 3000, tries: 12, stretch: 1.0, span: 200 },
  sparse: { seed: 11n, cards: 4000, tries: 3, stretch: 3.0, span: 400 },
  large: { seed: 13n, cards: 20000, tries: 20, stretch: 1.0, span: 365 },
};

const MASK = (1n << 64n) - 1n;
class SplitMix {
  constructor(seed) { this.state = seed & MASK; }
  next() {
    this.state = (this.state + 0x9E3779B97F4A7C15n) & MASK;
    let z = this.state;
    z = ((z ^ (z >> 30n)) * 0xBF58476D1CE4E5B9n) & MASK;
    z = ((z ^ (z >> 27n)) * 0x94D049BB133111EBn) & MASK;
    return z ^ (z >> 31n);
  }
  uniform() { return Number(this.next() >> 11n) / 9007199254740992; }
}

function curve(w, t, s) {
  const decay = -w[20];
  const factor = Math.exp(Math.log(0.9) / decay) - 1;
  return Math.pow(1 + factor * t / s, decay);
}

function interval(w, s) {
  const decay = -w[20];
  const factor = Math.exp(Math.log(0.9) / decay) - 1;
  return s / factor * (Math.pow(0.9, 1 / decay) - 1);
}

function step(w, state, t, rating) {
  const clamp = (x, lo, hi) => Math.min(Math.max(x, lo), hi);
  const s = state.s, d = state.d;
  let ns;
  if (t === 0) {
    ns = s;  // w17 ... w19 are 0: a same-day try keeps the stability
  } else {
    const r = curve(w, t, s);
    if (rating === 1) {
      ns = Math.min(w[11] * Math.pow(d, -w[12]) * (Math.pow(s + 1, w[13]) - 1) *
        Math.exp((1 - r) * w[14]), s);
    } else {
      ns = s * (1 + Math.exp(w[8]) * (11 - d) * Math.pow(s, -w[9]) *
        (Math.exp((1 - r) * w[10]) - 1));
    }
  }
  const easy = w[4] - Math.exp(3 * w[5]) + 1;
  const next = d + (10 - d) * (-w[6] * (rating - 3)) / 9;
  const nd = clamp(w[7] * (easy - next) + next, 1, 10);
  return { s: clamp(ns, 0.001, 36500), d: nd };
}

export function generate(name) {
  const f = FIXTURES[name];
  const w = KNOWN;
  const random = new SplitMix(f.seed);
  const events = [];  // [day, card, order, right]
  for (let card = 0; card < f.cards; ++card) {
    let day = Math.floor(random.uniform() * f.span);
    let order = 0;
    const firstRight = random.uniform() < 0.6;
    const rating0 = firstRight ? 3 : 1;
    let state = { s: w[rating0 - 1], d: Math.min(Math.max(w[4] - Math.exp(w[5] * (rating0 - 1)) + 1, 1), 10) };
    events.push([day, card, order++, firstRight ? 1 : 0]);
    let lastRight = firstRight;
    for (let n = 1; n < f.tries; ++n) {
      let t;
      let right;
      if (!lastRight && random.uniform() < 0.3) {
        t = 0;
        right = random.uniform() < 0.85;
      } else {
        const jitter = 0.5 + random.uniform();
        t = Math.max(1, Math.round(interval(w, state.s) * jitter * f.stretch));
        right = random.uniform() < curve(w, t, state.s);
      }
      day += t;
      state = step(w, state, t, right ? 3 : 1);
      events.push([day, card, order++, right ? 1 : 0]);
      lastRight = right;
    }
  }
  events.sort((a, b) => a[0] - b[0] || a[1] - b[1] || a[2] - b[2]);
  return events.map(([day, card, , right]) => ({ card, day, right }));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const name = process.argv[2];
  if (!FIXTURES[name]) {
    console.error('usage: fsrs_fit_history.mjs known|sparse|large');
    process.exit(2);
  }
  const out = generate(name).map(t => `${t.card}\t${t.day}\t${t.right}`).join('\n') + '\n';
  process.stdout.write(out);
}
