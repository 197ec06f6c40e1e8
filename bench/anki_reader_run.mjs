// The npm package anki-reader (0.3.0) reading a deck package: every card
// of every deck with its note's fields, which is what an import needs.
// deck_bench times this script beside veltrix-quiz import of the same
// package. anki-reader is looked for in ANKI_READER_DIR, else the
// working folder (bench/anki_reader.sh installs it and runs deck_bench):
//
//   mkdir /tmp/reader && cd /tmp/reader && npm install anki-reader@0.3.0
//   ANKI_READER_DIR=/tmp/reader node bench/anki_reader_run.mjs deck.apkg
import fs from 'fs';
import path from 'path';
import { createRequire } from 'module';
import { pathToFileURL } from 'url';

const require = createRequire(path.join(process.env.ANKI_READER_DIR || process.cwd(), 'package.json'));
const { readAnkiPackage } = await import(pathToFileURL(require.resolve('anki-reader')).href);
// It reads a Blob, as a browser gives it a file.
const { collection } = await readAnkiPackage(new Blob([fs.readFileSync(process.argv[2])]));
let fields = 0;
for (const deck of Object.values(collection.getDecks()))
  for (const card of Object.values(deck.getCards())) {
    const raw = card.getRawCard();
    fields += String(raw.flds ?? raw.fields ?? '').length;
  }
process.stdout.write(`${fields}\n`);
