// SPDX-License-Identifier: MIT
// A player two cities away plays a whole game against one in the room, in
// the real window (korvalint --phones under Xvfb): the remote phone loads
// the page through nginx with TLS (a certificate made here) under a path of
// the proxy's own, behind a link of 120 ± 30 ms each way, and watches the
// game's screen on the phone; the phone in the room connects directly. The
// remote phone takes its place, types its name, answers the questions,
// Weiter and the digits, and races the room's phone twice: each presses a
// fixed time after the answer shows on its page, and the faster wins,
// whichever it is; then it buzzes alone. The game is played to its end with nothing from the keyboard: a
// pack of two pictures made here keeps it short, the remote player names
// each picture it wins, and after the last one the high scores and the
// question for another game, answered no from the remote phone.
//
// Usage: node phones_remote.mjs KORVALINT CONTENT_DIR WORK_DIR
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { dosLines } from './catalogue.mjs';
import { phoneState, rightAnswers, startGame, Trace, sleep } from './phones_common.mjs';
import { startDelayLink, startProxy } from './remote_common.mjs';
const { chromium } = await import(path.join(process.env.KORVALINT_NODE_MODULES, 'playwright-core/index.mjs'));

const [exe, contentDir, work] = process.argv.slice(2);
if (!exe || !contentDir || !work) {
  console.error('usage: node phones_remote.mjs KORVALINT CONTENT_DIR WORK_DIR');
  process.exit(2);
}
const STEP_MS = 180000;
// The general pack's questions with only two of its pictures, their index
// lines as they stand there.
const PICTURES = ['ank', 'pil'];
const pack = path.join(work, 'pack');
fs.mkdirSync(pack, { recursive: true });
for (const f of ['015', 'autor', 'CREDITS', ...PICTURES]) fs.copyFileSync(path.join(contentDir, f), path.join(pack, f));
const indexLines = [];
{
  const index = fs.readFileSync(path.join(contentDir, '016'));
  let from = 0;
  for (let i = 0; i < index.length; i++) {
    if (index[i] !== 10) continue;
    const line = index.subarray(from, i + 1);
    if (PICTURES.includes(line.subarray(0, 4).toString('latin1').trimEnd())) indexLines.push(line);
    from = i + 1;
  }
}
assert.equal(indexLines.length, PICTURES.length, 'the pictures\' lines in the general index');
fs.writeFileSync(path.join(pack, '016'), Buffer.concat(indexLines));
// What the remote player types for each picture: its first answer.
const pictureNames = dosLines(fs.readFileSync(path.join(pack, '016'))).map((l) => l.slice(4).split(',')[0]);
const checker = path.join(path.dirname(exe), 'tools', 'check', 'korvalint-check');
if (fs.existsSync(checker)) {
  execFileSync(checker, [pack], { stdio: ['ignore', 'inherit', 'inherit'] });
  console.log('ok: the two-picture pack passes the checker');
}
const answers = rightAnswers(pack);
const NAMES = ['Jörg', 'Änne'];
const PREFIX = '/quiz/';

// The link listens before the game starts: its address is the join address;
// the proxy behind it comes once the game's port is known.
let proxy = null;
const link = await startDelayLink(() => proxy.port, 120, 30, 7);
const publicUrl = `https://127.0.0.1:${link.port}${PREFIX}`;
const game = await startGame(exe, work, ['--data', pack, '--seed', '25', '--scores',
                                         path.join(work, 'KORVLINT.HSC'), '--phones-url', publicUrl,
                                         '--phones-hold', '700']);
proxy = await startProxy(path.join(work, 'nginx'), game.port, PREFIX);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });

async function openPhone(n, url) {
  const context = await browser.newContext({ viewport: { width: 390, height: 800 }, hasTouch: true,
                                             ignoreHTTPSErrors: true, bypassCSP: true });
  const page = await context.newPage();
  page.on('pageerror', (e) => { console.error(`phone ${n}: ${e}`); process.exitCode = 1; });
  await page.goto(url);
  return { n, context, page };
}
const button = (phone, name) => phone.page.getByRole('button', { name, exact: true });
// Presses `reaction` ms after `answer` stands on the phone's own screen.
const pressAfter = (phone, answer, reaction) => phone.page.evaluate(({ answer, reaction }) =>
  new Promise((resolve) => {
    const look = () => {
      if (document.getElementById('status').textContent !== answer) return requestAnimationFrame(look);
      setTimeout(() => {
        document.getElementById('buzzer').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
        resolve();
      }, reaction);
    };
    look();
  }), { answer, reaction });

let phones = [];
try {
  assert.equal(game.address, `${publicUrl}?k=${game.key}`, 'the join address is the public one');
  console.log('ok: the join address is the proxy\'s: ' + game.address);
  const room = await openPhone(1, `http://127.0.0.1:${game.port}/?k=${game.key}`);
  const remote = await openPhone(2, game.address);
  // What the screen costs: the binary frames the remote phone received.
  const screenBytes = { n: 0, since: 0 };
  remote.page.on('websocket', (ws) => ws.on('framereceived', (f) => {
    if (typeof f.payload !== 'string') {
      if (!screenBytes.since) screenBytes.since = Date.now();
      screenBytes.n += f.payload.length;
    }
  }));
  phones = [room, remote];
  await button(room, 'Spieler 1').click();
  await remote.page.waitForFunction(() => document.querySelector('[data-place="1"]').disabled, null,
                                    { timeout: STEP_MS, polling: 20 });
  await button(remote, 'Spieler 2').click();
  for (const p of phones) await p.page.waitForFunction((n) =>
    document.getElementById('who').textContent.startsWith('Spieler ' + n), p.n, { timeout: STEP_MS, polling: 20 });
  await remote.page.getByLabel('Bildschirm zeigen').check();
  await remote.page.waitForFunction(() => Number(document.body.dataset.frame || 0) > 0, null,
                                    { timeout: STEP_MS, polling: 20 });
  const shape = await remote.page.evaluate(() => {
    const c = document.getElementById('screen');
    return c.clientWidth / c.clientHeight;
  });
  assert.ok(Math.abs(shape - 4 / 3) < 0.02, `the screen at 4:3 (${shape})`);
  console.log('ok: both places taken, the remote one through nginx over wss, and its screen shows at 4:3');

  const trace = new Trace(game.trace);
  let rightCount = 0, offers = 0, headline = '', naming = false;
  const handled = new Map(), winners = [], expected = [], solutions = [], guesses = [];
  let race = null;
  // The pictures not yet named, in the order the remote player tries them:
  // a wrong guess puts the one it tried last.
  const unnamed = [...pictureNames];
  let guessed = null;
  const deadline = Date.now() + 7 * 60000;
  for (;;) {
    if (Date.now() > deadline)
      throw new Error(`the game did not end: ${trace.describe()}, ${offers} offers, ${rightCount} right`);
    if (game.exited()) break;
    for (const ev of trace.poll()) {
      if (ev.ev === 'headline') {
        headline = ev.s;
        if (guessed && /^ +F +A +L +S +C +H$/.test(ev.s)) {
          unnamed.push(...unnamed.splice(unnamed.indexOf(guessed), 1));
          guessed = null;
        } else if (guessed && /^Lösung: /.test(ev.s)) {
          unnamed.splice(unnamed.indexOf(guessed), 1);
          solutions.push(ev.s);
          guessed = null;
        }
      }
      if (ev.ev === 'status' && ev.typing) {
        offers++;
        naming = false;
        if (!race && answers.get(headline) === ev.s) race = ev.s;
      }
      // The question's points, not a picture's (which follow its name).
      if (ev.ev === 'status' && !ev.typing && ev.s.startsWith('ein(e) ')) naming = true;
      if (ev.ev === 'status' && !ev.typing && /^2 Punkte, /.test(ev.s) && !naming) {
        winners.push(ev.s);
        rightCount++;
      }
    }
    if (race) {
      const answer = race;
      race = null;
      // The first race the remote player reacts 110 ms faster, the second the
      // room's by 90 ms (its wrong name leaves the picture on): both react to
      // the answer's text on the page, which the remote phone's screen showed
      // up to a frame and its drawing before (the game counts a watcher's
      // press from the frame, as a player watching it would react), so the
      // text is late for it by up to some 50 ms; the benchmark races by 30 ms
      // on the frames themselves. After them the remote player buzzes alone
      // until every picture is named.
      const alone = expected.length >= 2;
      const remoteFaster = alone || expected.length === 0;
      // The game's upper case changes a to z only.
      expected.push(NAMES[remoteFaster ? 1 : 0].replace(/[a-z]/g, (c) => c.toUpperCase()));
      await Promise.all([alone ? null : pressAfter(room, answer, remoteFaster ? 300 : 220),
                         pressAfter(remote, answer, remoteFaster ? 190 : 310)]);
      continue;
    }
    const states = await Promise.all(phones.map(phoneState));
    const act = async (i, what) => {
      if (handled.get(i) === states[i].serial) return;
      handled.set(i, states[i].serial);
      await what(phones[i]);
    };
    // Everything but the names from the remote phone.
    if (states[1].weiter) await act(1, (p) => button(p, 'Weiter').click());
    else if (states[1].yesno) {
      trace.poll();
      const question = trace.headline === '' ? 'rules' : /^Noch ein Spielchen/.test(trace.headline) ? 'again' : null;
      if (question) await act(1, (p) => button(p, 'Nein').click());
    } else if (states[1].digits && /\(1-3\)/.test(states[1].status)) await act(1, (p) => button(p, '2').click());
    else if (states[1].digits && states[1].digitCount === 5) await act(1, (p) => button(p, '1').click());
    else {
      for (let i = 0; i < 2; i++) {
        if (!states[i].line || !/^([1-3]\.|ein\(e\)) _$/.test(states[i].status)) continue;
        const m = /^([1-3])\. /.exec(states[i].status);
        // The room's player names no picture right, the remote one tries those left.
        const text = m ? NAMES[Number(m[1]) - 1] : i === 1 ? unnamed[0] : 'Bärchen';
        if (!m && i === 1 && handled.get(i) !== states[i].serial) {
          guessed = text;
          guesses.push(text);
        }
        await act(i, async (p) => {
          await p.page.getByLabel('Name', { exact: true }).fill(text);
          await p.page.getByLabel('Name', { exact: true }).press('Enter');
        });
      }
    }
    await sleep(20);
  }
  const code = await game.exitCode;
  trace.poll();
  assert.deepEqual(unnamed, [], `the remote player named every picture (${guesses.join(', ')} typed)`);
  // After the last picture, in this order: all named, the winner, the high scores, another game?
  const after = (from, test) => {
    const i = trace.events.findIndex((e, k) => k > from && test(e));
    assert.ok(i > from, `the game's end, in order, up to ${test}`);
    return i;
  };
  let at = after(-1, (e) => e.ev === 'status' && /Alle Bilder wurden erkannt!$/.test(e.s));
  at = after(at, (e) => e.ev === 'text' && e.s === 'Sieger ist:');
  at = after(at, (e) => e.ev === 'headline' && /H I G H +S C O R E S/.test(e.s));
  after(at, (e) => e.ev === 'headline' && /^Noch ein Spielchen\? \(Ja\/Nein\)$/.test(e.s));
  console.log(`ok: the remote phone named both pictures (${solutions.join(' | ')}), ` +
              `typing ${guesses.join(', ')}; all named, the game was over`);
  const statuses = trace.events.filter((e) => e.ev === 'status').map((e) => e.s);
  for (let i = 0; i < 2; i++) assert.ok(statuses.includes(`${i + 1}. ${NAMES[i]}_`), `the name from phone ${i + 1}`);
  console.log('ok: both names arrived with their umlauts, the remote one through the proxy');
  const frames = await remote.page.evaluate(() => Number(document.body.dataset.frame || 0));
  const lit = await remote.page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) n += d[i] + d[i + 1] + d[i + 2] > 0;
    return { n, w: c.width, h: c.height };
  });
  assert.ok(frames > 20 && lit.n > 0, `the remote phone drew the game's screen (${frames} frames)`);
  const seconds = (Date.now() - screenBytes.since) / 1000;
  console.log(`ok: the remote phone showed ${frames} frames of the ${lit.w}×${lit.h} screen: ` +
              `${(screenBytes.n / 1024).toFixed(0)} kB in ${seconds.toFixed(0)} s ` +
              `(${(screenBytes.n / 1024 / seconds).toFixed(1)} kB/s)`);
  assert.ok(expected.length >= 3, 'two close races, then the remote player alone');
  assert.deepEqual(winners, expected.map((n) => `2 Punkte, ${n}!`), 'the faster reaction won each race');
  console.log('ok: the close races won by the faster reaction, remote or not, then the remote player alone: ' +
              winners.join(' | '));
  assert.equal(code, 0, 'the remote phone answered "Noch ein Spielchen?" with no');
  console.log('ok: a whole game with a remote phone through nginx and a slow link, nothing from the keyboard; exit 0');
} finally {
  for (const p of phones) await p.page.screenshot({ path: path.join(work, `remote-phone${p.n}.png`) }).catch(() => {});
  await browser.close();
  link.stop();
  proxy.stop();
  game.kill();
}
