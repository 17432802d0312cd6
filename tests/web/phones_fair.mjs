// SPDX-License-Identifier: MIT
// Fair buzzing over a slow link: phone 1 reaches the server through a proxy
// that delays its traffic by 60 ms each way, phone 2 directly; phone 1
// presses 30 ms before phone 2 and must score in at least 49 of 50 races.
// Then both are direct, the first of them to press by turns, and the first
// press must score. Last, phone 1's page is changed by its guest to forge its
// clock (its presses claim a second earlier, its extra pongs answer pings
// never sent): pressing 20 ms after phone 2, it must lose. And phone 1 comes
// back behind the slow link with a clock that runs 1 % fast: after 20
// seconds of drift it must still win the races it leads by 30 ms and lose
// those it trails by 30 ms. The server here is the phones' probe (the real server
// with a stand-in for the game's offer), so that a hundred races take a
// minute, not the hour of a hundred questions. It also measures how far the
// offer ends after the first press arrived, and how well the handshake
// measured the phones' clocks.
//
// Usage: node phones_fair.mjs PHONES_PROBE CONTENT_DIR WORK_DIR
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { pressAt, sleep, startProbe } from './phones_common.mjs';
import { startDelayLink } from './remote_common.mjs';
const { chromium } = await import(path.join(process.env.KORVALINT_NODE_MODULES, 'playwright-core/index.mjs'));

const [probeExe, , work] = process.argv.slice(2);
if (!probeExe || !work) {
  console.error('usage: node phones_fair.mjs PHONES_PROBE CONTENT_DIR WORK_DIR');
  process.exit(2);
}
fs.mkdirSync(work, { recursive: true });
const DELAY_MS = 60, LEAD_MS = 30, RACES = 50;
const STEP_MS = 60000;

// ---- the probe ----------------------------------------------------------------
const { probe, events, next, ready, port, key } = await startProbe(probeExe, ['--players', '2'], STEP_MS);

// ---- a proxy that delays each direction by DELAY_MS ----------------------------
const proxy = await startDelayLink(port, DELAY_MS, 0);
const slowBase = `http://127.0.0.1:${proxy.port}/?k=${key}`;
const fastBase = `http://127.0.0.1:${port}/?k=${key}`;

// ---- the phones ------------------------------------------------------------------
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
async function phone(place, base) {
  const context = await browser.newContext({ viewport: { width: 390, height: 800 }, bypassCSP: true });
  const page = await context.newPage();
  await page.goto(base);
  await page.getByRole('button', { name: `Spieler ${place}`, exact: true }).click();
  await page.waitForFunction((p) => document.getElementById('who').textContent.startsWith('Spieler ' + p),
                             place, { timeout: STEP_MS, polling: 20 });
  return page;
}

async function handshake(pages) {
  // Ten pings 25 ms apart, each a round trip of up to 2 x DELAY_MS.
  await sleep(1500);
  const before = events.length;
  probe.stdin.write('clocks\n');
  const clocks = await next((e) => e.ev === 'clocks' && events.indexOf(e) >= before, 'the clocks');
  const origins = await Promise.all(pages.map((p) => p.evaluate(() => performance.timeOrigin)));
  // The truth: a page's clock is Date.now() - timeOrigin, the server's Date.now() - real_minus_server.
  return clocks.phones.map((c) => ({ ...c, error: c.offset - (ready.real_minus_server - origins[c.place - 1]) }));
}

let offerNo = 0;
async function race(pages, first, lead = LEAD_MS) {
  offerNo++;
  const n = offerNo;
  probe.stdin.write('offer\n');
  await next((e) => e.ev === 'offer' && e.n === n, 'offer ' + n);
  try {
    await Promise.all(pages.map((p) => p.waitForFunction((n) =>
      document.getElementById('status').textContent === 'Angebot ' + n &&
      !document.getElementById('buzzer').hidden, n, { timeout: STEP_MS, polling: 20 })));
  } catch (e) {
    for (const p of pages)
      console.error('offer ' + n + ', a phone shows: ' + await p.evaluate(() => JSON.stringify({
        who: document.getElementById('who').textContent, status: document.getElementById('status').textContent,
        buzzer: !document.getElementById('buzzer').hidden, note: document.getElementById('note').textContent,
        serial: document.body.dataset.serial })));
    console.error('the probe said last: ' + JSON.stringify(events.slice(-4)));
    throw e;
  }
  const at = Date.now() + 80;
  const second = 1 - first;
  await Promise.all([pressAt(pages[first], at), pressAt(pages[second], at + lead)]);
  const key = await next((e) => e.ev === 'key' && e.n === n, 'the key of offer ' + n);
  const released = events.filter((e) => e.ev === 'released').pop();
  const winner = key.code === 89 ? 0 : key.code === 78 ? 1 : -1;
  return { won: winner === first, hold: released ? released.released - released.first_arrival : NaN,
           end: released ? key.t - released.first_arrival : NaN };
}

const stats = (xs) => {
  const s = xs.filter((x) => !Number.isNaN(x)).sort((a, b) => a - b);
  return { median: s[Math.floor(s.length / 2)], worst: s[s.length - 1] };
};
const fmt = (x) => x.toFixed(1);

try {
  const slow = await phone(1, slowBase);
  const fast = await phone(2, fastBase);
  const clocksSlow = await handshake([slow, fast]);
  for (const c of clocksSlow)
    console.log(`clock of phone ${c.place}: rtt ${fmt(c.rtt)} ms, offset error ${c.error.toFixed(2)} ms ` +
                `after ${c.samples} pings`);
  const results = [];
  for (let r = 0; r < RACES; r++) results.push(await race([slow, fast], 0));
  const wins = results.filter((r) => r.won).length;
  const ends = stats(results.map((r) => r.end)), holds = stats(results.map((r) => r.hold));
  console.log(`phone 1 behind ${DELAY_MS} ms, ${LEAD_MS} ms earlier: scored ${wins} of ${RACES}; ` +
              `offer ended ${fmt(ends.median)} ms (worst ${fmt(ends.worst)}) after the first press arrived`);
  assert.ok(wins >= RACES - 1, `the earlier press over the slow link scores (${wins} of ${RACES})`);
  assert.ok(ends.median <= 60, `the offer ends within 60 ms of the first press arriving (${fmt(ends.median)})`);

  // Both direct: phone 1 comes back without the proxy and keeps its place
  // (its token moves along, as the other address is another origin).
  const id = await slow.evaluate(() => localStorage.getItem('korvalint-phone'));
  await slow.goto(fastBase);
  await slow.evaluate((id) => localStorage.setItem('korvalint-phone', id), id);
  await slow.reload();
  await slow.waitForFunction(() => document.getElementById('who').textContent.startsWith('Spieler 1'),
                             null, { timeout: STEP_MS, polling: 20 });
  const clocksFast = await handshake([slow, fast]);
  for (const c of clocksFast)
    console.log(`clock of phone ${c.place} (direct): rtt ${fmt(c.rtt)} ms, offset error ${c.error.toFixed(2)} ms`);
  const direct = [];
  for (let r = 0; r < RACES; r++) direct.push(await race([slow, fast], r % 2));
  const firstWins = direct.filter((r) => r.won).length;
  const ends2 = stats(direct.map((r) => r.end));
  console.log(`both direct, ${LEAD_MS} ms apart: the first press scored ${firstWins} of ${RACES}; ` +
              `offer ended ${fmt(ends2.median)} ms (worst ${fmt(ends2.worst)}) after the first press arrived`);
  assert.ok(firstWins >= RACES - 1, `the first press scores (${firstWins} of ${RACES})`);

  // The forged page: every press claims to be a second older than it is,
  // and every pong is joined by one for a ping that was never sent.
  await slow.evaluate(() => {
    const send = WebSocket.prototype.send;
    WebSocket.prototype.send = function (data) {
      const m = JSON.parse(data);
      if (m.t === 'press') data = JSON.stringify({ ...m, c: m.c - 1000 });
      if (m.t === 'pong') send.call(this, JSON.stringify({ t: 'pong', ping: m.ping + 1000, c: m.c - 5000 }));
      return send.call(this, data);
    };
  });
  await sleep(2500);  // a few of its pings answered so
  const CHEAT_RACES = 20, CHEAT_LATE_MS = 20;
  const cheats = [];
  for (let r = 0; r < CHEAT_RACES; r++) cheats.push(await race([slow, fast], 1, CHEAT_LATE_MS));
  const cheatWins = cheats.filter((r) => !r.won).length;
  console.log(`a forged page pressing ${CHEAT_LATE_MS} ms after an honest one scored ${cheatWins} of ${CHEAT_RACES}`);
  assert.ok(cheatWins <= 1, `the forged page loses the races it pressed later (${cheatWins} of ${CHEAT_RACES})`);

  // The drifting clock: phone 1's token moves to a page behind the proxy
  // whose clock runs 1 % fast.
  const token = await slow.evaluate(() => localStorage.getItem('korvalint-phone'));
  await slow.context().close();
  const driftContext = await browser.newContext({ viewport: { width: 390, height: 800 }, bypassCSP: true });
  await driftContext.addInitScript((token) => {
    localStorage.setItem('korvalint-phone', token);
    const real = performance.now.bind(performance);
    performance.now = () => real() * 1.01;
  }, token);
  const drifting = await driftContext.newPage();
  await drifting.goto(slowBase);
  await drifting.waitForFunction(() => document.getElementById('who').textContent.startsWith('Spieler 1'),
                                 null, { timeout: STEP_MS, polling: 20 });
  await sleep(12000);
  const DRIFT_RACES = 10;
  const led = [], trailed = [];
  for (let r = 0; r < DRIFT_RACES; r++) {
    led.push(await race([drifting, fast], 0));
    trailed.push(await race([drifting, fast], 1));
  }
  const ledWins = led.filter((r) => r.won).length, trailedWins = trailed.filter((r) => !r.won).length;
  const clocksDrift = await handshake([drifting, fast]);
  const drift = clocksDrift.find((c) => c.place === 1);
  console.log(`a clock 1 % fast behind ${DELAY_MS} ms (measured drift ${(drift.drift * 100).toFixed(2)} %): ` +
              `won ${ledWins} of ${DRIFT_RACES} races it led by ${LEAD_MS} ms, ` +
              `${trailedWins} of ${DRIFT_RACES} it trailed by ${LEAD_MS} ms`);
  assert.ok(ledWins >= DRIFT_RACES - 1, `the drifting clock wins the races it led (${ledWins} of ${DRIFT_RACES})`);
  assert.ok(trailedWins <= 1, `the drifting clock loses the races it trailed (${trailedWins} of ${DRIFT_RACES})`);
  fs.writeFileSync(path.join(work, 'fair.json'), JSON.stringify({ clocksSlow, clocksFast, wins, firstWins,
    ends, ends2, holds, cheatWins, ledWins, trailedWins, clocksDrift }, null, 1));
} finally {
  await browser.close();
  probe.stdin.write('quit\n');
  proxy.stop();
}
