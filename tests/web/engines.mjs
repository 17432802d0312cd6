// SPDX-License-Identifier: MIT
// The page and the phones' buzzer page in the other browser engines, as
// Debian packages them: Firefox ESR driven over WebDriver BiDi (puppeteer-core)
// and WebKit through WebKitWebDriver (plain WebDriver, spoken here). In each:
// a whole game by taps alone, to the evening's end and the next game; the
// sound started by the first tap and not before; the save under the Web
// Locks API; an offline start from the service worker; and a phone that
// takes its place and buzzes. Run under Xvfb (WebKit needs a display).
//
// Usage: KORVALINT_NODE_MODULES=DIR node engines.mjs ENGINE BUILD_WEB_DIR CONTENT_DIR KORVALINT_EXE [SHOT_DIR]
//   ENGINE: firefox or webkit
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { rightAnswers } from './catalogue.mjs';
import { serve } from './pagekit.mjs';
import { freePort, sleep, startGame, Trace } from './phones_common.mjs';

const [engine, webDir, contentDir, exe, shotDir = fs.mkdtempSync('/tmp/korvalint-engines-')] = process.argv.slice(2);
if (!['firefox', 'webkit'].includes(engine) || !webDir || !contentDir || !exe) {
  console.error('usage: node engines.mjs firefox|webkit BUILD_WEB_DIR CONTENT_DIR KORVALINT_EXE [SHOT_DIR]');
  process.exit(2);
}
fs.mkdirSync(shotDir, { recursive: true });
const STEP_MS = 180000;  // a loaded machine may be slow; nothing here waits for long when all is well

// ---- the two drivers, behind one small interface -----------------------------
// open(url), run(fn, arg) (fn runs in the page and returns JSON), tap(selector)
// (a touch where the engine emulates one, else a click), type(selector, text),
// shot(name), size(w, h), close().

async function firefox() {
  const mod = await import(path.join(process.env.KORVALINT_NODE_MODULES,
                                     'puppeteer-core/lib/esm/puppeteer/puppeteer-core.js'));
  const puppeteer = mod.default;
  // Headless, it has no sound card: a mock one plays the samples.
  const browser = await puppeteer.launch({ browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
                                           extraPrefsFirefox: { 'media.cubeb.force_mock_context': true } });
  const version = await browser.version();
  return {
    name: 'Firefox ' + version, touch: true, browser,
    async page(w, h) {
      const page = await browser.newPage();
      await page.setViewport({ width: w, height: h, hasTouch: true, isMobile: true });
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e.message || e)));
      return {
        errors,
        open: (url) => page.goto(url),
        reload: () => page.reload(),
        run: (fn, arg) => page.evaluate(fn, arg),
        tap: (sel) => page.tap(sel),
        type: (sel, text) => page.type(sel, text),
        shot: (name) => page.screenshot({ path: path.join(shotDir, `${engine}-${name}.png`) }),
        size: (width, height) => page.setViewport({ width, height, hasTouch: true, isMobile: true }),
        close: () => page.close(),
      };
    },
    close: () => browser.close(),
  };
}

async function webkit() {
  const port = await freePort();
  const driver = spawn('/usr/bin/WebKitWebDriver', ['--port=' + port], { stdio: ['ignore', 'ignore', 'inherit'] });
  const wd = async (method, where, body) => {
    const r = await fetch(`http://127.0.0.1:${port}${where}`, {
      method, headers: { 'Content-Type': 'application/json' }, body: body && JSON.stringify(body) });
    const j = await r.json();
    if (!r.ok) throw new Error(`${method} ${where}: ${JSON.stringify(j.value)}`);
    return j.value;
  };
  for (let i = 0; ; i++) {
    try { await wd('GET', '/status'); break; } catch (e) { if (i > 100) throw e; await sleep(100); }
  }
  const binary = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
  const opened = [];
  const session = async () => {
    const s = await wd('POST', '/session', { capabilities: { alwaysMatch: {
      'webkitgtk:browserOptions': { binary, args: ['--automation'] } } } });
    opened.push(s.sessionId);
    return s;
  };
  const first = await session();
  let touch = null;  // whether its WebDriver takes touch actions: found at the first tap
  const driverOf = {
    name: `WebKit (${first.capabilities.browserName} ${first.capabilities.browserVersion})`, touch: null,
    async page(w, h) {
      // Its driver keeps one session: a second page is the same window, sent on.
      const sid = first.sessionId;
      const S = (p) => `/session/${sid}${p}`;
      const element = async (sel) => Object.values(await wd('POST', S('/element'), { using: 'css selector', value: sel }))[0];
      const run = (fn, arg) => wd('POST', S('/execute/sync'), {
        script: `return (${fn.toString()})(arguments[0]);`, args: [arg === undefined ? null : arg] });
      // Errors the page throws, kept where the test can read them.
      const watch = () => run(() => {
        if (window.korvaErrors) return;
        window.korvaErrors = [];
        window.addEventListener('error', (e) => window.korvaErrors.push(String(e.message)));
      });
      const size = (width, height) => wd('POST', S('/window/rect'), { width, height });
      await size(w, h);
      return {
        errors: { get length() { return 0; } },
        pageErrors: () => run(() => window.korvaErrors || []),
        open: async (url) => { await wd('POST', S('/url'), { url }); await watch(); },
        reload: async () => { await wd('POST', S('/refresh'), {}); await watch(); },
        run,
        async tap(sel) {
          const el = await element(sel);
          if (touch !== false) {
            try {
              await wd('POST', S('/actions'), { actions: [{ type: 'pointer', id: 'finger', parameters: { pointerType: 'touch' },
                actions: [{ type: 'pointerMove', duration: 0, origin: { 'element-6066-11e4-a52e-4f735466cecf': el }, x: 0, y: 0 },
                          { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }] });
              touch = true;
              driverOf.touch = true;
              return;
            } catch (e) {
              touch = false;
              driverOf.touch = false;
            }
          }
          await wd('POST', S(`/element/${el}/click`), {});
        },
        type: async (sel, text) => wd('POST', S(`/element/${await element(sel)}/value`), { text }),
        shot: async (name) => fs.writeFileSync(path.join(shotDir, `${engine}-${name}.png`),
                                               Buffer.from(await wd('GET', S('/screenshot')), 'base64')),
        size,
        close: () => Promise.resolve(),
      };
    },
    async close() {
      for (const sid of opened) await wd('DELETE', `/session/${sid}`).catch(() => {});
      driver.kill();
    },
  };
  return driverOf;
}

// ---- the checks ----------------------------------------------------------------

const failures = [];
async function check(name, f) {
  const t0 = Date.now();
  try {
    const detail = await f();
    console.log(`ok    ${engine}: ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s${detail ? '; ' + detail : ''})`);
  } catch (e) {
    console.log(`FAIL  ${engine}: ${name}: ${e.message}`);
    failures.push(name);
  }
}

async function until(what, f, ms = STEP_MS) {
  const deadline = Date.now() + ms;
  for (;;) {
    const v = await f();
    if (v) return v;
    if (Date.now() > deadline) throw new Error('timed out waiting for ' + what);
    await sleep(50);
  }
}

// What the game waits for, its headline, and where the page stands.
const lookAtGame = () => {
  const t = window.korva.trace;
  let headline = '';
  for (let i = t.length - 1; i >= 0; i--) if (t[i].ev === 'headline') { headline = t[i].s; break; }
  return { w: window.korva.wait, headline, ended: document.body.classList.contains('ended'),
           running: !!window.korva.running, points: t.filter((e) => e.ev === 'status' && /Punkt/.test(e.s)).length,
           saves: window.korva.saves, wakeLock: window.korva.wakeLock };
};

// One player by taps alone to the evening's end: buzzes on the right answer,
// ends the game with Esc once he scored, and says "Nein" to another.
// What is in sight and stands beyond the viewport's right edge.
const beyondTheEdge = () => [...document.querySelectorAll('body *')].filter((el) => {
  const b = el.getBoundingClientRect();
  return el.offsetParent !== null && b.top < innerHeight && b.bottom > 0 && b.right > innerWidth + 0.5;
}).map((el) => el.id || el.tagName);

async function playByTouch(p, answers, name, onName = async () => {}) {
  let acted = '';
  const deadline = Date.now() + 2 * STEP_MS;
  let wakeLock = false;
  // A control the game's next wait took away before the tap came is tapped
  // again at the wait it belongs to; a few such misses are the page's pace.
  let missed = 0;
  const tap = async (sel) => {
    try { await p.tap(sel); } catch (e) {
      if (++missed > 20) throw new Error(`${sel}: ${e.message}`);
      acted = '';
    }
  };
  for (;;) {
    const g = await p.run(lookAtGame);
    if (g.ended) return { ...g, wakeLock };
    if (Date.now() > deadline) throw new Error('the game did not end: ' + JSON.stringify(g));
    wakeLock ||= g.wakeLock;
    const w = g.w;
    const key = w && `${w.serial}|${w.wait}`;
    if (!w || w.wait === 'none' || acted === key) { await sleep(30); continue; }
    if (w.wait === 'offer') {
      if (g.points > 0) { acted = key; await tap('#esc'); }
      else if (answers.get(g.headline) === w.status) { acted = key; await tap('#buzz1'); }
    } else if (w.wait === 'any') {
      acted = key;
      await tap(w.digits ? '#digits [data-key="1"]' : '#anykey button');
    } else if (w.wait === 'yesno') {
      acted = key;
      await tap(g.headline === 'Wollen Sie das Spiel beenden? (J/N)' ? '#yesno [data-key="j"]' : '#yesno [data-key="n"]');
    } else if (w.wait === 'line' && w.status.endsWith('_')) {
      acted = key;
      if (/^\d\. _$/.test(w.status)) {
        await p.type('#line', name);
        await until('the name on the status line', async () => (await p.run(lookAtGame)).w.status.endsWith(name + '_'));
        await onName();
      }
      await tap('#line-enter');
    }
  }
}

const server = await serve(webDir);
const base = `http://127.0.0.1:${server.address().port}/`;
const drive = engine === 'firefox' ? await firefox() : await webkit();
console.log(`${engine}: ${drive.name}`);
const packDir = path.join(contentDir, 'general');
let phone = null;
try {
  const p = await drive.page(390, 844);

  await check('no sound before the first tap, sound after it', async () => {
    await p.open(base + '?trace&seed=11&nosw&touch=1');
    await until('the first wait', () => p.run(() => !!(window.korva && window.korva.wait && window.korva.wait.wait !== 'none')));
    const before = await p.run(() => (window.korva.audio ? window.korva.audio.ctx.state : 'none'));
    assert.notEqual(before, 'running', 'no sound before a gesture');
    // The saves' lock requests, seen from here on (the game saves at its end).
    await p.run(() => {
      // On the prototype: WebKit may give each look at navigator.locks its own object.
      const manager = Object.getPrototypeOf(navigator.locks);
      const request = manager.request;
      window.korvaLocks = [];
      manager.request = function (name, ...rest) { window.korvaLocks.push(name); return request.call(this, name, ...rest); };
    });
    await p.tap('#anykey button');
    await until('the sound running', () => p.run(() => !!window.korva.audio && !!window.korva.audio.node &&
                                                        window.korva.audio.ctx.state === 'running'), 20000);
    return `before: ${before}; worklet: ${await p.run(() => !!window.korva.audio.worklet)}`;
  });

  await check('a whole game by taps, to the evening\'s end and the next game', async () => {
    // While a name is typed nothing stands beyond the edge, at 390 px and
    // (where the window may be that narrow) 360 px.
    const whileTyped = [];
    const g = await playByTouch(p, rightAnswers(packDir), 'ÖLF', async () => {
      if (whileTyped.length) return;
      whileTyped.push(await p.run(beyondTheEdge));
      await p.size(360, 740);
      await sleep(300);
      whileTyped.push(await p.run(beyondTheEdge));
      await p.shot('name-360');
      await p.size(390, 844);
    });
    assert.deepEqual(whileTyped, [[], []], 'nothing beyond the edge while a name is typed: ' + JSON.stringify(whileTyped));
    await p.shot('end');
    assert.ok(g.points > 0, 'a points message');
    const trace = await p.run(() => window.korva.trace.filter((e) => e.ev === 'key').map((e) => e.code));
    assert.ok(trace.includes(0x99), 'Ö typed into the field reaches the game as code page 437');
    // The speaker sounded during the game (the title's beeps).
    assert.ok(await p.run(() => window.korva.audioPeak) > 0.1, 'the speaker sounded');
    // The end's choices are in view, without scrolling; nothing stands beyond the edge.
    const out = await p.run(() => [...document.querySelectorAll('#again, #settings, #restart, #pack, #adapter, #fullscreen, #own summary')]
      .filter((el) => { const b = el.getBoundingClientRect();
                        return el.offsetParent === null || b.left < -0.5 || b.top < -0.5 ||
                               b.right > innerWidth + 0.5 || b.bottom > innerHeight + 0.5; })
      .map((el) => el.id || el.tagName));
    assert.deepEqual(out, [], 'the end\'s choices in view');
    assert.deepEqual(await p.run(beyondTheEdge), [], 'nothing beyond the right edge');
    await p.tap('#again');
    await until('the next game', () => p.run(() => !!window.korva.running && !document.body.classList.contains('ended')));
    const touch = drive.touch === null ? 'touch events' : drive.touch ? 'touch actions' : 'clicks (no touch emulation)';
    const width = await p.run(() => innerWidth);
    return `${touch}; wake lock: ${g.wakeLock ? 'held' : 'none'}; page ${width} px wide`;
  });

  await check('the save takes the Web Lock and says so', async () => {
    assert.ok(await p.run(() => !!navigator.locks), 'the Web Locks API');
    assert.ok(await p.run(() => window.korva.saves) > 0, 'the game\'s high scores saved');
    const locks = await p.run(() => window.korvaLocks);
    assert.ok(locks.some((n) => /^korvalint:\/save\/.*KORVLINT\.HSC$/.test(n)), 'the save asked for the lock: ' + locks);
    return 'locks: ' + locks.join(', ');
  });

  await check('the page starts offline once it was loaded', async () => {
    await p.open(base + '?seed=3');
    await until('the service worker and its cache', () => p.run(() => {
      if (!window.korvaCache) {
        window.korvaCache = 'asked';
        navigator.serviceWorker.ready.then(async (reg) => {
          const keys = await (await caches.open('korvalint')).keys();
          window.korvaCache = reg.active && keys.length >= 7 ? 'ready' : 'asked-again';
        });
      } else if (window.korvaCache === 'asked-again') {
        window.korvaCache = null;
      }
      return window.korvaCache === 'ready';
    }));
    server.closeAllConnections();
    await new Promise((r) => server.close(r));
    await p.run(() => { window.korvaBeforeOffline = true; });
    await p.reload();
    await until('the first frame offline', () => p.run(() =>
      !window.korvaBeforeOffline && !!(window.korva && window.korva.firstFrameMs !== null)));
    assert.ok(await p.run(() => !!navigator.serviceWorker.controller), 'served by the service worker');
    await p.shot('offline');
  });

  await check('the page threw no errors', async () => {
    const errs = p.pageErrors ? await p.pageErrors() : p.errors;
    assert.deepEqual(errs, []);
  });

  await check('a phone takes its place and its taps reach the game', async () => {
    const work = fs.mkdtempSync('/tmp/korvalint-engines-phone-');
    const game = await startGame(exe, work, ['--data', packDir, '--seed', '5']);
    phone = game;
    const trace = new Trace(game.trace);
    const ph = await drive.page(390, 800);
    await ph.open(game.address);
    await until('the places', () => ph.run(() => !document.getElementById('places').hidden));
    await ph.tap('[data-place="1"]');
    await until('place 1 taken', () => ph.run(() => document.getElementById('who').textContent.startsWith('Spieler 1')));
    // The game's first page waits for a key: the phone's button turns it.
    const button = await until('a key on the phone', () => ph.run(() =>
      ['weiter', 'no'].find((id) => document.getElementById(id).offsetParent !== null) || null));
    const keys = () => { trace.poll(); return trace.events.filter((e) => e.ev === 'key').length; };
    const before = keys();
    await ph.tap('#' + button);
    await until('the key in the game', () => keys() > before, 60000);
    await ph.shot('phone');
    await ph.close();
    return `vibration API: ${await p.run(() => ('vibrate' in navigator ? 'yes' : 'no'))}`;
  });
} finally {
  if (phone) phone.kill();
  await drive.close();
  server.close();
}
console.log(failures.length ? `${engine}: ${failures.length} failed; screenshots in ${shotDir}`
                            : `${engine}: all passed; screenshots in ${shotDir}`);
process.exit(failures.length ? 1 : 0);
