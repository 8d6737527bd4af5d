#!/usr/bin/env node
// Lists the functions of the game's scripts by length in lines, longest first:
//   node test/tools/fn-lengths.js [--over N] [files...]   (default: uygulama/js/*.js)
// A function's length runs from the line of its `function` keyword or arrow to
// the line of its closing brace; nested functions count inside their parents too;
// the wrapper of each module is left out.
// Strings, template texts, comments and regular expressions are blanked first,
// so braces inside them do not count; an arrow with a bare expression body has
// no braces and is left out.
'use strict';
const fs = require('fs');
const path = require('path');

function blank(src) {
  const out = src.split('');
  let i = 0;
  let last = ''; // the last significant character of code, to tell a regex from a division
  const wipe = (from, to) => { for (let k = from; k < to; k++) if (out[k] !== '\n') out[k] = ' '; };
  const stack = []; // open template literals waiting for their `}` after ${
  let depth = 0;
  while (i < src.length) {
    const c = src[i];
    const n = src[i + 1];
    if (c === '/' && n === '/') {
      const e = src.indexOf('\n', i);
      const end = e < 0 ? src.length : e;
      wipe(i, end);
      i = end;
    } else if (c === '/' && n === '*') {
      const end = src.indexOf('*/', i + 2) + 2;
      wipe(i, end);
      i = end;
    } else if (c === '\'' || c === '"') {
      let k = i + 1;
      while (k < src.length && src[k] !== c) k += src[k] === '\\' ? 2 : 1;
      wipe(i + 1, k);
      i = k + 1;
      last = 'a';
    } else if (c === '`' || (c === '}' && stack.length && stack[stack.length - 1] === depth)) {
      if (c === '}') stack.pop();
      let k = i + 1;
      while (k < src.length && src[k] !== '`' && !(src[k] === '$' && src[k + 1] === '{')) k += src[k] === '\\' ? 2 : 1;
      wipe(i + 1, k);
      if (src[k] === '$') {
        stack.push(depth);
        i = k + 2;
        last = '{';
      } else {
        i = k + 1;
        last = 'a';
      }
    } else if (c === '/' && /[(,=:[!&|?{};+\-*%<>~^]|^$/.test(last)) {
      let k = i + 1;
      let cls = false;
      while (k < src.length && (cls || src[k] !== '/')) {
        if (src[k] === '\\') k++;
        else if (src[k] === '[') cls = true;
        else if (src[k] === ']') cls = false;
        k++;
      }
      wipe(i + 1, k);
      i = k + 1;
      last = 'a';
    } else {
      if (c === '{') depth++;
      else if (c === '}') depth--;
      if (!/\s/.test(c)) last = c;
      if (/[a-zA-Z0-9_$]/.test(c)) {
        // `return /x/` and `typeof` are followed by an expression, not a division.
        const word = /^[a-zA-Z0-9_$]+/.exec(src.slice(i))[0];
        i += word.length;
        last = word === 'return' || word === 'typeof' ? '(' : 'a';
        continue;
      }
      i++;
    }
  }
  return out.join('');
}

function functions(file) {
  const code = blank(fs.readFileSync(file, 'utf8'));
  const lineAt = (pos) => code.slice(0, pos).split('\n').length;
  const close = (open) => {
    let d = 0;
    for (let k = open; k < code.length; k++) {
      if (code[k] === '{') d++;
      else if (code[k] === '}' && --d === 0) return k;
    }
    return code.length - 1;
  };
  const depthAt = (pos) => {
    let d = 0;
    for (let k = 0; k < pos; k++) d += code[k] === '{' ? 1 : code[k] === '}' ? -1 : 0;
    return d;
  };
  const found = [];
  const re = /\bfunction\b\s*\*?\s*([A-Za-z0-9_$]*)|=>\s*\{/g;
  let m;
  while ((m = re.exec(code))) {
    let open;
    let name;
    if (m[0].startsWith('function')) {
      // The body is the first brace after the parameter list's closing parenthesis.
      let k = code.indexOf('(', m.index);
      let d = 0;
      for (; k < code.length; k++) {
        if (code[k] === '(') d++;
        else if (code[k] === ')' && --d === 0) break;
      }
      open = code.indexOf('{', k);
      name = m[1];
    } else {
      open = m.index + m[0].length - 1;
    }
    if (!name) {
      const before = code.slice(Math.max(0, m.index - 200), m.index);
      const nm = /([A-Za-z0-9_$.]+)\s*(?:[:=]|\(\s*)\s*(?:async\s*)?(?:\([^()]*\)|[A-Za-z0-9_$]+)?\s*$/.exec(before);
      name = nm ? nm[1] + ' (anonymous)' : '(anonymous)';
    }
    // The module's own wrapper is the whole file, not a function to split.
    if (depthAt(m.index) === 0) continue;
    const start = lineAt(m.index);
    const end = lineAt(close(open));
    found.push({ file: path.relative(process.cwd(), file), line: start, name, lines: end - start + 1 });
  }
  return found;
}

const args = process.argv.slice(2);
let over = 0;
const oi = args.indexOf('--over');
if (oi >= 0) {
  over = Number(args[oi + 1]);
  args.splice(oi, 2);
}
const dir = path.join(__dirname, '..', '..', 'uygulama', 'js');
const files = args.length ? args : fs.readdirSync(dir).filter((f) => f.endsWith('.js')).map((f) => path.join(dir, f));
const all = files.flatMap(functions).filter((f) => f.lines > over).sort((a, b) => b.lines - a.lines);
for (const f of all) console.log(String(f.lines).padStart(4) + '  ' + f.file + ':' + f.line + '  ' + f.name);
