// SPDX-License-Identifier: MIT
// End-to-end test of the browser edition in headless Chromium: the page is
// served from 127.0.0.1, typed at through real key events, looked at through
// its screen's pixels and the game's trace, and reloaded to find its score.
//
// Usage: node e2e.mjs BUILD_WEB_DIR CONTENT_DIR [SHOT_DIR]
import { chromium } from 'playwright-core';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { dosLines, rightAnswers } from './catalogue.mjs';

const [webDir, contentDir, shotDir = fs.mkdtempSync('/tmp/korvalint-web-')] = process.argv.slice(2);
if (!webDir || !contentDir) {
  console.error('usage: node e2e.mjs BUILD_WEB_DIR CONTENT_DIR [SHOT_DIR]');
  process.exit(2);
}
fs.mkdirSync(shotDir, { recursive: true });
const STEP_MS = 180000;  // a loaded machine may be slow; nothing here waits for long when all is well

// ---- a static file server ------------------------------------------------

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(path.resolve(dir), name === '/' ? 'index.html' : name);
    if (!file.startsWith(path.resolve(dir) + path.sep) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      res.writeHead(404);
      return res.end();
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- a player at the page --------------------------------------------------

// Follows the game through its trace and types when it waits for a key,
// much as the robot of the desktop tests does.
class Player {
  constructor(page, answers, choices, name = 'WEBTEST') {
    this.name = name;
    this.page = page;
    this.answers = answers;
    this.choices = choices;  // what to answer at the yes/no questions, in order
    this.seen = 0;
    this.handledWait = 0;
    this.headline = '';
    this.status = '';
    this.lines = [];
    this.events = [];
    this.pointsMessages = [];
    this.quitAfterPoints = false;
  }

  async poll() {
    const s = await this.page.evaluate((from) => ({
      events: window.korva.trace.slice(from), waiting: window.korva.waiting,
      waits: window.korva.waits, saves: window.korva.saves }), this.seen);
    this.seen += s.events.length;
    for (const ev of s.events) await this.event(ev);
    return s;
  }

  async event(ev) {
    this.events.push(ev);
    if (ev.ev === 'line') this.lines.push(ev.s);
    else if (ev.ev === 'clrscr') this.lines = [];
    else if (ev.ev === 'headline') this.headline = ev.s;
    else if (ev.ev === 'status') {
      this.status = ev.s;
      if (/Punkt/.test(ev.s)) this.pointsMessages.push(ev.s);
      // Buzz on the right answer while it is typed out.
      if (ev.typing) {
        const right = this.answers.get(this.headline);
        if (this.quitAfterPoints && this.pointsMessages.length) await this.page.keyboard.press('Escape');
        else if (right !== undefined && ev.s === right) await this.page.keyboard.press('y');
      }
    }
  }

  decide() {
    const h = this.headline, s = this.status;
    if (s === 'Wieviele Personen? (1-3)' && h !== 'Wie ist Ihr Name?') return ['1'];
    if (h === 'Wie ist Ihr Name?' && s.endsWith('_')) return [...this.name, 'Enter'];
    if (h === 'Welchen Schwierigkeitsgrad? (1-5)') return ['1'];
    if (h.endsWith(', was stellt dieses Bild nun dar?') && s.endsWith('_')) return ['Enter'];
    if (h === 'Wollen Sie das Spiel beenden? (J/N)') return ['j'];
    if (h === 'Noch ein Spielchen? (Ja/Nein)') return ['n'];
    if (this.lines.slice(-12).some((l) => l.includes('(Ja/Nein)'))) {
      this.lines = [];
      return [this.choices.shift() || 'n'];
    }
    return ['Space'];
  }

  // Plays until `done()` holds, typing at each wait for a key.
  async until(what, done) {
    const deadline = Date.now() + STEP_MS;
    for (;;) {
      const s = await this.poll();
      if (done(s)) return s;
      if (Date.now() > deadline)
        throw new Error(`timed out waiting for ${what} (headline ${JSON.stringify(this.headline)}, ` +
                        `status ${JSON.stringify(this.status)})`);
      if (s.waiting && s.waits !== this.handledWait) {
        this.handledWait = s.waits;
        for (const k of this.decide()) await typeKey(this.page, k);
      } else {
        await new Promise((r) => setTimeout(r, 15));
      }
    }
  }
}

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
    head.writeUInt32LE(e.data.length, 22);
    head.writeUInt16LE(name.length, 26);
    const dir = Buffer.alloc(46);
    dir.writeUInt32LE(0x02014b50, 0);
    dir.writeUInt16LE(20, 4);
    dir.writeUInt16LE(20, 6);
    dir.writeUInt16LE(method, 10);
    dir.writeUInt32LE(crc32(e.data), 16);
    dir.writeUInt32LE(body.length, 20);
    dir.writeUInt32LE(e.data.length, 24);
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

// A key as the page sees it. Letters beyond US ASCII come as a German
// keyboard sends them: a keydown whose key is the letter itself.
async function typeKey(page, k) {
  if (k.length === 1 && k.charCodeAt(0) > 127) {
    await page.evaluate((key) => window.dispatchEvent(
      new KeyboardEvent('keydown', { key, code: 'Semicolon', shiftKey: key === key.toUpperCase() })), k);
  } else {
    await page.keyboard.press(k);
  }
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
async function check(name, f) {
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
    assert.match(await page.locator('#sound-notice').textContent(), /click/);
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
        // Whole multiples of 640 x 350 without smoothing, smoothed only the rest of the way.
        assert.ok(l.bw % 640 === 0 && l.bh % 350 === 0 && l.bw <= l.w && l.bh <= l.h, JSON.stringify(l));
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
    await page.evaluate(() => document.exitFullscreen());
    await page.waitForFunction(() => !document.fullscreenElement);
    return shapes.join(', ');
  });

  await check('the speaker sounds through Web Audio once a key was pressed', async () => {
    assert.equal(await page.locator('#sound-notice').isHidden(), true, 'the notice is gone');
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
    await page.waitForFunction(() => /error/.test(document.getElementById('own-summary').textContent));
    assert.match(await page.textContent('#own-summary'), /^Your content has \d+ errors?/);
    assert.match(await page.textContent('#own-report'), /^016:1: error: /m);
    assert.match(await page.textContent('#own-report'), /autor: error: title picture not found/);
    assert.equal(await page.isDisabled('#own-play'), true);

    // The bundled content as a zip, stored and deflated by turns.
    const files = fs.readdirSync(packDir).filter((n) => fs.statSync(path.join(packDir, n)).isFile() &&
                                                         !/^KORVLINT\.HS/i.test(n));
    const zipPath = path.join(bad, 'mine.zip');
    fs.writeFileSync(zipPath, makeZip(files.map((n) => ({ name: 'mine/' + n, data: fs.readFileSync(path.join(packDir, n)) }))));
    await page.setInputFiles('#own-zip', zipPath);
    await page.waitForFunction(() => /can be played/.test(document.getElementById('own-summary').textContent));
    assert.equal(await page.isDisabled('#own-play'), false);
    const own = new Player(page, answers, ['n'], 'VIERTE');
    own.seen = await page.evaluate(() => window.korva.trace.length);
    await page.click('#own-play');
    await own.until('the own content played', () => own.events.some((e) => e.ev === 'headline'));
    assert.equal(await page.inputValue('#pack'), '\u0001own');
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
