// SPDX-License-Identifier: MIT
// Three phones in headless Chromium play a whole game in the real window
// (korvalint --phones under Xvfb): they take their places, type their names
// with umlauts, answer every wait and buzz; the keyboard only ends the game
// with Escape and answers the question that follows it. Around it: the 403
// for a wrong or missing key, a page that only looks and keeps nobody out, a
// phone that reconnects, a fourth phone refused, a vibration for the winning
// buzz, the end of the game said on every phone, and 2,000 sockets without
// the key hanging on the port while the phones join and the first offers run.
//
// Usage: node phones_e2e.mjs KORVALINT CONTENT_DIR WORK_DIR
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { phoneState, pressAt, rightAnswers, startGame, Trace, sleep } from './phones_common.mjs';
const { chromium } = await import(path.join(process.env.KORVALINT_NODE_MODULES, 'playwright-core/index.mjs'));

const [exe, contentDir, work] = process.argv.slice(2);
if (!exe || !contentDir || !work) {
  console.error('usage: node phones_e2e.mjs KORVALINT CONTENT_DIR WORK_DIR');
  process.exit(2);
}
const STEP_MS = 180000;
const answers = rightAnswers(contentDir);
const NAMES = ['Jörg', 'Müßig', 'Änne'];

function status(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (res) => { res.resume(); resolve(res.statusCode); }).on('error', reject);
  });
}

const game = await startGame(exe, work, ['--data', contentDir, '--seed', '25', '--scores',
                                         path.join(work, 'KORVLINT.HSC')]);
const { port, key } = game;
const base = `http://127.0.0.1:${port}`;

// ---- nothing without the key -------------------------------------------------
assert.equal(await status(`${base}/`), 403, 'no key');
const wrong = key.slice(0, -1) + (key.endsWith('a') ? 'b' : 'a');
assert.equal(await status(`${base}/?k=${wrong}`), 403, 'wrong key');
assert.equal(await status(`${base}/?k=${key}x`), 403, 'the key and more');
assert.equal(await status(`${base}/index.html?k=${key}`), 403, 'another file');
assert.equal(await status(`${base}/ws`, { Connection: 'Upgrade', Upgrade: 'websocket',
  'Sec-WebSocket-Version': '13', 'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==' }), 403, 'ws without key');
assert.equal(await status(`${base}/?k=${key}`), 200, 'the page');
console.log('ok: 403 without the key, the page with it');

// ---- 2,000 sockets without the key --------------------------------------------
// Some say nothing, some send a byte a second, some ask without the key; each
// comes back a second after the game closed it, until the flood stops.
const sockFlood = { on: true, open: 0, connects: 0, sockets: new Set() };
function floodSocket(i) {
  if (!sockFlood.on) return;
  const sock = net.connect(port, '127.0.0.1');
  sockFlood.sockets.add(sock);
  sockFlood.connects++;
  let drip = null;
  sock.on('connect', () => {
    sockFlood.open++;
    if (i % 3 === 1) sock.write(`GET /?k=nokey HTTP/1.1\r\nHost: x\r\n\r\n`);
    if (i % 3 === 2) drip = setInterval(() => sock.writable && sock.write('G'), 1000);
  });
  sock.on('data', () => {});
  sock.on('error', () => {});
  sock.on('close', (hadError) => {
    void hadError;
    sockFlood.sockets.delete(sock);
    if (drip) clearInterval(drip);
    setTimeout(() => floodSocket(i), 1000);
  });
}
for (let i = 0; i < 2000; i++) floodSocket(i);
const stopSocketFlood = () => {
  sockFlood.on = false;
  for (const s of sockFlood.sockets) s.destroy();
};
await sleep(500);

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
const phones = [];
async function openPhone(n) {
  const context = await browser.newContext({ viewport: { width: 390, height: 800 }, hasTouch: true,
                                             // waitForFunction evaluates strings, which the page's policy forbids
                                             bypassCSP: true });
  await context.addInitScript(() => {
    window.vibrations = 0;
    navigator.vibrate = () => { window.vibrations++; return true; };
  });
  const page = await context.newPage();
  page.on('pageerror', (e) => { console.error(`phone ${n}: ${e}`); process.exitCode = 1; });
  await page.goto(`${base}/?k=${key}`);
  return { n, context, page };
}
const button = (phone, name) => phone.page.getByRole('button', { name, exact: true });

try {
  // A page that only looks, before the players come: it keeps no place.
  const looker = await openPhone(0);
  for (let n = 1; n <= 3; n++) phones.push(await openPhone(n));
  await button(phones[0], 'Spieler 1').click();
  await button(phones[1], 'Spieler 2').waitFor();
  await phones[1].page.waitForFunction(() =>
    document.querySelector('[data-place="1"]').disabled, null, { timeout: STEP_MS, polling: 20 });
  await button(phones[1], 'Spieler 2').click();
  await button(phones[2], 'Spieler 3').click();
  for (const p of phones) await p.page.waitForFunction((n) =>
    document.getElementById('who').textContent.startsWith('Spieler ' + n), p.n, { timeout: STEP_MS, polling: 20 });
  console.log('ok: three places taken beside a page that only looks, a taken place shown taken, ' +
              `while ${sockFlood.connects} sockets without the key came`);
  await looker.context.close();

  // A phone that reconnects gets its place back.
  await phones[1].page.reload();
  await phones[1].page.waitForFunction(() =>
    document.getElementById('who').textContent.startsWith('Spieler 2'), null, { timeout: STEP_MS, polling: 20 });
  console.log('ok: a reloaded phone has its place again');

  // A fourth phone is refused and says so.
  const fourth = await openPhone(4);
  await fourth.page.getByText('Es spielen schon drei Telefone mit', { exact: false })
    .waitFor({ timeout: STEP_MS, polling: 20 });
  await fourth.page.screenshot({ path: path.join(work, 'phone4-refused.png') });
  await fourth.context.close();
  console.log('ok: a fourth phone refused with a message');

  // ---- the game, played by the phones ----------------------------------------
  // A client that floods the server: not a phone, without hello, sending
  // what fits and what does not as fast as it can, for the first offers.
  const flooder = await openPhone(5);
  const startFlood = () => flooder.page.evaluate((url) => {
    window.flood = { sent: 0, on: true };
    const open = () => {
      const ws = new WebSocket(url);
      ws.onopen = () => {
        const burst = () => {
          if (!window.flood.on || ws.readyState !== 1) return;
          for (let i = 0; i < 40; i++) {
            const k = window.flood.sent++ % 400;
            ws.send(k === 399 ? 'x'.repeat(600) : k % 3 === 0 ? '{"t":"press","c":1}' :
                    k % 3 === 1 ? '{"t":"take","place":1' : '[]');
          }
          setTimeout(burst, 1);
        };
        burst();
      };
      ws.onclose = () => { if (window.flood.on) setTimeout(open, 5); };
    };
    open();
  }, `ws://127.0.0.1:${port}/ws?k=${key}`);
  const stopFlood = () => flooder.page.evaluate(() => { window.flood.on = false; return window.flood.sent; });
  let offers = 0, flooding = false, floodSent = 0;
  const floodOffers = new Set();

  const trace = new Trace(game.trace);
  let endAnswered = false;
  let rightCount = 0, escaped = false, handled = new Map(), winners = [];
  let buzzPending = null;
  const expectedWinners = [];
  // Well inside ctest's limit, so that a game that does not end says where it stands.
  const deadline = Date.now() + 7 * 60000;
  for (;;) {
    if (Date.now() > deadline)
      throw new Error(`the game did not end: ${trace.describe()}, ${offers} offers, ${rightCount} right, ` +
                      `Escape ${escaped ? 'pressed' : 'not pressed'}`);
    if (game.exited()) break;
    if (escaped && !endAnswered && /^Wollen Sie das Spiel beenden/.test(trace.headline)) {
      // The keyboard's own question: the phones show it and no button for it.
      await sleep(300);
      const shown = await Promise.all(phones.map(phoneState));
      assert.ok(shown.every((p) => !p.yesno), 'no phone answers the question after Escape');
      endAnswered = true;
      execFileSync('xdotool', ['key', 'j']);
    }
    for (const ev of trace.poll()) {
      if (ev.ev === 'status' && ev.typing) {
        offers++;
        if (offers === 1) { await startFlood(); flooding = true; }
        if (offers === 5) { floodSent = await stopFlood(); flooding = false; stopSocketFlood(); }
        if (flooding) floodOffers.add(offers);
        // Enough offers after the flood to compare its pace with.
        if (rightCount >= 3 && offers >= 9 && !escaped) {
          escaped = true;
          const win = execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--pid', String(game.pid),
                                               '--name', 'KORVA LINT']).toString().trim().split('\n')[0];
          try { execFileSync('xdotool', ['windowfocus', '--sync', win]); } catch (e) { /* no window manager */ }
          execFileSync('xdotool', ['key', 'Escape']);
        } else if (!escaped && rightCount < 3 && answers.get(trace.headline) === ev.s) {
          if (!rightCount) execFileSync('import', ['-window', 'root', path.join(work, 'window.png')]);
          buzzPending = { phone: phones[rightCount % 3], answer: ev.s };
        }
      }
      if (ev.ev === 'status' && !ev.typing && /^2 Punkte, /.test(ev.s)) {
        winners.push(ev.s);
        rightCount++;
      }
    }
    if (buzzPending) {
      const { phone, answer } = buzzPending;
      buzzPending = null;
      // The phone buzzes while this answer is on offer, and the next phone 20 ms
      // after it, as players race: the first must score.
      const rival = phones[(phones.indexOf(phone) + 1) % 3];
      for (const p of [phone, rival])
        await p.page.waitForFunction((a) => document.getElementById('status').textContent === a &&
          !document.getElementById('buzzer').hidden, answer, { timeout: STEP_MS, polling: 20 });
      if (!winners.length) await phone.page.screenshot({ path: path.join(work, 'phone-buzzer.png') });
      const at = Date.now() + 60;
      await Promise.all([pressAt(phone.page, at), pressAt(rival.page, at + 20)]);
      expectedWinners.push(NAMES[phone.n - 1].replace(/[a-z]/g, (c) => c.toUpperCase()));
      continue;
    }
    const states = await Promise.all(phones.map(phoneState));
    const act = async (i, what) => {
      const s = states[i];
      if (handled.get(i) === s.serial) return;
      handled.set(i, s.serial);
      await what(phones[i]);
    };
    if (states[0].weiter) await act(0, (p) => button(p, 'Weiter').click());
    else if (states[1].yesno) {
      // The phone may show a question before this loop has read its
      // headline from the trace: answer only once the question is known.
      // The first, whether to explain the rules, stands before any headline.
      trace.poll();
      const question = trace.headline === '' ? 'rules' :
        /^Noch ein Spielchen/.test(trace.headline) ? 'again' : null;
      assert.ok(!/^Wollen Sie das Spiel beenden/.test(trace.headline),
                'the question after Escape shows no Ja/Nein on a phone');
      if (question) await act(1, (p) => button(p, 'Nein').click());
    } else if (states[2].digits && /\(1-3\)/.test(states[2].status))
      await act(2, (p) => button(p, '3').click());
    else if (states[1].digits && states[1].digitCount === 5) {
      await act(1, async (p) => {
        await p.page.screenshot({ path: path.join(work, 'phone-level.png') });
        await button(p, '1').click();
      });
    }
    else {
      for (let i = 0; i < 3; i++) {
        // Once at each prompt, while its line is still empty.
        if (!states[i].line || !/^([1-3]\.|ein\(e\)) _$/.test(states[i].status)) continue;
        const m = /^([1-3])\. /.exec(states[i].status);
        const text = m ? NAMES[Number(m[1]) - 1] : 'Bärchen';
        if (process.env.PHONES_DEBUG) console.log(`phone ${i + 1} types ${text}`, JSON.stringify(states[i]));
        await act(i, async (p) => {
          await p.page.getByLabel('Name', { exact: true }).fill(text);
          await p.page.getByLabel('Name', { exact: true }).press('Enter');
        });
      }
    }
    await sleep(20);
  }
  const code = await game.exitCode;
  // Every phone says that the game is over, and stops trying to reconnect.
  for (const p of phones)
    await p.page.getByText('Das Spiel ist zu Ende', { exact: false }).waitFor({ timeout: 10000 });
  console.log('ok: the end of the game is said on every phone');
  // The pace of the offers: an offer nobody buzzed lasts its 50 steps, each a
  // random pause of 0 to 119 ms, after a 10 ms click for each letter typed.
  const pace = { flood: [], calm: [] };
  const typed = trace.events.map((e, i) => [e, i]).filter(([e]) => e.ev === 'status' && e.typing);
  typed.forEach(([ev, i], k) => {
    let j = i + 1;
    while (j < trace.events.length && ['text', 'sound', 'nosound'].includes(trace.events[j].ev)) j++;
    const after = trace.events[j];
    if (!after || after.ev !== 'status' || !after.typing) return;  // buzzed or ended by Escape
    const letters = Math.min(ev.s.length, 50);
    (floodOffers.has(k + 1) ? pace.flood : pace.calm).push((after.t - ev.t - 10 * letters) / 50);
  });
  const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;
  const describe = (xs) => `${mean(xs).toFixed(1)} ms a step over ${xs.length} offers`;
  console.log(`offer pace while a client floods the server (${floodSent} messages): ${describe(pace.flood)}; ` +
              `without: ${describe(pace.calm)} (59.5 ms expected)`);
  assert.ok(pace.flood.length >= 2 && pace.calm.length >= 2, 'offers on both sides');
  assert.ok(Math.abs(mean(pace.flood) - mean(pace.calm)) < 12, 'the offers keep their pace under the flood');
  // The code beside the screen is the join address.
  const read = execFileSync('zbarimg', ['-q', '--raw', path.join(work, 'window.png')],
                           { stdio: ['ignore', 'pipe', 'ignore'] }).toString().trim();
  assert.equal(read, game.address, 'the QR code beside the screen');
  console.log('ok: the QR code beside the screen reads ' + read);
  trace.poll();
  const statuses = trace.events.filter((e) => e.ev === 'status').map((e) => e.s);
  for (let i = 0; i < 3; i++) {
    const shown = `${i + 1}. ${NAMES[i]}_`;
    assert.ok(statuses.includes(shown), `the name as typed on phone ${i + 1}: ${shown}`);
  }
  console.log('ok: names typed on the phones arrived with their umlauts and ß');
  assert.ok(winners.length >= 3, 'three right answers buzzed by phones');
  // The game's upper case changes a to z only.
  assert.deepEqual(winners, expectedWinners.map((n) => `2 Punkte, ${n}!`),
                   'of two presses 20 ms apart, the first scored');
  console.log('ok: right answers buzzed by the phones: ' + winners.join(' | '));
  const vib = await Promise.all(phones.map((p) => p.page.evaluate(() => window.vibrations)));
  // Each phone won once and lost a race once.
  assert.deepEqual(vib, [1, 1, 1], 'the winning buzz vibrates its phone, a losing one does not');
  console.log('ok: the winning buzz vibrates the phone, the losing one not: ' + vib.join(', '));
  assert.ok(escaped, 'the keyboard ended the game with Escape');
  assert.equal(code, 0, 'the program ended normally after "Noch ein Spielchen?" was answered no on a phone');
  console.log('ok: a whole game played by phones, the keyboard only for Escape and its question; exit 0');
} finally {
  for (const p of phones) await p.page.screenshot({ path: path.join(work, `phone${p.n}.png`) }).catch(() => {});
  stopSocketFlood();
  await browser.close();
  game.kill();
}
