'use strict';
// A fake clock for a jsdom window: timers, Date.now, performance.now and
// animation frames all advance only when a test says so.
class FakeClock {
  constructor(window, now) {
    this.now = now === undefined ? Date.UTC(2026, 2, 10, 9, 0, 0) : now;
    this.timers = new Map();
    this.nextId = 1;
    const clock = this;
    const RealDate = window.Date;
    function FakeDate(...args) {
      if (!new.target) return new RealDate(clock.now).toString();
      return args.length ? new RealDate(...args) : new RealDate(clock.now);
    }
    FakeDate.prototype = RealDate.prototype;
    FakeDate.now = () => clock.now;
    FakeDate.UTC = RealDate.UTC;
    FakeDate.parse = RealDate.parse;
    window.Date = FakeDate;
    window.performance.now = () => clock.now;
    window.setTimeout = (fn, ms, ...args) => clock.add(fn, ms, args, false);
    window.setInterval = (fn, ms, ...args) => clock.add(fn, ms, args, true);
    window.clearTimeout = window.clearInterval = (id) => { clock.timers.delete(id); };
    window.requestAnimationFrame = (fn) => clock.add(() => fn(clock.now), 16, [], false);
    window.cancelAnimationFrame = window.clearTimeout;
  }

  add(fn, ms, args, repeat) {
    const id = this.nextId++;
    const delay = Math.max(0, Number(ms) || 0);
    this.timers.set(id, { fn, at: this.now + delay, delay, args, repeat, id });
    return id;
  }

  pending() { return this.timers.size; }

  next(limit) {
    let best = null;
    for (const t of this.timers.values()) {
      if (t.at <= limit && (!best || t.at < best.at || (t.at === best.at && t.id < best.id))) best = t;
    }
    return best;
  }

  fire(t) {
    this.now = Math.max(this.now, t.at);
    if (t.repeat) t.at += Math.max(1, t.delay);
    else this.timers.delete(t.id);
    if (typeof t.fn === 'function') t.fn(...t.args);
  }

  // Runs every timer due within ms, synchronously.
  tick(ms) {
    const end = this.now + ms;
    let t;
    while ((t = this.next(end))) this.fire(t);
    this.now = end;
  }

  // Like tick, but lets promise callbacks run after every timer, so chains of
  // waits and timers unfold as they would in the page.
  async tickAsync(ms) {
    const end = this.now + ms;
    await settle();
    let t;
    while ((t = this.next(end))) {
      this.fire(t);
      await settle();
    }
    this.now = end;
    await settle();
  }
}

function settle() {
  return new Promise((r) => setImmediate(r)).then(() => new Promise((r) => setImmediate(r)));
}

module.exports = { FakeClock };
