// SPDX-License-Identifier: MIT
// End-to-end test of the browser edition in headless Chromium: the page is
// served from 127.0.0.1, typed at through real key events, looked at through
// its screen's pixels and the game's trace, and reloaded to find its score.
//
// Usage: KORVALINT_NODE_MODULES=DIR node e2e.mjs BUILD_WEB_DIR CONTENT_DIR [SHOT_DIR]
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { dosLines, rightAnswers } from './catalogue.mjs';
import { Player, serve, typeKey } from './pagekit.mjs';

// From the build directory (scripts/web_test.sh installs it there), never the source tree.
const { chromium } = await import(path.join(process.env.KORVALINT_NODE_MODULES, 'playwright-core/index.mjs'));

const [webDir, contentDir, shotDir = fs.mkdtempSync('/tmp/korvalint-web-')] = process.argv.slice(2);
if (!webDir || !contentDir) {
  console.error('usage: node e2e.mjs BUILD_WEB_DIR CONTENT_DIR [SHOT_DIR]');
  process.exit(2);
}
fs.mkdirSync(shotDir, { recursive: true });
const STEP_MS = 180000;  // a loaded machine may be slow; nothing here waits for long when all is well

// A zip file of the given entries, stored and deflated by turns.
function makeZip(entries) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc32 = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const parts = [], central = [];
  let offset = 0;
  entries.forEach((e, i) => {
    const name = Buffer.from(e.name);
    const method = i % 2 ? 8 : 0;
    const body = method ? zlib.deflateRawSync(e.data) : e.data;
    const head = Buffer.alloc(30);
    head.writeUInt32LE(0x04034b50, 0);
    head.writeUInt16LE(20, 4);
    head.writeUInt16LE(method, 8);
    head.writeUInt32LE(crc32(e.data), 14);
    head.writeUInt32LE(body.length, 18);
    head.writeUInt32LE(e.claim ?? e.data.length, 22);
    head.writeUInt16LE(name.length, 26);
    const dir = Buffer.alloc(46);
    dir.writeUInt32LE(0x02014b50, 0);
    dir.writeUInt16LE(20, 4);
    dir.writeUInt16LE(20, 6);
    dir.writeUInt16LE(method, 10);
    dir.writeUInt32LE(crc32(e.data), 16);
    dir.writeUInt32LE(body.length, 20);
    dir.writeUInt32LE(e.claim ?? e.data.length, 24);
    dir.writeUInt16LE(name.length, 28);
    dir.writeUInt32LE(offset, 42);
    parts.push(head, name, body);
    central.push(dir, name);
    offset += 30 + name.length + body.length;
  });
  const cd = Buffer.concat(central);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(cd.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...parts, cd, end]);
}

// ---- touch play --------------------------------------------------------------

// Plays by taps on the page's controls and the text field only, as people
// around a tablet do: it follows the game through the wait it announces.
class TouchPlayer {
  constructor(page, answers, names) {
    this.page = page;
    this.answers = answers;
    this.names = names;
    this.named = 0;
    this.acted = '';
    this.scored = new Set();
    this.twoFingers = null;  // the keys a two-finger touch gave, once done
    this.wantTwoFingers = true;
    this.quit = false;
    this.offers = 0;
    this.evening = false;  // "Nein" to another game, to the evening's end
    this.onLine = null;    // called once a name stands in the text field
  }

  async state() {
    return this.page.evaluate(() => {
      const t = window.korva.trace;
      let headline = '';
      for (let i = t.length - 1; i >= 0; i--) if (t[i].ev === 'headline') { headline = t[i].s; break; }
      const points = t.filter((e) => e.ev === 'status' && /Punkt/.test(e.s)).map((e) => e.s);
      return { w: window.korva.wait, headline, points, running: !!window.korva.running };
    });
  }

  async tap(name) {
    await this.page.getByRole('button', { name, exact: true }).tap();
  }

  // Two fingers come down 20 ms apart on two buzzers, through the browser's
  // own touch input.
  async twoFingerTouch(first, second) {
    const box = async (i) => {
      const b = await this.page.locator('#buzz' + i).boundingBox();
      return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
    };
    const a = await box(first), b = await box(second);
    const cdp = await this.page.context().newCDPSession(this.page);
    const from = await this.page.evaluate(() => window.korva.keysSent.length);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...a, id: 1 }] });
    await new Promise((r) => setTimeout(r, 20));
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...a, id: 1 }, { ...b, id: 2 }] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await cdp.detach();
    return this.page.evaluate((n) => window.korva.keysSent.slice(n), from);
  }

  async step() {
    const { w, headline, points, running } = await this.state();
    for (const p of points) for (const [i, n] of this.names.entries()) if (p.includes(n)) this.scored.add(i + 1);
    if (!w) return { running };
    const key = `${w.serial}|${w.wait}`;
    const once = (k) => { if (this.acted === k) return false; this.acted = k; return true; };
    if (w.wait === 'offer') {
      if (this.scored.size >= 2 && !this.quit && once(key)) {
        this.quit = true;
        await this.tap('Esc');
        return { running };
      }
      const right = this.answers.get(headline);
      if (right === undefined || w.status !== right || !once(key)) return { running };
      if (this.wantTwoFingers) {
        this.wantTwoFingers = false;
        this.twoFingers = await this.twoFingerTouch(1, 2);
      } else {
        const who = this.scored.has(1) ? 2 : 1;
        await this.tap('Buzzer ' + who);
      }
    } else if (w.wait === 'any' && once(key)) {
      if (w.digits === 3) await this.tap('2');
      else if (w.digits === 5) await this.tap('1');
      else await this.tap('Weiter');
    } else if (w.wait === 'yesno') {
      if (headline === 'Noch ein Spielchen? (Ja/Nein)' && !this.evening) return { running, done: true };
      if (once(key)) await this.tap(headline === 'Wollen Sie das Spiel beenden? (J/N)' ? 'Ja' : 'Nein');
    } else if (w.wait === 'line' && w.status.endsWith('_') && once(`line|${w.status}|${headline}`)) {
      const field = this.page.getByRole('textbox', { name: 'Name' });
      const naming = /Spieler\?$|Name\?$/.test(headline);
      if (naming && !/^\d\. _$/.test(w.status)) return { running };
      if (naming) {
        await field.tap();
        // The soft keyboard's letters arrive as text input, not as key events.
        const name = this.names[this.named++];
        await this.page.keyboard.insertText(name);
        await this.page.waitForFunction((n) => window.korva.wait.status.endsWith(n + '_'), name);
        if (this.onLine) await this.onLine();
      }
      await this.tap('Eingabe');
    }
    return { running };
  }

  // Taps on until the game has ended and the page says so.
  async untilEnded() {
    const deadline = Date.now() + STEP_MS;
    while (!(await this.page.evaluate(() => document.body.classList.contains('ended')))) {
      await this.step();
      if (Date.now() > deadline) throw new Error(`timed out waiting for the end: ${JSON.stringify(await this.state())}`);
      await new Promise((r) => setTimeout(r, 15));
    }
  }

  async until(what, done) {
    const deadline = Date.now() + STEP_MS;
    for (;;) {
      const s = await this.step();
      if (s.done || done()) return;
      if (!s.running) throw new Error(`the game ended before ${what}`);
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(await this.state())}`);
      await new Promise((r) => setTimeout(r, 15));
    }
  }
}

const noOverlap = (a, b) => a.x + a.width <= b.x + 0.5 || b.x + b.width <= a.x + 0.5 ||
                            a.y + a.height <= b.y + 0.5 || b.y + b.height <= a.y + 0.5;

// What of these stands outside the viewport, or is not shown at all.
function outOfView(page, selector) {
  return page.evaluate((sel) => [...document.querySelectorAll(sel)].filter((el) => {
    const b = el.getBoundingClientRect();
    return el.offsetParent === null || b.left < -0.5 || b.top < -0.5 || b.right > innerWidth + 0.5 ||
           b.bottom > innerHeight + 0.5;
  }).map((el) => el.id || el.textContent.trim()), selector);
}

async function screenColours(page) { return page.evaluate(() => window.korva.screenColours()); }
function count(colours, hex) { return colours.counts[hex] || 0; }

async function openPage(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.korva && window.korva.firstFrameMs !== null &&
                             !!window.korva.running, null, { timeout: STEP_MS });
}

// ---- the test --------------------------------------------------------------

const server = await serve(webDir);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
const failures = [];
let currentPage = null;
// KORVA_E2E_ONLY=REGEX runs only the checks whose names match (those that
// stand on their own: the touch game, the two tabs).
const only = process.env.KORVA_E2E_ONLY ? new RegExp(process.env.KORVA_E2E_ONLY) : null;
async function check(name, f) {
  if (only && !only.test(name)) return;
  const t0 = Date.now();
  try {
    const detail = await f();
    console.log(`ok    ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s${detail ? '; ' + detail : ''})`);
  } catch (e) {
    console.log(`FAIL  ${name}: ${e.message}`);
    failures.push(name);
    if (currentPage) {
      const n = failures.length;
      await currentPage.screenshot({ path: path.join(shotDir, `failure-${n}.png`) }).catch(() => {});
      const state = await currentPage.evaluate(() => ({
        running: !!window.korva.running, waiting: window.korva.waiting, waits: window.korva.waits,
        state: document.getElementById('game-state').textContent,
        keysSent: window.korva.keysSent.slice(-20), keys: window.korva.trace.filter((e) => e.ev === "key").slice(-20).map((e) => e.code),
        last: window.korva.trace.slice(-8) })).catch((err) => String(err));
      console.log('      page state: ' + JSON.stringify(state));
    }
  }
}

try {
  const context = await browser.newContext({ viewport: { width: 1024, height: 900 } });
  const page = await context.newPage();
  currentPage = page;
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const url = base + '?trace&seed=7&nosw';
  let player, answers, packDir;

  await check('the page loads from 127.0.0.1 and shows the text screen', async () => {
    await openPage(page, url);
    // The pack the page plays first, as the game reads it.
    packDir = path.join(contentDir, await page.inputValue('#pack'));
    answers = rightAnswers(packDir);
    player = new Player(page, answers, ['j']);
    await player.until('the first page', (s) => s.waiting);
    await page.locator('#stage').screenshot({ path: path.join(shotDir, 'text-screen.png') });
    const c = await screenColours(page);
    assert.deepEqual([c.width, c.height], [640, 400], 'the 80 x 25 text screen');
    assert.ok(count(c, 'ffff55') > 1000, 'yellow text on it');
    assert.ok(player.lines.some((l) => l.includes('K O R V A   L I N T')), 'the introduction');
    assert.match(await page.locator('#sound-notice').textContent(), /antippen/);
  });

  await check('"j" at the introduction turns to the rules', async () => {
    await player.until('the question', () => player.lines.some((l) => l.includes('(Ja/Nein)')));
    await player.until('the rules', () =>
      player.lines.some((l) => l.includes('Das Spiel basiert auf dem Prinzip von Frage und Antwort.')));
    assert.ok(player.events.some((e) => e.ev === 'key' && e.code === 106), 'the game read a "j"');
    await page.evaluate(() => { window.korva.audioRecord = []; });
  });

  await check('the graphics screen shows the title picture', async () => {
    const reveals = () => player.events.filter((e) => e.ev === 'reveal').length;
    await player.until('the uncovered title picture', (s) => reveals() >= 81 && s.waiting);
    await page.locator('#stage').screenshot({ path: path.join(shotDir, 'title-screen.png') });
    const c = await screenColours(page);
    assert.deepEqual([c.width, c.height], [640, 350], 'EGA 640 x 350');
    assert.ok(player.events.some((e) => e.ev === 'initgraph'));
    // The picture's lit pixels beside the frame's colours.
    assert.ok(Object.keys(c.counts).length >= 3, 'several colours: ' + JSON.stringify(c.counts));
    assert.ok(count(c, 'ffffff') > 3000, 'the picture is drawn: ' + JSON.stringify(c.counts));
  });

  await check('the screen at 4:3 by the window\'s scale rules, and in full screen', async () => {
    const look = () => page.evaluate(() => {
      const c = document.getElementById('screen'), st = document.getElementById('stage');
      const dpr = window.devicePixelRatio || 1;
      return { bw: c.width, bh: c.height, w: parseFloat(c.style.width) * dpr, h: parseFloat(c.style.height) * dpr,
               render: c.style.imageRendering, stageW: st.clientWidth * dpr, stageH: st.clientHeight * dpr,
               full: document.fullscreenElement === st };
    });
    const shapes = [];
    for (const mode of ['sharp', 'nearest', 'integer']) {
      await page.selectOption('#scale', mode);
      const l = await look();
      assert.ok(Math.abs(l.w / l.h - 4 / 3) < 0.01, `${mode}: 4:3, not ${l.w} x ${l.h}`);
      assert.ok(l.w <= l.stageW + 1 && l.h <= l.stageH + 1, `${mode}: inside the page's screen`);
      if (mode === 'sharp') {
        // Whole multiples of 640 x 350 without smoothing, at least as large
        // as shown, and smoothed down by the rest.
        assert.ok(l.bw % 640 === 0 && l.bh % 350 === 0 && l.bw >= l.w - 1 && l.bh >= l.h - 1, JSON.stringify(l));
        assert.equal(l.render, 'auto');
      } else {
        assert.deepEqual([l.bw, l.bh, l.render], [640, 350, 'pixelated']);
      }
      if (mode === 'integer') assert.equal(Math.round(l.h) % 350, 0, `whole rows: ${l.h}`);
      shapes.push(`${mode} ${Math.round(l.w)}x${Math.round(l.h)}`);
    }
    await page.selectOption('#scale', 'sharp');
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement === document.getElementById('stage'));
    await page.waitForFunction(() => {
      const c = document.getElementById('screen');
      return parseFloat(c.style.height) >= window.innerHeight - 1 || parseFloat(c.style.width) >= window.innerWidth - 1;
    });
    const full = await look();
    assert.ok(full.full && Math.abs(full.w / full.h - 4 / 3) < 0.01, JSON.stringify(full));
    shapes.push(`full screen ${Math.round(full.w)}x${Math.round(full.h)}`);
    // The way out inside full screen: its button, and Escape held for a second.
    assert.equal(await page.isVisible('#leave-full'), true, 'the button to leave full screen');
    await page.click('#leave-full');
    await page.waitForFunction(() => !document.fullscreenElement);
    await page.click('#fullscreen');
    await page.waitForFunction(() => !!document.fullscreenElement);
    await page.keyboard.down('Escape');
    await new Promise((r) => setTimeout(r, 300));
    assert.ok(await page.evaluate(() => !!document.fullscreenElement), 'a short Escape stays in full screen');
    await page.waitForFunction(() => !document.fullscreenElement, null, { timeout: 5000 });
    await page.keyboard.up('Escape');
    // A big screen is filled without full screen, by the same rules.
    await page.setViewportSize({ width: 3840, height: 2160 });
    await page.waitForFunction(() => parseFloat(document.getElementById('screen').style.height) > 1800);
    const big = await look();
    assert.ok(Math.abs(big.w / big.h - 4 / 3) < 0.01 && big.h > 1800, JSON.stringify(big));
    shapes.push(`at 3840x2160 ${Math.round(big.w)}x${Math.round(big.h)}`);
    await page.setViewportSize({ width: 1024, height: 900 });
    return shapes.join(', ');
  });

  await check('the speaker sounds through Web Audio once a key was pressed', async () => {
    assert.equal(await page.locator('#sound-notice').isHidden(), true, 'the notice is gone');
    assert.ok(await page.evaluate(() => window.korva.audio.worklet), 'played through an audio worklet');
    const peak = await page.evaluate(() => window.korva.audioPeak);
    assert.ok(peak > 0.1 && peak < 0.5, 'the square wave at its volume: ' + peak);
    // The title picture is uncovered with a beep of 400 Hz for 30 ms per cell,
    // one after the other: as played, the tone lasts as long as the game held
    // it, at its pitch.
    const bursts = await page.evaluate(() => {
      const rate = window.korva.audioRate, found = [];
      let start = -1, last = -1, crossings = 0, lastValue = 0;
      const close = () => {
        const n = last - start + 1;
        found.push({ ms: n * 1000 / rate, hz: crossings / 2 / (n / rate) });
      };
      let i = 0;
      for (const block of window.korva.audioRecord) {
        for (const v of block) {
          if (Math.abs(v) > 0.02) {
            if (start < 0 || i - last > rate * 0.003) {
              if (start >= 0) close();
              start = i;
              crossings = 0;
            } else if (v * lastValue < 0) {
              crossings++;
            }
            last = i;
            lastValue = v;
          }
          i++;
        }
      }
      if (start >= 0) close();
      return found;
    });
    const held = [];
    for (const e of player.events) {
      if (e.ev === 'sound' && e.hz === 400) {
        const span = held[held.length - 1];
        if (span && span.end !== null && e.t - span.end <= 3) span.end = null;
        else held.push({ start: e.t, end: null });
      } else if (e.ev === 'nosound' && held.length && held[held.length - 1].end === null) {
        held[held.length - 1].end = e.t;
      }
    }
    // Totals, so that a gap the drawing of a cell leaves between two beeps
    // counts alike on both sides however it splits them.
    const played = bursts.reduce((t, b) => t + b.ms, 0);
    const heldMs = held.filter((h) => h.end !== null).reduce((t, h) => t + h.end - h.start, 0);
    const tone = bursts.reduce((a, b) => (b.ms > a.ms ? b : a));
    assert.ok(heldMs > 2000, `the title's beeps held ${heldMs} ms`);
    assert.ok(Math.abs(played - heldMs) <= 20 + heldMs * 0.01,
              `the title's tone sounds ${played.toFixed(1)} ms, held ${heldMs} ms`);
    assert.ok(Math.abs(tone.hz - 400) <= 5, `it sounds at ${tone.hz.toFixed(1)} Hz`);
    await page.evaluate(() => { window.korva.audioRecord = null; });
    return `tone ${played.toFixed(1)} ms at ${tone.hz.toFixed(1)} Hz, held ${heldMs} ms`;
  });

  await check('a scripted game reaches a points message', async () => {
    await player.until('a points message', () => player.pointsMessages.length > 0);
    assert.match(player.pointsMessages[0], /^2 Punkte, WEBTEST!$/);
    await page.locator('#stage').screenshot({ path: path.join(shotDir, 'points.png') });
    // Once the buzz is read the offer ends at once: the cell it wins is the
    // next thing the game draws (the page once took half a second for it).
    const ev = player.events;
    const buzz = ev.findIndex((e, i) => e.ev === 'key' && (e.code === 0x59 || e.code === 0x79) &&
                                        ev.slice(0, i).some((x) => x.ev === 'status' && x.typing));
    assert.ok(buzz >= 0, 'the buzz was read');
    const reveal = ev.slice(buzz).find((e) => e.ev === 'reveal');
    assert.ok(reveal, 'the buzz uncovered a cell');
    const gap = reveal.t - ev[buzz].t;
    assert.ok(gap < 100, `the offer ran on for ${gap} ms after the buzz was read`);
    return `the buzz read to its cell: ${gap} ms`;
  });

  await check('a high score written in one page load is read in the next', async () => {
    player.quitAfterPoints = true;
    await player.until('the saved high scores', (s) => s.saves > 0);
    await page.goto('about:blank');
    await openPage(page, url);
    const file = await page.evaluate(() =>
      Array.from(FS.readFile(window.korva.scoreFile), (b) => String.fromCharCode(b)).join(''));
    assert.ok(file.includes('WEBTEST'), 'the score file after the reload');
    const next = new Player(page, answers, ['n'], 'ZWÖLF');
    await next.until('the high-score table', () =>
      next.events.some((e) => e.ev === 'text' && /WEBTEST/.test(e.s)));
    assert.ok(next.events.some((e) => e.ev === 'key' && e.code === 0x99), 'Ö as code page 437 reads it');
    assert.ok(next.events.some((e) => e.ev === 'status' && e.s.includes('ZWÖLF_')),
              'an umlaut from a German keyboard reaches the name');
    await page.locator('#stage').screenshot({ path: path.join(shotDir, 'high-scores.png') });
  });

  await check('Hercules in amber, chosen on the page', async () => {
    await page.selectOption('#adapter', '4');
    await page.selectOption('#mono', '1');
    const herc = new Player(page, answers, ['n'], 'DRITTE');
    herc.seen = await page.evaluate(() => window.korva.trace.length);
    await page.click('#restart');
    const reveals = () => herc.events.filter((e) => e.ev === 'reveal').length;
    await herc.until('the title picture on Hercules', (s) => reveals() >= 81 && s.waiting);
    const c = await screenColours(page);
    assert.deepEqual([c.width, c.height], [720, 348], 'Hercules 720 x 348');
    assert.deepEqual(Object.keys(c.counts).sort(), ['000000', 'ffb000'], 'amber on black');
    await page.selectOption('#mono', '2');
    await page.waitForFunction(() => window.korva.screenColours().counts['33ff66'] > 0);
    await page.locator('#stage').screenshot({ path: path.join(shotDir, 'hercules.png') });
  });

  await check('a content pack chosen on the page', async () => {
    const packs = await page.$$eval('#pack option', (os) => os.map((o) => o.value));
    const wanted = fs.readdirSync(contentDir).filter((n) => fs.existsSync(path.join(contentDir, n, '015')));
    if (wanted.length < 2) return 'one pack only';
    assert.equal(packs[0], path.basename(packDir), 'the default pack first');
    const other = packs.find((p) => p !== packs[0] && wanted.includes(p));
    const header = dosLines(fs.readFileSync(path.join(contentDir, other, '015')))[0].trim();
    const next = new Player(page, rightAnswers(path.join(contentDir, other)), ['n'], 'FAMILIE');
    next.seen = await page.evaluate(() => window.korva.trace.length);
    await page.selectOption('#pack', other);
    await next.until(`the catalogue of ${other}`, () =>
      next.events.some((e) => e.ev === 'line' && e.s.trim() === header));
    return `${packs.join(', ')}: ${other} read`;
  });

  await check('own content is checked and reported before it is played', async () => {
    // A folder whose index names pictures that are not there, and no title picture.
    const bad = fs.mkdtempSync('/tmp/korvalint-own-');
    fs.mkdirSync(path.join(bad, 'quiz'));
    for (const n of ['015', '016']) fs.copyFileSync(path.join(packDir, n), path.join(bad, 'quiz', n));
    await page.locator('#own summary').click();
    await page.setInputFiles('#own-dir', path.join(bad, 'quiz'));
    await page.waitForFunction(() => /Fehler/.test(document.getElementById('own-summary').textContent));
    assert.match(await page.textContent('#own-summary'), /^Ihr Inhalt kann nicht gespielt werden: er hat \d+ Fehler/);
    assert.match(await page.textContent('#own-report'), /^Bilderverzeichnis 016, Zeile 1 \(Bild 1\): Fehler: die Bilddatei „\w+“ fehlt$/m);
    assert.match(await page.textContent('#own-report'), /^Titelbild autor: Fehler: Titelbild nicht gefunden/m);
    assert.equal(await page.isDisabled('#own-play'), true);

    // The bundled content as a zip, stored and deflated by turns.
    const files = fs.readdirSync(packDir).filter((n) => fs.statSync(path.join(packDir, n)).isFile() &&
                                                         !/^KORVLINT\.HS/i.test(n));
    // Zips that cannot be played say so first: one without catalogue and
    // index, one with a NUL in a name, one that is no zip at all.
    const zipPath = path.join(bad, 'mine.zip');
    const pack = (names) => names.map((n) => ({ name: 'mine/' + n, data: fs.readFileSync(path.join(packDir, n)) }));
    const refused = [
      [makeZip(pack(['autor'])), /es enthält keinen Fragenkatalog/],
      [makeZip([...pack(files.filter((n) => n !== '015')), { name: 'mine/01\u00005', data: Buffer.from('x') }]), /NUL/],
      [Buffer.from('PK but not a zip'), /keine Zip-Datei/],
    ];
    for (const [zip, why] of refused) {
      fs.writeFileSync(zipPath, zip);
      await page.setInputFiles('#own-zip', zipPath);
      await page.waitForFunction((w) => new RegExp(w).test(document.getElementById('own-summary').textContent), why.source);
      assert.match(await page.textContent('#own-summary'), /^Ihr Inhalt kann nicht gespielt werden: /);
      assert.equal(await page.isDisabled('#own-play'), true, 'nothing to play after ' + why);
      // Emptied, so that the same file mended and chosen again is read again.
      assert.equal(await page.inputValue('#own-zip'), '');
    }
    // Mended, the same file; a score table packed with it stays out.
    fs.writeFileSync(zipPath, makeZip([...pack(files), { name: 'mine/KORVLINT.HSC', data: Buffer.alloc(115, 65) }]));
    await page.setInputFiles('#own-zip', zipPath);
    await page.waitForFunction(() => /kann gespielt werden/.test(document.getElementById('own-summary').textContent));
    assert.match(await page.textContent('#own-summary'), /KORVLINT\.HSC/);
    assert.equal(await page.evaluate(() => FS.analyzePath('/save/own/KORVLINT.HSC').exists), false,
                 'the zip\'s score table is not the player\'s');
    assert.equal(await page.isDisabled('#own-play'), false);
    const own = new Player(page, answers, ['n'], 'VIERTE');
    own.seen = await page.evaluate(() => window.korva.trace.length);
    await page.click('#own-play');
    await own.until('the own content played', () => own.events.some((e) => e.ev === 'headline'));
    assert.equal(await page.inputValue('#pack'), '\u0001own');
  });

  await check('a whole game by touch alone on a phone, two players buzzing', async () => {
    const phone = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true,
                                             isMobile: true, deviceScaleFactor: 2 });
    const tp = await phone.newPage();
    currentPage = tp;
    tp.on('pageerror', (e) => errors.push(e.message));
    await tp.addInitScript(() => {
      window.keyEvents = 0;
      for (const ev of ['keydown', 'keyup', 'keypress']) window.addEventListener(ev, () => window.keyEvents++, true);
    });
    await openPage(tp, base + '?trace&seed=11&nosw');
    const packAnswers = rightAnswers(path.join(contentDir, await tp.inputValue('#pack')));
    const player = new TouchPlayer(tp, packAnswers, ['JÖRG', 'ANNA']);
    // The controls of the first wait are there, beside or below the screen and never over it.
    await tp.waitForFunction(() => window.korva.wait && window.korva.wait.wait !== 'none');
    const look = await tp.evaluate(() => {
      const r = (el) => { const b = el.getBoundingClientRect(); return { x: b.x, y: b.y, width: b.width, height: b.height }; };
      const shown = [...document.querySelectorAll('#panel button, #panel input, .buzzer')]
        .filter((el) => el.offsetParent !== null).map((el) => ({ id: el.id || el.textContent, box: r(el) }));
      return { screen: r(document.getElementById('screen')), shown, touch: document.body.classList.contains('touch'),
               action: getComputedStyle(document.getElementById('play')).touchAction,
               select: getComputedStyle(document.getElementById('play')).userSelect,
               textPage: document.getElementById('text-page').offsetParent !== null &&
                         document.getElementById('text-page').textContent };
    });
    assert.match(look.textPage || '', /K O R V A/, 'the text page readable beside the screen');
    assert.ok(look.touch, 'touch controls on a coarse pointer');
    assert.equal(look.action, 'none', 'no browser gestures (zoom, scrolling) on the game');
    assert.equal(look.select, 'none', 'no text selection on the game');
    assert.ok(look.shown.some((c) => c.id === 'esc'), 'Esc is always there');
    for (const c of look.shown) assert.ok(noOverlap(c.box, look.screen), `${c.id} is over the screen`);
    await tp.screenshot({ path: path.join(shotDir, 'touch-first-page.png') });
    // Nothing leaves a phone's width while a name is typed, at 390 px nor 360 px.
    const lineLooks = [];
    player.onLine = async () => {
      if (lineLooks.length) return;
      const controls = '#panel > :not([hidden]):not(#ended), #line-form > *, .buzzer:not([hidden])';
      lineLooks.push(await outOfView(tp, controls));
      await tp.setViewportSize({ width: 360, height: 740 });
      await tp.waitForFunction(() => innerWidth === 360);
      lineLooks.push(await outOfView(tp, controls));
      await tp.screenshot({ path: path.join(shotDir, 'touch-name-360.png') });
      await tp.setViewportSize({ width: 390, height: 844 });
    };
    let offerShot = false;
    await player.until('two players who scored', () => {
      if (!offerShot && player.acted.endsWith('|offer')) {
        offerShot = true;
        tp.screenshot({ path: path.join(shotDir, 'touch-offer.png') }).catch(() => {});
      }
      return player.scored.size >= 2;
    });
    await tp.screenshot({ path: path.join(shotDir, 'touch-points.png') });
    await player.until('"Noch ein Spielchen?"', () => false);
    await tp.screenshot({ path: path.join(shotDir, 'touch-play-again.png') });
    const trace = await tp.evaluate(() => window.korva.trace);
    assert.ok(trace.some((e) => e.ev === 'key' && e.code === 0x99), 'Ö from the text field as code page 437');
    assert.deepEqual(player.twoFingers, ['buzz1', 'buzz2'], 'two fingers give both presses in the order they came down');
    const keys = trace.filter((e) => e.ev === 'key').map((e) => e.code);
    const at = keys.findIndex((c, i) => c === 89 && keys[i + 1] === 78);
    assert.ok(at >= 0, 'the game read "Y" and then "N"');
    assert.ok(trace.some((e) => e.ev === 'text' && /JÖRG/.test(e.s)) ||
              trace.some((e) => e.ev === 'status' && /JÖRG/.test(e.s)), 'the name with its umlaut');
    assert.equal(await tp.evaluate(() => window.keyEvents), 0, 'no key events at all');
    assert.equal(await tp.evaluate(() => window.scrollY), 0, 'the page did not scroll');
    const wake = await tp.evaluate(() => ('wakeLock' in navigator ? String(window.korva.wakeLock) : 'none'));
    assert.deepEqual(lineLooks, [[], []], 'the name\'s controls inside 390 and 360 px');
    // "Nein": the evening ends, and the next game and the settings are in
    // reach of a finger, without scrolling, and nothing of the game's waits stays.
    player.evening = true;
    await player.untilEnded();
    const reach = '#again, #settings, #restart, #pack, #adapter, #fullscreen, #own summary';
    for (const [width, height] of [[390, 844], [360, 740], [844, 390]]) {
      await tp.setViewportSize({ width, height });
      await tp.waitForFunction((w) => innerWidth === w, width);
      assert.deepEqual(await outOfView(tp, reach), [], `the end's choices at ${width} x ${height}`);
      await tp.screenshot({ path: path.join(shotDir, `touch-end-${width}.png`) });
    }
    await tp.setViewportSize({ width: 390, height: 844 });
    assert.equal(await tp.locator('#panel > :not(#ended):visible, .buzzer:visible').count(), 0,
                 'no Weiter, Esc nor buzzer at the end');
    await tp.getByRole('button', { name: 'Neues Spiel', exact: true }).tap();
    await tp.waitForFunction(() => !!window.korva.running && window.korva.wait && window.korva.wait.wait !== 'none' &&
                             !document.body.classList.contains('ended'));
    await phone.close();
    currentPage = page;
    return `scored: ${[...player.scored].join(', ')}; wake lock: ${wake}`;
  });

  await check('the page installs to the home screen, full screen and landscape', async () => {
    const manifest = JSON.parse(fs.readFileSync(path.join(webDir, 'manifest.webmanifest'), 'utf8'));
    assert.equal(manifest.display, 'fullscreen');
    assert.equal(manifest.orientation, 'landscape');
    for (const icon of manifest.icons) {
      const png = fs.readFileSync(path.join(webDir, icon.src));
      const [w, h] = [png.readUInt32BE(16), png.readUInt32BE(20)];
      assert.equal(`${w}x${h}`, icon.sizes, icon.src);
    }
    assert.equal(await page.getAttribute('link[rel=manifest]', 'href'), 'manifest.webmanifest');
  });

  await check('two tabs that end their games at once keep both players (and lose one without the lock)', async () => {
    const run = async (lock) => {
      const ctx = await browser.newContext({ viewport: { width: 800, height: 700 } });
      const tabs = [await ctx.newPage(), await ctx.newPage()];
      const q = '?trace&nosw&holdsaves=1500' + (lock ? '' : '&nolock');
      const players = [];
      for (const [i, tab] of tabs.entries()) {
        tab.on('pageerror', (e) => errors.push(e.message));
        await openPage(tab, base + q + '&seed=' + (21 + i));
        const pl = new Player(tab, rightAnswers(path.join(contentDir, await tab.inputValue('#pack'))), ['n'],
                              i ? 'ZWEITER' : 'ERSTER');
        pl.quitAfterPoints = true;
        players.push(pl);
      }
      // Both play to the final table; there both press a key at the same moment.
      const finalTable = (pl) => (s) => s.waiting && pl.pointsMessages.length > 0 &&
                                        pl.headline === '  H I G H   S C O R E S';
      await Promise.all(players.map((pl) => pl.until('the final table', finalTable(pl))));
      await Promise.all(tabs.map((t) => t.keyboard.press('Space')));
      await Promise.all(tabs.map((t) => t.waitForFunction(() => window.korva.saves > 0, null, { timeout: STEP_MS })));
      const check = await ctx.newPage();
      await openPage(check, base + '?nosw&seed=5');
      const table = await check.evaluate(() =>
        Array.from(FS.readFile(window.korva.scoreFile), (b) => String.fromCharCode(b)).join(''));
      const states = await Promise.all(tabs.map((t) => t.textContent('#game-state')));
      await ctx.close();
      return { first: table.includes('ERSTER'), second: table.includes('ZWEITER'), states };
    };
    const locked = await run(true);
    assert.ok(locked.first && locked.second, 'both players in the table: ' + JSON.stringify(locked));
    const unlocked = await run(false);
    assert.ok(!(unlocked.first && unlocked.second), 'without the lock one is lost: ' + JSON.stringify(unlocked));
    assert.ok(unlocked.states.every((s) => /gespeichert/.test(s)), 'and both said "gespeichert"');
    return 'with the lock both kept; without, one lost while both said saved';
  });

  await check('a failed upload leaves the game running and the stored content as it was', async () => {
    // The good content from before is stored; the game plays the bundled pack.
    await page.selectOption('#pack', path.basename(packDir));
    await page.waitForFunction(() => !!window.korva.running);
    const stored = () => page.evaluate(() => new Promise((resolve) => IDBFS.getDB('/save', (e, db) => {
      const req = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').getAllKeys();
      req.onsuccess = () => resolve(req.result.filter((k) => k.startsWith('/save/own/')).sort());
    })));
    const before = await stored();
    assert.ok(before.includes('/save/own/015'), 'the own content stored: ' + before);
    await page.evaluate(() => { window.korvaGameBefore = window.korva.running; });
    const traced = await page.evaluate(() => window.korva.trace.length);
    const bad = fs.mkdtempSync('/tmp/korvalint-own-');
    fs.mkdirSync(path.join(bad, 'broken'));
    fs.copyFileSync(path.join(packDir, '015'), path.join(bad, 'broken', '015'));
    fs.writeFileSync(path.join(bad, 'broken', '016'), 'KEINBILD\r\n');
    await page.setInputFiles('#own-dir', path.join(bad, 'broken'));
    await page.waitForFunction(() => /kann nicht gespielt/.test(document.getElementById('own-summary').textContent));
    assert.match(await page.textContent('#own-summary'), /^Ihr Inhalt kann nicht gespielt werden: er hat \d+ Fehler/);
    // Nothing to play under that: the content stored before is not played instead.
    assert.equal(await page.isDisabled('#own-play'), true, '"Diesen Inhalt spielen" after a failed upload');
    const report = (await page.textContent('#own-report')).split('\n');
    const firstWarning = report.findIndex((l) => /: Warnung: /.test(l));
    const lastError = report.map((l) => /: Fehler: /.test(l)).lastIndexOf(true);
    assert.ok(lastError >= 0 && (firstWarning < 0 || lastError < firstWarning), 'errors first: ' + report.join(' | '));
    assert.ok(await page.evaluate(() => window.korva.running === window.korvaGameBefore), 'the same game still runs');
    // It still reads keys: a key turns its page.
    await page.keyboard.press('Space');
    await page.waitForFunction((n) => window.korva.trace.slice(n).some((e) => e.ev === 'key'), traced);
    assert.deepEqual(await stored(), before, 'the stored content is as it was');
    // A zip that says 1000 bytes and unpacks to 40 MB.
    const lying = makeZip([{ name: '015', data: fs.readFileSync(path.join(packDir, '015')) },
                           { name: 'big', data: Buffer.alloc(40 << 20, 32), claim: 1000 }]);
    const zipPath = path.join(bad, 'lying.zip');
    fs.writeFileSync(zipPath, lying);
    await page.setInputFiles('#own-zip', zipPath);
    await page.waitForFunction(() => /mehr als 32 MB/.test(document.getElementById('own-summary').textContent));
    assert.match(await page.textContent('#own-summary'), /^Ihr Inhalt kann nicht gespielt werden: /);
    assert.ok(await page.evaluate(() => window.korva.running === window.korvaGameBefore), 'the same game still runs');
    assert.deepEqual(await stored(), before, 'the stored content is as it was');
    return `${lying.length} bytes of zip refused by what it unpacks to`;
  });

  await check('the page plays offline once it was loaded', async () => {
    const context2 = await browser.newContext();
    const page2 = await context2.newPage();
    page2.on('pageerror', (e) => errors.push(e.message));
    await openPage(page2, base + '?seed=3');
    await page2.waitForFunction(async () => {
      const reg = await navigator.serviceWorker.ready;
      return reg.active && (await (await caches.open('korvalint')).keys()).length >= 7;
    }, null, { timeout: STEP_MS });
    await context2.setOffline(true);
    await page2.reload();
    await page2.waitForFunction(() => window.korva && window.korva.firstFrameMs !== null, null,
                                { timeout: STEP_MS });
    await context2.close();
  });

  await check('the page threw no errors', async () => assert.deepEqual(errors, []));
} finally {
  await browser.close();
  server.close();
}
console.log(failures.length ? `${failures.length} failed; screenshots in ${shotDir}` :
                              `all passed; screenshots in ${shotDir}`);
process.exit(failures.length ? 1 : 0);
