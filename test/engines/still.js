'use strict';
// Run in the page by every driver before a press: the box of the element `sel`
// names, in viewport pixels, once it stands still from one animation frame to the
// next, brought into view first as a user would have scrolled (`block`: where in
// the view, as scrollIntoView takes it). A press aimed while the page still
// scrolls, or an entrance still moves the element, lands beside it. Null when
// there is no such element.
async function settledBox(sel, block) {
  const el = document.querySelector(sel);
  if (!el) return null;
  el.scrollIntoView({ block, inline: block, behavior: 'instant' });
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  const at = () => { const r = el.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
  let last = at();
  for (let i = 0; i < 60; i++) {
    await frame();
    const now = at();
    if (now.every((v, k) => Math.abs(v - last[k]) < 0.5)) break;
    last = now;
  }
  return { x: last[0], y: last[1], width: last[2], height: last[3] };
}

module.exports = { settledBox };
