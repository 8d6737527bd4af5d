'use strict';
// Lists every line of the game's scripts, other than the store's, that writes a
// member of the progress record: an assignment, an increment, a delete or a list
// change applied to a member named like one of the record's (or of its child and
// its settings), on any object. The member names are read from the store's own
// default record, so a new member or setting is checked with nothing to add here.
// It cannot see a write through an alias (`const b = rec.badges; b[k] = 1`), so
// do not write one. A line that writes an object of its own with such a member
// name says so with the comment "// not the record".
//
//   node test/tools/record-writes.js     prints the lines found; exits 1 if any
const fs = require('node:fs');
const path = require('node:path');
const { loadGame, ROOT } = require('../helpers/game');

const isMap = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// The names, from a default record of the store.
function members() {
  const rec = loadGame({ upTo: 'storage' }).KZ.store.get();
  const top = Object.keys(rec);
  const inner = Object.keys(rec.child).concat(Object.keys(rec.settings));
  const maps = top.filter((k) => isMap(rec[k])).concat(Object.keys(rec.settings).filter((k) => isMap(rec.settings[k])));
  const lists = top.filter((k) => Array.isArray(rec[k]));
  return { names: [...new Set(top.concat(inner))], maps, lists };
}

function pattern() {
  const m = members();
  const alt = (list) => '(' + list.join('|') + ')';
  return new RegExp('\\.' + alt(m.names) + '\\b(\\.[A-Za-z_$][A-Za-z0-9_$]*|\\[[^;=]*\\])* *([-+*/%]?=[^=]|\\+\\+|--)' +
    '|delete\\b[^;]*\\.' + alt(m.maps) + '\\b' +
    '|\\.' + alt(m.lists) + '\\.(push|unshift|splice|pop|shift|sort|reverse|fill)\\(');
}

// "file:line: text" of every such line in the game's scripts but storage.js.
function scan(re = pattern()) {
  const dir = path.join(ROOT, 'js');
  const found = [];
  for (const file of fs.readdirSync(dir).filter((f) => f.endsWith('.js') && f !== 'storage.js').sort()) {
    fs.readFileSync(path.join(dir, file), 'utf8').split('\n').forEach((line, i) => {
      if (re.test(line) && !line.includes('// not the record')) found.push(file + ':' + (i + 1) + ': ' + line.trim());
    });
  }
  return found;
}

if (require.main === module) {
  const found = scan();
  found.forEach((l) => console.log(l));
  process.exit(found.length ? 1 : 0);
}

module.exports = { members, pattern, scan };
