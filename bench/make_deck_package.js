// Writes the deck benchmark's package with an independent writer of the
// format, the npm package anki-apkg-export 4.0.3 (SQLite through sql.js,
// the zip through jszip): the same vocabulary as deck_bench's own package.
//
//   mkdir /tmp/apkg && cd /tmp/apkg && npm install anki-apkg-export@4.0.3
//   node make_deck_package.js /tmp/apkg OUT.apkg NOTES
//
// bench/fixtures/vocabulaire_5000.apkg is its output for 5000 notes (40 s:
// the library's time grows with the square of the notes, so 30,000 would
// take half an hour).
const fs = require('fs');
const path = require('path');
const NodeModule = require('module');

// The sql.js it uses has a heap of 16 MB, fixed when it loads, and a few
// thousand notes fill it. It is loaded here first with a larger heap, its
// code otherwise as it is, so that the library finds it loaded.
const exporter = require.resolve('anki-apkg-export', { paths: [process.argv[2]] });
const sqlJs = require.resolve('sql.js', { paths: [path.dirname(exporter), process.argv[2]] });
const heap = 'var Module=typeof Module!=="undefined"?Module:{};';
const source = fs.readFileSync(sqlJs, 'utf8');
if (!source.includes(heap)) throw new Error(`${sqlJs} is not the sql.js this script knows`);
const loaded = new NodeModule(sqlJs, module);
loaded.filename = sqlJs;
loaded.paths = NodeModule._nodeModulePaths(path.dirname(sqlJs));
loaded._compile(source.replace(heap, 'var Module={TOTAL_MEMORY:1024*1024*1024};'), sqlJs);
loaded.loaded = true;
require.cache[sqlJs] = loaded;
// Its notice of a deprecated call, once a note, is left out.
console.warn = () => {};

const AnkiExport = require(exporter).default;

const words = ['Stra\u00dfe', 'caf\u00e9', '\u00e9l\u00e8ve', 'gar\u00e7on', 'for\u00eat',
  'Sch\u00fcler', 'M\u00e4dchen', 'na\u00efve', '\u00d6l', '\u00fcber', 'd\u00e9j\u00e0',
  'No\u00ebl', 'h\u00f4tel', 'cr\u00e8me', 'Haus', 'maison'];
let seed = 1;
const word = () => {
  seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
  return words[(seed >>> 16) % words.length];
};
const notes = Number(process.argv[4]);
const apkg = new AnkiExport('Vocabulaire');
for (let k = 1; k <= notes; ++k) {
  const front = `la question ${k} : ${word()} ${word()}`;
  apkg.addCard(front, `${word()} ${word()} ${word()}`);
}
apkg.save().then((zip) => {
  fs.writeFileSync(process.argv[3], zip, 'binary');
});
