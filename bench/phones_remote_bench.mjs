// SPDX-License-Identifier: MIT
// Races between a phone in the room and one far away, both showing the
// game's screen: the far one behind a link of 120 ± 30 ms each way. Each
// presses a fixed time after the offer's new picture shows on its own
// screen; the server is the phones' probe (the real server with a stand-in
// for the game's offer) with a hold of 700 ms. Prints how often the remote
// phone wins with the same reaction and with one 30 ms faster, and the
// screen's frame delay on loopback (the picture handed over to its showing
// on the phone in the room).
// Usage: node phones_remote_bench.mjs PHONES_PROBE [RACES]
import path from 'node:path';
import { sleep, startProbe } from '../tests/web/phones_common.mjs';
import { startDelayLink } from '../tests/web/remote_common.mjs';
const { chromium } = await import(path.join(process.env.KORVALINT_NODE_MODULES, 'playwright-core/index.mjs'));

const [probeExe, racesArg] = process.argv.slice(2);
const RACES = Number(racesArg || 100), REACTION = 200, STEP_MS = 60000;
const { probe, events, next, ready, port, key } =
  await startProbe(probeExe, ['--players', '2', '--phones-hold', '700'], STEP_MS);
const link = await startDelayLink(port, 120, 30, 3);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
async function phone(place, p) {
  const page = await (await browser.newContext({ viewport: { width: 390, height: 800 }, bypassCSP: true })).newPage();
  await page.goto(`http://127.0.0.1:${p}/?k=${key}`);
  await page.getByRole('button', { name: `Spieler ${place}`, exact: true }).click();
  await page.waitForFunction((n) => document.getElementById('who').textContent.startsWith('Spieler ' + n), place,
                             { timeout: STEP_MS, polling: 20 });
  await page.getByLabel('Bildschirm zeigen').check();
  return page;
}
// Presses `reaction` ms after the next frame shows; resolves with the frame's showing (system clock),
// or null when no frame came within 3 s.
const arm = (page, reaction) => page.evaluate((reaction) => new Promise((resolve) => {
  const before = document.body.dataset.frame;
  const obs = new MutationObserver(() => {
    if (document.body.dataset.frame === before) return;
    obs.disconnect();
    const shown = Date.now();
    setTimeout(() => {
      document.getElementById('buzzer').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
      resolve(shown);
    }, reaction);
  });
  obs.observe(document.body, { attributes: true, attributeFilter: ['data-frame'] });
  setTimeout(() => { obs.disconnect(); resolve(null); }, 3000);
}), reaction);

let n = 0;
async function race(remote, room, remoteLead) {
  const n0 = ++n, from = events.length;
  const presses = Promise.all([arm(remote, REACTION - remoteLead), arm(room, REACTION)]);
  probe.stdin.write('offer\n');
  const offer = await next((e) => e.ev === 'offer' && e.n === n0, 'offer ' + n0);
  const keyEv = await next((e) => e.ev === 'key' && e.n === n0, 'the key of offer ' + n0, from);
  const [remoteShown, roomShown] = await presses;
  if (remoteShown === null || roomShown === null) return null;
  const counted = (place) => (events.slice(from).find((e) => e.ev === 'pressed' && e.place === place) || {}).pressed;
  await sleep(150);
  return { remoteWon: keyEv.code === 89, frameDelay: roomShown - (offer.t + ready.real_minus_server),
           lead: counted(2) - counted(1) };
}
try {
  const remote = await phone(1, link.port);
  const room = await phone(2, port);
  await sleep(2500);  // the handshake's pings and the first whole screens
  for (const lead of [0, 30]) {
    const results = [];
    let missed = 0;
    while (results.length < RACES) {
      const r = await race(remote, room, lead);
      if (r) results.push(r);
      else if (++missed > RACES) throw new Error('the frames do not come');
    }
    const wins = results.filter((r) => r.remoteWon).length;
    const delays = results.map((r) => r.frameDelay).sort((a, b) => a - b);
    const leads = results.map((r) => r.lead).filter((x) => !Number.isNaN(x)).sort((a, b) => a - b);
    console.log(`remote phone behind 120 ± 30 ms, reacting ${lead} ms faster: won ${wins} of ${RACES} ` +
                `(${missed} offers left out: a phone saw no frame); ` +
                `frame delay on loopback (offer to shown): median ${delays[delays.length >> 1].toFixed(1)} ms, ` +
                `worst ${delays[delays.length - 1].toFixed(1)} ms; the remote press counted ` +
                `${leads[leads.length >> 1].toFixed(1)} ms earlier than the room's (median; ` +
                `${leads[0].toFixed(1)} to ${leads[leads.length - 1].toFixed(1)})`);
  }
} finally {
  probe.stdin.write('quit\n');
  await browser.close();
  link.stop();
}
