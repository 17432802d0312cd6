// SPDX-License-Identifier: MIT
// Opens the built page again and again in headless Chromium, each time with a
// fresh profile, and reports the time from navigation to the first frame.
// Usage: KORVALINT_NODE_MODULES=DIR node web_first_frame.mjs BUILD_WEB_DIR LOADS
import path from 'node:path';
import { serve } from './web_serve.mjs';

// Installed into the build directory by bench/web_bench.sh.
const { chromium } = await import(path.join(process.env.KORVALINT_NODE_MODULES, 'playwright-core/index.mjs'));
const [dir, loadsArg = '10'] = process.argv.slice(2);
const loads = Number(loadsArg);

const server = await serve(dir);
const url = `http://127.0.0.1:${server.address().port}/?nosw`;

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
const times = [];
for (let i = 0; i < loads; i++) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.korva && window.korva.firstFrameMs !== null, null, { timeout: 60000 });
  times.push(await page.evaluate(() => window.korva.firstFrameMs));
  await context.close();
}
await browser.close();
server.close();
times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
console.log(`navigation to first frame: median ${median.toFixed(0)} ms, best ${times[0].toFixed(0)} ms, ` +
            `worst ${times[times.length - 1].toFixed(0)} ms over ${loads} loads`);
