// SPDX-License-Identifier: MIT
// What the browser edition's tests share: a static file server for the page
// and a test player at it.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

// ---- a static file server (it can go away, for an offline start) ---------

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.data': 'application/octet-stream',
                '.webmanifest': 'application/manifest+json' };
export function serve(dir) {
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

// Follows the game through its trace and types when it waits for a key,
// much as the robot of the desktop tests does.
export class Player {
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
    this.stepMs = 180000;  // a loaded machine may be slow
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
    const deadline = Date.now() + this.stepMs;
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

// A key as the page sees it. Letters beyond US ASCII come as a German
// keyboard sends them: a keydown whose key is the letter itself.
export async function typeKey(page, k) {
  if (k.length === 1 && k.charCodeAt(0) > 127) {
    await page.evaluate((key) => window.dispatchEvent(
      new KeyboardEvent('keydown', { key, code: 'Semicolon', shiftKey: key === key.toUpperCase() })), k);
  } else {
    await page.keyboard.press(k);
  }
}

