// SPDX-License-Identifier: MIT
// Shared by the phones' tests: the game started with --phones in the window,
// its join address read from stderr, and its trace followed as it is written.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import readline from 'node:readline';
import { StringDecoder } from 'node:string_decoder';

export { rightAnswers } from './catalogue.mjs';
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Presses the buzzer when the system clock reaches `at`, as a finger would.
export const pressAt = (page, at) => page.evaluate((at) => new Promise((resolve) => {
  const go = () => {
    const left = at - Date.now();
    if (left > 3) return setTimeout(go, left - 3);
    while (Date.now() < at) { /* the last milliseconds exactly */ }
    document.getElementById('buzzer').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
    resolve();
  };
  go();
}), at);

// What a phone's page shows: the wait it answers (its serial), which of its
// controls stand there, the status line and how many digits it offers.
export const phoneState = (phone) => phone.page.evaluate(() => {
  const vis = (id) => !document.getElementById(id).hidden;
  return { serial: document.body.dataset.serial || '',
           buzzer: vis('buzzer'), yesno: vis('yesno'), weiter: vis('weiter'), digits: vis('digits'),
           line: vis('line'), status: document.getElementById('status').textContent,
           digitCount: document.getElementById('digits').childElementCount };
});

export function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// The address that `child` says on stderr as "phones: ADDRESS"; the rest of
// its stderr goes on to ours, each line after `prefix`.
export function joinAddress(child, prefix = '') {
  let err = '';
  child.stderr.setEncoding('utf8');
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no "phones:" line: ' + err)), 60000);
    child.stderr.on('data', (d) => {
      err += d;
      process.stderr.write(d.split('\n').filter((l) => l && !l.startsWith('phones: '))
        .map((l) => prefix + l + '\n').join(''));
      const m = /^phones: (\S+)$/m.exec(err);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    child.on('exit', () => reject(new Error('it ended: ' + err)));
  });
}

// Starts `exe --phones` with `args`; resolves once it has said its address.
export async function startGame(exe, work, args) {
  fs.mkdirSync(work, { recursive: true });
  const trace = path.join(work, 'trace.jsonl');
  const port = await freePort();
  const env = { ...process.env, XDG_CONFIG_HOME: path.join(work, 'config'),
                XDG_DATA_HOME: path.join(work, 'data'), SDL_VIDEODRIVER: 'x11' };
  const child = spawn(exe, ['--phones-port', String(port), '--mute', '--trace', trace, ...args],
                      { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let exited = false;
  const exitCode = new Promise((resolve) => child.on('exit', (code, signal) => {
    exited = true;
    resolve(code ?? 128 + (signal === 'SIGTERM' ? 15 : 9));
  }));
  const address = await joinAddress(child, '[game] ');
  const url = new URL(address);
  return {
    // Behind --phones-url the address is the proxy's, not the game's port.
    address, port: args.includes('--phones-url') ? port : Number(url.port), key: url.searchParams.get('k'), pid: child.pid, trace,
    exitCode, exited: () => exited,
    kill: () => { if (!exited) child.kill('SIGTERM'); },
  };
}

// The trace of a running game, read as it grows.
export class Trace {
  constructor(file) {
    this.file = file;
    this.offset = 0;
    this.rest = '';
    this.decoder = new StringDecoder('utf8');
    this.events = [];
    this.headline = '';
    this.status = '';
  }
  poll() {
    let fd;
    try { fd = fs.openSync(this.file, 'r'); } catch (e) { return []; }
    const fresh = [];
    try {
      const buf = Buffer.alloc(1 << 16);
      for (;;) {
        const n = fs.readSync(fd, buf, 0, buf.length, this.offset);
        if (n <= 0) break;
        this.offset += n;
        this.rest += this.decoder.write(buf.subarray(0, n));
      }
    } finally { fs.closeSync(fd); }
    const lines = this.rest.split('\n');
    this.rest = lines.pop();
    for (const l of lines) {
      if (!l) continue;
      const ev = JSON.parse(l);
      if (ev.ev === 'headline') this.headline = ev.s;
      if (ev.ev === 'status') this.status = ev.s;
      this.events.push(ev);
      fresh.push(ev);
    }
    return fresh;
  }
  describe() { return `headline ${JSON.stringify(this.headline)}, status ${JSON.stringify(this.status)}`; }
}

// The JSON lines a program writes on stdout (the phones' probe), kept as
// they come; next() resolves with the first event from index `from` on that
// passes `test`, or fails after stepMs naming `what`.
export function followEvents(child, stepMs) {
  const events = [];
  let waiters = [];
  readline.createInterface({ input: child.stdout }).on('line', (l) => {
    const ev = JSON.parse(l);
    events.push(ev);
    waiters = waiters.filter((w) => !(w.test(ev) && (w.resolve(ev), true)));
  });
  const next = (test, what, from = 0) => {
    const found = events.slice(from).find(test);
    if (found) return Promise.resolve(found);
    return new Promise((resolve, reject) => {
      const t = setTimeout(() => reject(new Error('timed out waiting for ' + what)), stepMs);
      waiters.push({ test, resolve: (ev) => { clearTimeout(t); resolve(ev); } });
    });
  };
  return { events, next };
}

// Starts the phones' probe (the real server with a stand-in for the game's
// offer) on a free port with `args`; resolves once it is ready, with its
// events followed and its port and key.
export async function startProbe(exe, args, stepMs) {
  const probe = spawn(exe, ['--phones-port', String(await freePort()), ...args], { stdio: ['pipe', 'pipe', 'pipe'] });
  const { events, next } = followEvents(probe, stepMs);
  const url = new URL(await joinAddress(probe, '[probe] '));
  const ready = await next((e) => e.ev === 'ready', 'the probe');
  return { probe, events, next, ready, port: Number(url.port), key: url.searchParams.get('k') };
}
