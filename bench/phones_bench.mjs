// SPDX-License-Identifier: MIT
// The phone for korvalint_phone_bench: headless Chromium on the join address
// over loopback, taking place 1 and pressing the buzzer at a random moment
// of each offer, as a player would. Prints the bench's figures.
// Usage: node bench/phones_bench.mjs KORVALINT_PHONE_BENCH N
import { spawn } from 'node:child_process';
import path from 'node:path';
import readline from 'node:readline';
import { freePort, joinAddress } from '../tests/web/phones_common.mjs';

const { chromium } = await import(path.join(process.env.KORVALINT_NODE_MODULES, 'playwright-core/index.mjs'));
const [exe, count = '100'] = process.argv.slice(2);
const port = await freePort();
const bench = spawn(exe, [count, '--phones-port', String(port)], { stdio: ['ignore', 'pipe', 'pipe'] });
const lines = [];
readline.createInterface({ input: bench.stdout }).on('line', (l) => {
  if (!/^question /.test(l)) lines.push(l);
});
const address = await joinAddress(bench);
const ended = new Promise((resolve) => bench.on('exit', resolve));
const url = new URL(address);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
const page = await (await browser.newContext({ bypassCSP: true })).newPage();
await page.goto(`http://127.0.0.1:${url.port}/?k=${url.searchParams.get('k')}`);
await page.getByRole('button', { name: 'Spieler 1', exact: true }).click();
for (let i = 1; i <= Number(count); i++) {
  await page.waitForFunction(() => !document.getElementById('buzzer').hidden, null, { timeout: 120000, polling: 20 });
  // Into the offer's pauses: after its five letters, before its 50 steps end.
  await page.waitForTimeout(250 + Math.random() * 500);
  await page.evaluate(() =>
    document.getElementById('buzzer').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true })));
  await page.waitForFunction(() => document.getElementById('buzzer').hidden, null, { timeout: 120000, polling: 20 });
}
await ended;
await browser.close();
console.log(lines.join('\n'));
