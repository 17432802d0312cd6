// SPDX-License-Identifier: MIT
// The quiz editor in headless Chromium: a pack made from nothing (two
// categories, three pictures from PNG and JPEG photos, one as a phone's camera
// leaves it: turned, with the EXIF orientation that stands it upright), its
// pictures the same bytes as korvalint-picture makes of the same photos, played
// in the page, saved as a zip that korvalint-check passes and the native game
// plays, and the draft kept across visits without a second tab's loss.
//
// Usage: KORVALINT_NODE_MODULES=DIR node editor.mjs BUILD_WEB_DIR BUILD_DIR [SHOT_DIR]
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { Player, serve } from './pagekit.mjs';

const { chromium } = await import(path.join(process.env.KORVALINT_NODE_MODULES, 'playwright-core/index.mjs'));
const [webDir, buildDir, shotDir = fs.mkdtempSync('/tmp/korvalint-editor-')] = process.argv.slice(2);
if (!webDir || !buildDir) {
  console.error('usage: node editor.mjs BUILD_WEB_DIR BUILD_DIR [SHOT_DIR]');
  process.exit(2);
}
const here = path.dirname(new URL(import.meta.url).pathname);
const tool = path.join(buildDir, 'tools/picture/korvalint-picture');
const checker = path.join(buildDir, 'tools/check/korvalint-check');
const game = path.join(buildDir, 'korvalint');
const work = fs.mkdtempSync('/tmp/korvalint-editor-work-');
fs.mkdirSync(shotDir, { recursive: true });
const STEP_MS = 180000;

// Photos drawn in the page's canvas: an upright scene (a dark disc left of a
// bar, on a light sky that darkens downwards), and the same scene stored
// turned a quarter counter-clockwise, as a phone held upright stores it.
async function photos(page) {
  return page.evaluate(async () => {
    const scene = (w, h, seed) => {
      const c = new OffscreenCanvas(w, h), g = c.getContext('2d');
      const sky = g.createLinearGradient(0, 0, 0, h);
      sky.addColorStop(0, '#dde8ff');
      sky.addColorStop(1, '#405080');
      g.fillStyle = sky;
      g.fillRect(0, 0, w, h);
      g.fillStyle = '#201810';
      g.beginPath();
      g.arc(w * 0.3, h * 0.5, h * 0.3, 0, 2 * Math.PI);
      g.fill();
      g.fillStyle = seed ? '#f0c020' : '#a02020';
      g.fillRect(w * 0.62, h * 0.2, w * 0.12, h * 0.6);
      return c;
    };
    const turned = (src) => {
      const c = new OffscreenCanvas(src.height, src.width), g = c.getContext('2d');
      g.imageSmoothingEnabled = false;
      g.translate(0, src.width);
      g.rotate(-Math.PI / 2);
      g.drawImage(src, 0, 0);
      return c;
    };
    const bytes = async (c, type) => [...new Uint8Array(await (await c.convertToBlob({ type, quality: 0.9 })).arrayBuffer())];
    const a = scene(400, 260, 0), b = scene(360, 240, 1);
    return { png: await bytes(a, 'image/png'), jpeg: await bytes(b, 'image/jpeg'),
             phone: await bytes(turned(scene(480, 320, 1)), 'image/jpeg') };
  });
}

// The EXIF block a camera writes, with only the orientation (big-endian, as
// many phones write it), after the JPEG's start marker.
function withOrientation(jpeg, orientation) {
  const tiff = Buffer.from([0x4d, 0x4d, 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1,
                            0, orientation, 0, 0, 0, 0, 0, 0]);
  const app1 = Buffer.concat([Buffer.from([0xff, 0xe1, 0, 2 + 6 + tiff.length]), Buffer.from('Exif\0\0', 'latin1'), tiff]);
  return Buffer.concat([jpeg.subarray(0, 2), app1, jpeg.subarray(2)]);
}

function toolBytes(file, args = []) {
  const out = path.join(work, path.basename(file) + '.pic');
  execFileSync(tool, [...args, file, out], { stdio: ['ignore', 'ignore', 'inherit'] });
  return fs.readFileSync(out);
}
function sizeOf(pic) { return [pic.readUInt16LE(30), pic.readUInt16LE(42)]; }

const CATEGORIES = [
  { code: 'TIE', questions: [['Welches Tier bellt?', 'Hund'], ['Welches Tier miaut?', 'Katze'],
                             ['Welches Tier gibt Milch?', 'Kuh'], ['Welches Tier legt Eier?', 'Huhn']] },
  { code: 'STA', questions: [['Hauptstadt von Österreich?', 'Wien'], ['Hauptstadt von Frankreich?', 'Paris'],
                             ['Hauptstadt von Italien?', 'Rom'], ['Hauptstadt von Spanien?', 'Madrid']] },
];
const NAMES = ['MOND,SCHEIBE', 'TURM', 'HANDY'];

const server = await serve(webDir);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
const failures = [];
let page = null;
async function check(name, f) {
  const t0 = Date.now();
  try {
    const detail = await f();
    console.log(`ok    ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s${detail ? '; ' + detail : ''})`);
  } catch (e) {
    console.log(`FAIL  ${name}: ${e.stack || e.message}`);
    failures.push(name);
    if (page) await page.screenshot({ path: path.join(shotDir, `editor-failure-${failures.length}.png`), fullPage: true }).catch(() => {});
  }
}
async function openEditor(p) {
  await p.goto(base + 'editor.html?trace&seed=7&nosw');
  await p.waitForFunction(() => window.korvaEditor && window.korvaEditor.ready, null, { timeout: STEP_MS });
}

try {
  const context = await browser.newContext({ viewport: { width: 1100, height: 900 }, acceptDownloads: true });
  page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const files = {};

  await check('the editor opens, German, from the page\'s link', async () => {
    await page.goto(base + 'index.html?nosw');
    await page.locator('#own').evaluate((d) => { d.open = true; });
    await page.getByRole('link', { name: 'Eigenes Quiz machen' }).click();
    await page.waitForFunction(() => window.korvaEditor && window.korvaEditor.ready, null, { timeout: STEP_MS });
    assert.equal(await page.getAttribute('html', 'lang'), 'de');
    await openEditor(page);
  });

  await check('the page\'s converter gives the tool\'s bytes, for PNG, JPEG and a turned phone photo', async () => {
    const p = await photos(page);
    files.png = path.join(work, 'mond.png');
    files.jpeg = path.join(work, 'turm.jpg');
    files.phone = path.join(work, 'handy.jpg');
    fs.writeFileSync(files.png, Buffer.from(p.png));
    fs.writeFileSync(files.jpeg, Buffer.from(p.jpeg));
    fs.writeFileSync(files.phone, withOrientation(Buffer.from(p.phone), 6));
    const cases = [
      ['png', {}, []],
      ['jpeg', {}, []],
      ['phone', {}, []],
      ['png', { mode: 'drawing', threshold: 100, invert: true }, ['--drawing', '--threshold', '100', '--invert']],
      ['jpeg', { brightness: 30, contrast: 5, trim: false, crop: [20, 10, 300, 200] },
       ['--brightness', '30', '--contrast', '5', '--no-trim', '--crop', '20,10,300,200']],
      ['phone', { title: true, screen: 1, gamma: 0.5 }, ['--title', '--screen', 'CGA', '--gamma', '0.5']],
    ];
    for (const [which, options, args] of cases) {
      const mine = Buffer.from(await page.evaluate(([bytes, o]) => [...window.korvaEditor.convert(new Uint8Array(bytes), o)],
                                                   [[...fs.readFileSync(files[which])], options]));
      assert.ok(mine.equals(toolBytes(files[which], args)), `${which} ${JSON.stringify(options)}: page and tool differ`);
    }
    // Stood upright by its orientation: as wide as a landscape scene fits the box.
    const [w, h] = sizeOf(toolBytes(files.phone));
    assert.ok(w > 400 && h < 254, `the phone photo stands upright: ${w}x${h}`);
    return `${cases.length} cases`;
  });

  await check('questions typed into the table, with the limits and the checker\'s messages beside the rows', async () => {
    for (const [ci, c] of CATEGORIES.entries()) {
      await page.click('#add-category');
      const cat = page.locator(`.category[data-category="${ci}"]`);
      await cat.getByLabel('Kürzel der Kategorie').fill(c.code);
      for (const [qi, [q, a]] of c.questions.entries()) {
        if (qi) await cat.getByRole('button', { name: 'Frage hinzufügen' }).click();
        const row = page.locator(`tr[data-category="${ci}"][data-question="${qi}"]`);
        await row.getByLabel('Frage', { exact: true }).fill(qi === 1 && ci === 0 ? q.replace('?', '') : q);
        await row.getByLabel('Richtige Antwort').fill(a);
      }
    }
    const faulty = page.locator('tr[data-category="0"][data-question="1"] td.msg');
    await faulty.locator('.checker.error').waitFor({ timeout: STEP_MS });
    assert.match(await faulty.textContent(), /„\?“/, 'the limit at once');
    await page.locator('tr[data-category="0"][data-question="1"]').getByLabel('Frage', { exact: true }).fill(CATEGORIES[0].questions[1][0]);
    await page.waitForFunction(() => !document.querySelector('tr[data-category="0"][data-question="1"] .checker.error'));
    // The checker speaks German beside the row, quoting the content with its umlauts.
    const paris = page.locator('tr[data-category="1"][data-question="1"]');
    await paris.getByLabel('Richtige Antwort').fill('Wien');
    await paris.locator('.checker.warning').waitFor({ timeout: STEP_MS });
    assert.equal(await paris.locator('.checker.warning').textContent(), 'Hinweis: die Antwort „Wien“ hat in dieser ' +
                 'Kategorie auch die Frage „Hauptstadt von Österreich?“: beide können zur Wahl stehen, nur eine zählt als richtig');
    await paris.getByLabel('Richtige Antwort').fill('Paris');
    const row = page.locator('tr[data-category="1"][data-question="0"]');
    await row.getByLabel('Richtige Antwort').fill('Wien €');
    await page.waitForFunction(() => /Codepage 437/.test(document.querySelector('tr[data-category="1"][data-question="0"] td.msg').textContent));
    await row.getByLabel('Richtige Antwort').fill('Wien');
    await page.fill('#search', 'paris');
    assert.equal(await page.locator('#categories tbody tr:not(.hidden)').count(), 1, 'the search finds one row');
    await page.fill('#search', '');
  });

  await check('three pictures from the photos, with their names, shown on EGA, CGA and Hercules', async () => {
    for (const f of [files.png, files.jpeg, files.phone]) await page.setInputFiles('#add-picture', f);
    for (const [k, n] of NAMES.entries())
      await page.locator(`.picture[data-picture="${k}"]`).getByLabel('Namen des Bildes').fill(n);
    assert.equal(await page.locator('.picture canvas').count(), 9);
    await page.waitForFunction(() => /^Spielbar/.test(document.getElementById('check-summary').textContent), null, { timeout: STEP_MS });
    // The picture the editor made is the tool's of the same photo with the same choices.
    const made = await page.evaluate(() => window.korvaEditor.draft.pictures.map((p) =>
      ({ file: [...p.file], o: window.korvaEditor.optionsOf(p) })));
    for (const [k, f] of [files.png, files.jpeg, files.phone].entries()) {
      const o = made[k].o;
      const args = ['--no-trim', '--crop', o.crop.join(','), '--brightness', String(o.brightness), '--contrast', String(o.contrast)];
      assert.ok(Buffer.from(made[k].file).equals(toolBytes(f, args)), `picture ${k + 1}`);
    }
    // The names checked as korvalint-check checks them, with the German word list.
    await page.waitForFunction(() => window.korvaEditor.words && /Naheliegende Rateversuche/.test(
      document.querySelector('.picture[data-picture="1"] .picture-msg').textContent), null, { timeout: STEP_MS });
    assert.match(await page.textContent('.picture[data-picture="1"] .picture-msg'), /„TÜRMchen“ \(Verkleinerung\) wird abgelehnt/);
    // Mended as it says, the fresh pack has nothing left to warn of (nor its sources, which
    // the editor names in the pack's CREDITS).
    await page.locator('.picture[data-picture="1"]').getByLabel('Namen des Bildes').fill(NAMES[1] + ',TÜRMCHEN,TUERMCHEN');
    await page.waitForFunction(() => {
      const e = window.korvaEditor;
      return e.names && e.names.index === korvaFiles.decode(korvaFiles.index(e.draft)) &&
             document.getElementById('check-summary').textContent === 'Spielbar: keine Fehler, keine Hinweise.';
    }, null, { timeout: STEP_MS });
    await page.screenshot({ path: path.join(shotDir, 'editor.png'), fullPage: true });
    return (await page.textContent('#check-summary')) + ` checked in ${await page.evaluate(() => Math.round(window.korvaEditor.checkMs) + ' ms, with the word list in ' + Math.round(window.korvaEditor.wordsMs))} ms`;
  });

  const exported = path.join(work, 'export');
  const zip = path.join(work, 'quiz.zip');
  const CREDIT = 'Foto von Kim Sommer\nLizenz: CC0 1.0';
  await check('saved as a zip, with who made it and where its pictures come from, that korvalint-check passes ' +
              'without a warning and the native game plays', async () => {
    await page.getByLabel('Gemacht von').fill('Familie Bäcker');
    await page.locator('.picture[data-picture="2"]').getByLabel('Herkunft des Bildes').fill(CREDIT);
    await page.waitForFunction(() => window.korvaEditor.draft.pictures[2].credit.length > 0);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export-zip')]);
    await download.saveAs(zip);
    execFileSync('/usr/bin/python3', ['-m', 'zipfile', '-e', zip, exported]);
    assert.deepEqual(fs.readdirSync(exported).sort(), ['015', '016', 'CREDITS', 'autor', 'b01', 'b02', 'b03']);
    const credits = fs.readFileSync(path.join(exported, 'CREDITS'), 'utf8');
    assert.match(credits, /^Gemacht von: Familie Bäcker$/m);
    assert.match(credits, /^b01 \(MOND\): eigenes Foto von Familie Bäcker, alle Rechte vorbehalten$/m);
    assert.match(credits, /^b03 \(HANDY\): Foto von Kim Sommer\n {4}Lizenz: CC0 1\.0$/m);
    const checked = spawnSync(checker, [exported], { encoding: 'utf8' });
    assert.equal(checked.status, 0, checked.stdout + checked.stderr);
    assert.equal(checked.stdout, '', 'no warning');
    const run = spawnSync('/usr/bin/python3', [path.join(here, '../python/full_run.py'), game, exported], { encoding: 'utf8' });
    assert.equal(run.status, 0, run.stdout + run.stderr);
    return run.stdout.trim().split('\n').pop();
  });

  await check('the zip opened again, with its maker and its pictures\' sources', async () => {
    const elsewhere = await browser.newContext({ viewport: { width: 1100, height: 900 } });
    const other = await elsewhere.newPage();
    await openEditor(other);
    await other.setInputFiles('#open-zip', zip);
    await other.waitForFunction(() => document.querySelectorAll('.picture').length === 3);
    assert.equal(await other.getByLabel('Gemacht von').inputValue(), 'Familie Bäcker');
    const sources = await other.locator('textarea.credit').evaluateAll((all) => all.map((t) => t.value));
    assert.deepEqual(sources, ['', '', CREDIT], 'own photos by default, the third as written');
    await elsewhere.close();
  });

  await check('the draft is there again at the next visit, and a second tab never overwrites a newer one', async () => {
    await page.waitForFunction(() => window.korvaEditor.saves > 0);
    await openEditor(page);
    assert.equal(await page.locator('.category').count(), 2);
    assert.equal(await page.locator('.picture').count(), 3);
    assert.equal(await page.getByLabel('Gemacht von').inputValue(), 'Familie Bäcker');
    assert.ok(await page.evaluate(() => window.korvaEditor.draft.pictures.every((p) => p.source && p.source.length)),
              'the photos too, to change the pictures again');
    const other = await context.newPage();
    await openEditor(other);
    await other.locator('tr[data-category="1"][data-question="3"]').getByLabel('Richtige Antwort').fill('Madrid!');
    await other.waitForFunction(() => window.korvaEditor.saves > 0);
    await page.locator('tr[data-category="1"][data-question="3"]').getByLabel('Richtige Antwort').fill('Madrid?');
    await page.waitForFunction(() => window.korvaEditor.blocked);
    assert.match(await page.textContent('#draft-state'), /anderen Tab/);
    await openEditor(page);
    assert.equal(await page.locator('tr[data-category="1"][data-question="3"]').getByLabel('Richtige Antwort').inputValue(), 'Madrid!');
    await page.locator('tr[data-category="1"][data-question="3"]').getByLabel('Richtige Antwort').fill('Madrid');
    await page.waitForFunction(() => window.korvaEditor.saves > 0 && !window.korvaEditor.blocked);
    await other.close();
  });

  await check('one button plays the pack in the page', async () => {
    await page.waitForFunction(() => /^Spielbar/.test(document.getElementById('check-summary').textContent), null, { timeout: STEP_MS });
    await Promise.all([page.waitForURL(/index\.html/), page.click('#play')]);
    await page.waitForFunction(() => window.korva && !!window.korva.running, null, { timeout: STEP_MS });
    const answers = new Map(CATEGORIES.flatMap((c) => c.questions));
    const player = new Player(page, answers, ['n']);
    await player.until('a question of the pack', () => answers.has(player.headline));
    await player.until('points', () => player.pointsMessages.length > 0);
    player.quitAfterPoints = true;
    await player.until('the end of the game', () => player.headline === 'Noch ein Spielchen? (Ja/Nein)');
    return player.pointsMessages[0];
  });

  await check('questions out to CSV as korvalint-catalogue reads it and in from its export, bad files refused, a bundled pack opened', async () => {
    await openEditor(page);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export-csv')]);
    const csv = path.join(work, 'fragen.csv');
    await download.saveAs(csv);
    const catalogue = path.join(work, 'from-csv-015');
    execFileSync('/usr/bin/python3', [path.join(here, '../../tools/korvalint-catalogue'), 'import', csv, catalogue]);
    assert.ok(fs.readFileSync(catalogue).equals(fs.readFileSync(path.join(exported, '015'))), 'the same 015');
    // The tool's export of the family pack, with semicolons, comes in whole.
    const sheet = path.join(work, 'family.csv');
    execFileSync('/usr/bin/python3', [path.join(here, '../../tools/korvalint-catalogue'), 'export', '--delimiter', 'semicolon',
                                      path.join(here, '../../content/family/015'), sheet]);
    // Bad files are refused in German, and the draft stays as it was.
    const junk = path.join(work, 'kaputt.zip');
    fs.writeFileSync(junk, 'PK kein Zip');
    await page.setInputFiles('#open-zip', junk);
    await page.waitForFunction(() => /keine Zip-Datei.*Nichts wurde geändert/.test(document.getElementById('open-state').textContent));
    const photo = path.join(work, 'kaputt.jpg');
    fs.writeFileSync(photo, Buffer.concat([fs.readFileSync(files.jpeg).subarray(0, 300)]));
    await page.setInputFiles('#add-picture', photo);
    await page.waitForFunction(() => /kein PNG-, JPEG- oder SVG-Bild.*Nichts wurde geändert/.test(document.getElementById('open-state').textContent));
    assert.equal(await page.locator('.picture').count(), 3);
    // A drawing in SVG is drawn by the browser and converted as a photo is;
    // a broken one is refused, and a picture goes only when that is confirmed.
    const svg = path.join(work, 'scheibe.svg');
    fs.writeFileSync(svg, "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='30'><circle cx='30' cy='15' r='12'/></svg>");
    await page.setInputFiles('#add-picture', svg);
    await page.locator('.picture[data-picture="3"] canvas').first().waitFor();
    assert.deepEqual(await page.evaluate(() => {
      const f = window.korvaEditor.draft.pictures[3].file, w = f[30] | (f[31] << 8), h = f[42] | (f[43] << 8);
      const at = (x, y) => (f[342 + y * (w >> 3) + (x >> 3)] >> (7 - (x & 7))) & 1;
      return [at(w >> 1, h >> 1), at(0, 0)];
    }), [0, 1], 'the disc dark in the middle, paper at the corner');
    fs.writeFileSync(svg, "<svg xmlns='http://www.w3.org/2000/svg'><circle");
    await page.setInputFiles('#add-picture', svg);
    await page.waitForFunction(() => /SVG\) lässt sich nicht lesen.*Nichts wurde geändert/.test(document.getElementById('open-state').textContent));
    const remove = page.locator('.picture[data-picture="3"]').getByRole('button', { name: 'Bild löschen' });
    page.once('dialog', (d) => d.dismiss());
    await remove.click();
    assert.equal(await page.locator('.picture').count(), 4, 'kept when not confirmed');
    page.once('dialog', (d) => d.accept());
    await remove.click();
    await page.waitForFunction(() => document.querySelectorAll('.picture').length === 3);
    assert.equal(await page.locator('.category').count(), 2);
    const other = await context.newPage();
    await openEditor(other);
    await other.setInputFiles('#import-csv', sheet);
    await other.waitForFunction(() => /Fragen übernommen/.test(document.getElementById('open-state').textContent));
    const lines = await other.evaluate(() => korvaFiles.lines(korvaFiles.catalogue(window.korvaEditor.draft)));
    const family = fs.readFileSync(path.join(here, '../../content/family/015'));
    assert.deepEqual(lines, (await other.evaluate((b) => korvaFiles.lines(new Uint8Array(b)), [...family])).filter(Boolean));
    // A bundled pack opened to change it: its twenty pictures, nothing to mend.
    await other.selectOption('#bundled', 'general');
    await other.click('#open-bundled');
    await other.waitForFunction(() => document.querySelectorAll('.picture').length === 20);
    assert.ok((await other.locator('textarea.credit').evaluateAll((all) => all.map((t) => t.value)))
      .every((v) => v.length > 0), 'each picture\'s source read from the pack\'s CREDITS');
    await other.waitForFunction(() => /^Spielbar/.test(document.getElementById('check-summary').textContent), null, { timeout: STEP_MS });
    await other.close();
    return `${lines.length} lines of the family pack`;
  });

  await check('on a tablet held upright, by touch: nothing beyond the screen\'s width, every control big enough for a finger', async () => {
    const tablet = await browser.newContext({ viewport: { width: 768, height: 1024 }, hasTouch: true, isMobile: true });
    const t = await tablet.newPage();
    await openEditor(t);
    await t.selectOption('#bundled', 'family');
    await t.locator('#open-bundled').tap();
    await t.waitForFunction(() => document.querySelectorAll('.picture').length === 20);
    await t.waitForFunction(() => /^Spielbar/.test(document.getElementById('check-summary').textContent), null, { timeout: STEP_MS });
    assert.ok(await t.evaluate(() => document.documentElement.scrollWidth <= innerWidth), 'no sideways scrolling');
    const small = await t.evaluate(() => [...document.querySelectorAll('button, input, select, textarea, label.file')]
      .filter((e) => e.offsetParent && e.type !== 'file').map((e) => [e.textContent.trim() || e.getAttribute('aria-label') || e.id,
                                                                    e.getBoundingClientRect()])
      .filter(([, r]) => r.height < 44 || (r.width < 44)).map(([n, r]) => `${n} ${Math.round(r.width)}x${Math.round(r.height)}`));
    assert.deepEqual(small, [], 'too small to touch');
    await t.screenshot({ path: path.join(shotDir, 'editor-tablet.png') });
    await t.locator('.picture').first().evaluate((e) => e.scrollIntoView());
    await t.screenshot({ path: path.join(shotDir, 'editor-tablet-picture.png') });
    await tablet.close();
  });

  assert.deepEqual(errors, [], 'no script errors');
} catch (e) {
  console.log('FAIL  ' + e.message);
  failures.push('run');
} finally {
  await browser.close();
  server.close();
}
console.log(failures.length ? `editor: ${failures.length} failed` : 'editor: all passed');
process.exit(failures.length ? 1 : 0);
