'use strict';
// Runs every unit test file in this one process, each as a suite named after its file.
// Each test builds its own page (see ../helpers/game.js), so the files share no state of the
// game; what they share is what Node loaded, jsdom above all, which a process per file loaded
// twenty times over and which was the better part of the suite's time. A file's top-level
// hooks are called inside its suite, so they reach its own tests only.
// One file alone: node --test test/unit/NAME.test.js
const fs = require('node:fs');
const path = require('node:path');
const { describe } = require('node:test');

for (const file of fs.readdirSync(__dirname).filter((f) => f.endsWith('.test.js')).sort()) {
  describe(file, () => { require(path.join(__dirname, file)); });
}
