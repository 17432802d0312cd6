// SPDX-License-Identifier: MIT
// The CPU the page's renderer takes at a question: the game is played up to
// its first offer (keys by its announced waits), then answers are typed out
// with nobody buzzing while the renderer processes' CPU time is sampled.
// Usage: KORVALINT_NODE_MODULES=DIR node web_question_cpu.mjs BUILD_WEB_DIR [SECONDS]
import fs from 'node:fs';
import path from 'node:path';
import { serve } from './web_serve.mjs';

// Installed into the build directory by bench/web_bench.sh.
const { chromium } = await import(path.join(process.env.KORVALINT_NODE_MODULES, 'playwright-core/index.mjs'));
const [dir, secondsArg = '15'] = process.argv.slice(2);
const seconds = Number(secondsArg);

const server = await serve(dir);

const TICK = 100;  // clock ticks a second, as /proc counts them on Linux
function cpuTicks(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return Number(f[11]) + Number(f[12]);
}
// This browser's processes of a type: the descendants of the one launched
// with this run's marker (other browsers on the machine do not count).
const marker = `--korva-bench-run=${process.pid}`;
function processes(type) {
  const info = new Map();
  for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const ppid = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1];
      info.set(pid, { ppid, cmd: fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8') });
    } catch (e) { /* gone */ }
  }
  const ours = new Set([...info].filter(([, v]) => v.cmd.includes(marker)).map(([pid]) => pid));
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, v] of info) if (!ours.has(pid) && ours.has(v.ppid)) { ours.add(pid); grew = true; }
  }
  return [...ours].filter((pid) => info.get(pid).cmd.includes(`--type=${type}`));
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', marker] });
const page = await (await browser.newContext({ viewport: { width: 1280, height: 1000 } })).newPage();
await page.goto(`http://127.0.0.1:${server.address().port}/?nosw&seed=3`);
await page.waitForFunction(() => window.korva && window.korva.firstFrameMs !== null, null, { timeout: 60000 });
let acted = -1;
const deadline = Date.now() + 120000;
for (;;) {
  const w = await page.evaluate(() => window.korva.wait);
  if (w && w.wait === 'offer') break;
  if (Date.now() > deadline) throw new Error('no offer came');
  if (w && w.serial !== acted && w.wait !== 'none') {
    acted = w.serial;
    const key = w.wait === 'yesno' ? 'n' : w.wait === 'line' ? 'Enter' : w.digits ? '1' : 'Space';
    if (w.wait === 'line' && /^\d\. _$/.test(w.status)) await page.keyboard.type('BENCH');
    await page.keyboard.press(key);
  }
  await new Promise((r) => setTimeout(r, 20));
}
// The offers go on while nobody buzzes; the renderer is sampled meanwhile.
const measure = (type) => processes(type).reduce((t, pid) => t + cpuTicks(pid), 0);
const r0 = measure('renderer'), g0 = measure('gpu-process'), t0 = Date.now();
await new Promise((r) => setTimeout(r, seconds * 1000));
const r1 = measure('renderer'), g1 = measure('gpu-process'), t1 = Date.now();
const offering = await page.evaluate(() => window.korva.wait.wait);
// The floor under that: the same browser with nothing but an audio worklet
// that plays silence (the page's sound needs one running all the time).
await page.close();
const quiet = await browser.newPage();
await quiet.goto(`http://127.0.0.1:${server.address().port}/page.css`);
await quiet.mouse.click(5, 5);  // sound needs a gesture first
await quiet.evaluate(async () => {
  const ctx = new AudioContext();
  const code = "registerProcessor('quiet', class extends AudioWorkletProcessor { process() { return true; } });";
  await ctx.audioWorklet.addModule(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
  new AudioWorkletNode(ctx, 'quiet', { numberOfInputs: 0, outputChannelCount: [1] }).connect(ctx.destination);
  await ctx.resume();
});
await new Promise((r) => setTimeout(r, 2000));
const q0 = measure('renderer'), tq0 = Date.now();
await new Promise((r) => setTimeout(r, seconds * 1000));
const q1 = measure('renderer'), tq1 = Date.now();
await browser.close();
server.close();
const share = (a, b, from = t0, to = t1) => ((b - a) / TICK / ((to - from) / 1000) * 100).toFixed(1);
console.log(`at a question, nobody buzzing (${seconds} s, still ${offering}): renderer ${share(r0, r1)} % of a core, ` +
            `GPU process ${share(g0, g1)} %; a page with only a silent audio worklet: ` +
            `${share(q0, q1, tq0, tq1)} %`);
