// SPDX-License-Identifier: MIT
// The editor of one's own quiz: questions and pictures, checked as they are
// typed by the content checker compiled into the module, pictures converted
// by the very converter of korvalint-picture, the draft kept in this
// browser, and the pack played at once or saved as a zip.
'use strict';

const $ = (id) => document.getElementById(id);
const F = korvaFiles;
const CHECK = '/edit', SAVE = korvaStore.SAVE, OWN = SAVE + '/own';
const MAX_PICTURES = 20, LINE_CHARS = 80, DRAW_NEEDS = 4, HEADLINE_CHARS = 50;
const SCREENS = [  // as the game shows a picture drawn for EGA: rows kept, a row's shape
  { name: 'EGA/VGA', rows: 'all', shape: 640 * 3 / 4 / 350 },
  { name: 'CGA', rows: 'odd', shape: 640 * 3 / 4 / 200 },
  { name: 'Hercules', rows: 'all', shape: 720 * 3 / 4 / 348 },
];
const FAULTS = ['', 'Das ist kein PNG-, JPEG- oder SVG-Bild, oder es ist beschädigt.',
  'Das Bild hat mehr als 50 Millionen Bildpunkte.', 'Das Bildformat passt nicht.',
  'Eine Einstellung liegt außerhalb ihres Bereichs.', 'Der Ausschnitt liegt außerhalb des Bildes.'];

const editor = {
  draft: emptyDraft(),
  rev: 0,            // the revision of the stored draft this tab builds on
  blocked: false,    // another tab stored a newer draft: this one stores no more
  module: null,
  words: false,      // the word list is loaded
  checkMs: 0,        // how long the last check took
  wordsMs: 0,        // and the last one with the word list
  names: null,       // the findings on the index with the word list, and the index they are for
  report: [],        // the checker's findings, parsed
  saves: 0,
};
window.korvaEditor = editor;

function emptyDraft() {
  return { headers: [], categories: [], pictures: [], title: null, about: { author: '', notes: '' } };
}
// A draft as this editor keeps it, also one stored by an older one (before
// "Über dieses Quiz": no maker, no picture's source).
function completed(draft) {
  draft.pictures = draft.pictures || [];
  draft.about = { author: '', notes: '', ...draft.about };
  for (const p of draft.pictures) p.credit = p.credit || '';
  return draft;
}

// ---- the module: checker and converter ---------------------------------------

var Module = {
  print: () => {},
  printErr: (text) => console.warn('editor:', text),
  onRuntimeInitialized: () => { start().catch((e) => say('open-state', 'Fehler beim Start: ' + e.message)); },
};

function withBytes(data, f) {
  const p = Module._malloc(Math.max(1, data.length));
  try {
    HEAPU8.set(data, p);
    return f(p);
  } finally {
    Module._free(p);
  }
}

function imageSize(data) {
  return withBytes(data, (p) => {
    const s = Module._malloc(8);
    try {
      if (!Module._korva_image_size(p, data.length, s)) return null;
      return { w: HEAP32[s >> 2], h: HEAP32[(s >> 2) + 1] };
    } finally { Module._free(s); }
  });
}

// options: as korvalint-picture's (mode 'photo' or 'drawing', title, threshold,
// contrast, sharpen, gamma, brightness, invert, trim, pad, rotate, screen 0..2, crop).
function convert(data, o = {}) {
  const crop = o.crop || [0, 0, 0, 0];
  const n = withBytes(data, (p) => Module._korva_picture(p, data.length, o.mode === 'drawing' ? 1 : 0, o.title ? 1 : 0,
    o.threshold ?? 128, o.contrast ?? 2, o.sharpen ?? 150, o.gamma ?? 1, o.brightness ?? 0, o.invert ? 1 : 0,
    o.trim === false ? 0 : 1, o.pad === false ? 0 : 1, o.rotate ?? 0, o.screen ?? 0, crop[0], crop[1], crop[2], crop[3]));
  if (n < 0) throw new Error(FAULTS[-n] || 'Das Bild ließ sich nicht umwandeln.');
  return HEAPU8.slice(Module._korva_picture_data(), Module._korva_picture_data() + n);
}
editor.convert = convert;

// The German word list, fetched once: with it the checker says which
// everyday words would wrongly name a picture and what its natural guesses do.
const WORDS = '/words.txt';
async function loadWords() {
  try {
    const r = await fetch('words.txt');
    if (!r.ok) return;
    FS.writeFile(WORDS, new Uint8Array(await r.arrayBuffer()));
    editor.words = true;
    scheduleCheck();
  } catch (e) { /* offline before it was ever fetched: the built-in words only */ }
}

function check(files, withWords) {
  if (!FS.analyzePath(CHECK).exists) FS.mkdir(CHECK);
  for (const n of FS.readdir(CHECK)) if (n !== '.' && n !== '..') FS.unlink(CHECK + '/' + n);
  for (const f of files) FS.writeFile(CHECK + '/' + f.name, f.data);
  const t0 = performance.now();
  // The findings in German, at the file and line they concern.
  const text = withWords ? Module.ccall('korva_check_words', 'string', ['string', 'string', 'number', 'number'], [CHECK, WORDS, 1, 1])
                            : Module.ccall('korva_check', 'string', ['string', 'number'], [CHECK, 1]);
  editor[withWords ? 'wordsMs' : 'checkMs'] = performance.now() - t0;
  return text.split('\n').slice(1).filter(Boolean).map((l) => {
    const m = /^\/edit\/([^:]*)(?::(\d+))?: (error|warning|note): (.*)$/.exec(l);
    return m ? { file: m[1], line: Number(m[2] || 0), severity: m[3], message: m[4] }
             : { file: '', line: 0, severity: 'error', message: l };
  });
}

// ---- the draft in this browser's storage --------------------------------------

function openDb() {
  return new Promise((resolve, reject) => {
    const req = indexedDB.open('korvalint-editor', 1);
    req.onupgradeneeded = () => {
      req.result.createObjectStore('drafts');
      req.result.createObjectStore('sources');  // the photos, each stored once, by the picture's id
    };
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}
function stored(mode, f, store = 'drafts') {
  return openDb().then((db) => new Promise((resolve, reject) => {
    const tx = db.transaction(store, mode);
    let result;
    tx.oncomplete = () => { db.close(); resolve(result); };
    tx.onerror = tx.onabort = () => { db.close(); reject(tx.error); };
    const req = f(tx.objectStore(store));
    if (req) req.onsuccess = () => { result = req.result; };
  }));
}
function underLock(f) {
  return navigator.locks ? navigator.locks.request('korvalint:editor-draft', f) : f();
}

// Saved as it is typed; the stored revision is read under the lock, and a
// newer one from another tab is never written over.
let saveTimer = null;
function changed() {
  clearTimeout(saveTimer);
  saveTimer = setTimeout(() => saveDraft().catch((e) => say('draft-state', 'Der Entwurf ließ sich nicht speichern: ' + e.message)), 300);
  scheduleCheck();
}
async function saveDraft() {
  if (editor.blocked) return;
  await underLock(async () => {
    const now = await stored('readonly', (s) => s.get('draft'));
    if (now && now.rev > editor.rev) {
      editor.blocked = true;
      return;
    }
    const rev = editor.rev + 1;
    // The photos stay out of the draft that is written at every pause in the
    // typing; each was stored once when it came.
    const draft = { ...editor.draft, pictures: editor.draft.pictures.map(({ source, ...rest }) => rest) };
    await stored('readwrite', (s) => s.put({ rev, draft, at: Date.now() }, 'draft'));
    editor.rev = rev;
    const keep = new Set(draft.pictures.map((p) => p.id).filter(Boolean));
    await stored('readwrite', (s) => {
      const req = s.getAllKeys();
      req.onsuccess = () => { for (const k of req.result) if (!keep.has(k)) s.delete(k); };
    }, 'sources');
    editor.saves++;
  });
  say('draft-state', editor.blocked
    ? 'In einem anderen Tab wurde dieser Entwurf inzwischen weiter bearbeitet. Damit nichts verloren geht, ' +
      'speichert dieser Tab nicht mehr; laden Sie die Seite neu, um mit dem neueren Stand weiterzumachen.'
    : 'Entwurf gespeichert.');
}
async function loadDraft() {
  const now = await stored('readonly', (s) => s.get('draft'));
  if (!now) return false;
  editor.rev = now.rev;
  editor.draft = completed(now.draft);
  for (const p of editor.draft.pictures) {
    if (!p.id) continue;
    p.source = await stored('readonly', (s) => s.get(p.id), 'sources') || null;
    if (!p.source) p.id = null;  // the photo is gone: the picture stays as it was converted
  }
  return true;
}

// ---- what the editor shows -----------------------------------------------------

function say(id, text) { $(id).textContent = text; }
function el(tag, props = {}, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(props)) {
    if (k === 'class') e.className = v;
    else if (k.startsWith('on')) e.addEventListener(k.slice(2), v);
    else if (k === 'dataset') Object.assign(e.dataset, v);
    else e[k] = v;
  }
  e.append(...children);
  return e;
}

// The limits that need no checker, shown at once beside the field.
function ownLimits(code, item) {
  const out = [];
  const line = F.questionLine(code, item);
  const bad = F.badChars(line);
  if (bad.length) out.push('Zeichen, die es in der Codepage 437 nicht gibt: ' + bad.join(' '));
  if ([...line].length > LINE_CHARS) out.push('Zeile hat ' + [...line].length + ' Zeichen; das Spiel behält nur ' + LINE_CHARS);
  if (!item.q.trim().endsWith('?')) out.push('Die Frage endet mit ihrem einzigen „?“.');
  else if (item.q.split('?').length > 2) out.push('Nur ein „?“ je Frage.');
  if (!item.a.trim()) out.push('Die Antwort fehlt.');
  if (item.q.trim().length - 1 > HEADLINE_CHARS) out.push('Fragen über ' + HEADLINE_CHARS + ' Zeichen sind schwer zu lesen.');
  return out;
}

function render() {
  $('about-author').value = editor.draft.about.author;
  $('about-notes').value = editor.draft.about.notes;
  const box = $('categories');
  box.replaceChildren();
  editor.draft.categories.forEach((c, ci) => box.append(renderCategory(c, ci)));
  renderPictures();
  filter();
  scheduleCheck();
}

function renderCategory(c, ci) {
  const rows = el('tbody');
  c.questions.forEach((item, qi) => rows.append(renderQuestion(c, ci, item, qi)));
  const count = el('span', { class: 'count' });
  const code = el('input', { type: 'text', value: c.code, maxLength: 3, size: 4, 'aria-label': 'Kürzel',
    oninput: (e) => { c.code = e.target.value; changed(); } });
  code.setAttribute('aria-label', 'Kürzel der Kategorie');
  const wrap = el('div', { class: 'category', dataset: { category: ci } },
    el('label', {}, 'Kürzel (3 Zeichen) ', code), count,
    el('button', { type: 'button', onclick: () => move(editor.draft.categories, ci, -1) }, '↑'),
    el('button', { type: 'button', onclick: () => move(editor.draft.categories, ci, 1) }, '↓'),
    el('button', { type: 'button', onclick: () => { if (confirm('Kategorie „' + c.code + '“ mit allen Fragen löschen?')) { editor.draft.categories.splice(ci, 1); changed(); render(); } } }, 'Kategorie löschen'),
    el('p', { class: 'msg category-msg' }),
    el('table', {}, el('thead', {}, el('tr', {}, el('th', {}, 'Frage'), el('th', {}, 'Richtige Antwort'), el('th', {}, ''), el('th', {}, 'Hinweise'))), rows),
    el('button', { type: 'button', class: 'add-question', onclick: () => { c.questions.push({ q: '', a: '' }); changed(); render(); focusLast(ci); } }, 'Frage hinzufügen'));
  countOf(wrap, c);
  return wrap;
}
function countOf(wrap, c) {
  const n = c.questions.length;
  wrap.querySelector('.count').textContent = ' ' + n + (n === 1 ? ' Frage' : ' Fragen') +
    (n < DRAW_NEEDS ? ' – für drei falsche Antworten braucht es ' + DRAW_NEEDS : '');
}
function focusLast(ci) {
  const inputs = document.querySelectorAll('[data-category="' + ci + '"] td.q input');
  if (inputs.length) inputs[inputs.length - 1].focus();
}
function renderQuestion(c, ci, item, qi) {
  const msg = el('td', { class: 'msg' });
  const update = () => { msg.textContent = ownLimits(c.code, item).join(' · '); };
  const q = el('input', { type: 'text', value: item.q, placeholder: 'Frage?', oninput: (e) => { item.q = e.target.value; update(); changed(); } });
  const a = el('input', { type: 'text', value: item.a, placeholder: 'Richtige Antwort', oninput: (e) => { item.a = e.target.value; update(); changed(); } });
  q.setAttribute('aria-label', 'Frage');
  a.setAttribute('aria-label', 'Richtige Antwort');
  const row = el('tr', { dataset: { category: ci, question: qi } }, el('td', { class: 'q' }, q), el('td', { class: 'a' }, a),
    el('td', { class: 'moves' },
      el('button', { type: 'button', title: 'nach oben', onclick: () => move(c.questions, qi, -1) }, '↑'),
      el('button', { type: 'button', title: 'nach unten', onclick: () => move(c.questions, qi, 1) }, '↓'),
      el('button', { type: 'button', title: 'löschen', onclick: () => { c.questions.splice(qi, 1); changed(); render(); } }, '✕')),
    msg);
  update();
  return row;
}
function move(list, i, by) {
  const j = i + by;
  if (j < 0 || j >= list.length) return;
  [list[i], list[j]] = [list[j], list[i]];
  changed();
  render();
}
function filter() {
  const s = $('search').value.trim().toLowerCase();
  for (const row of document.querySelectorAll('#categories tbody tr')) {
    const text = [...row.querySelectorAll('input')].map((i) => i.value.toLowerCase()).join(' ');
    row.classList.toggle('hidden', !!s && !text.includes(s));
  }
}

// ---- pictures ------------------------------------------------------------------

const BOX = { w: 448, h: 254 };  // a game picture's largest size, as the converter fits it
function cropOf(p) {
  if (!p.size) return null;
  const want = BOX.w / (BOX.h * SCREENS[0].shape);  // the box's shape on screen
  let w = p.size.w, h = p.size.h;
  if (w / h > want) w = Math.round(h * want); else h = Math.round(w / want);
  const z = (p.zoom || 100) / 100;
  w = Math.max(1, Math.round(w / z));
  h = Math.max(1, Math.round(h / z));
  const x = Math.round((p.size.w - w) * (p.panX ?? 50) / 100), y = Math.round((p.size.h - h) * (p.panY ?? 50) / 100);
  return [x, y, w, h];
}
function optionsOf(p, title = false) {
  return { mode: p.mode || 'photo', brightness: p.brightness || 0, contrast: p.contrast ?? 2, title,
           trim: p.mode === 'drawing', crop: p.mode === 'drawing' || title ? null : cropOf(p) };
}
editor.optionsOf = optionsOf;
function remake(p) {
  p.file = convert(p.source, optionsOf(p));
}
function remakeTitle() {
  const first = editor.draft.pictures.find((p) => p.source);
  if (first) editor.draft.title = convert(first.source, optionsOf(first, true));
}

// An SVG has no pixels of its own: the browser draws it into a PNG at twice
// the box, in square pixels, as korvalint-picture has rsvg-convert draw one,
// so that trimming its margins still leaves pixels to scale down from.
async function drawn(file, bytes) {
  const head = new TextDecoder().decode(bytes.subarray(0, 256)).trimStart();
  if (file.type !== 'image/svg+xml' && !/\.svg$/i.test(file.name) && !/^(<\?xml|<svg)/.test(head)) return bytes;
  const url = URL.createObjectURL(new Blob([bytes], { type: 'image/svg+xml' }));
  try {
    const img = new Image();
    img.src = url;
    try { await img.decode(); } catch (e) { throw new Error(file.name + ': Diese Zeichnung (SVG) lässt sich nicht lesen.'); }
    const boxW = 2 * BOX.w, boxH = Math.round(2 * BOX.h * SCREENS[0].shape);
    // A drawing without a size of its own fills the box.
    const w0 = img.naturalWidth || boxW, h0 = img.naturalHeight || boxH;
    const scale = Math.min(boxW / w0, boxH / h0);
    const c = el('canvas', { width: Math.max(1, Math.round(w0 * scale)), height: Math.max(1, Math.round(h0 * scale)) });
    c.getContext('2d').drawImage(img, 0, 0, c.width, c.height);
    const png = await new Promise((done) => c.toBlob(done, 'image/png'));
    if (!png) throw new Error(file.name + ': Diese Zeichnung (SVG) lässt sich nicht lesen.');
    return new Uint8Array(await png.arrayBuffer());
  } finally {
    URL.revokeObjectURL(url);
  }
}

async function addPicture(file) {
  if (editor.draft.pictures.length >= MAX_PICTURES) throw new Error('Das Spiel nimmt höchstens 20 Bilder.');
  const source = await drawn(file, new Uint8Array(await file.arrayBuffer()));
  const size = imageSize(source);
  if (!size) throw new Error(file.name + ': ' + FAULTS[1]);
  const id = crypto.randomUUID ? crypto.randomUUID() : Date.now().toString(36) + Math.random().toString(36).slice(2);
  const p = { id, answers: '', source, size, mode: 'photo', brightness: 0, contrast: 2,
              zoom: 100, panX: 50, panY: 50, file: null };
  remake(p);
  try { await stored('readwrite', (s) => s.put(source, p.id), 'sources'); } catch (e) { p.id = null; }
  editor.draft.pictures.push(p);
  if (!editor.draft.title || editor.draft.pictures.length === 1) remakeTitle();
  changed();
  render();
}

function bits(file) {
  const w = file[30] | (file[31] << 8), h = file[42] | (file[43] << 8);
  return { w, h, at: (x, y) => (file[342 + y * (w >> 3) + (x >> 3)] >> (7 - (x & 7))) & 1 };
}
// The picture as each screen shows it, in its true shape.
function previews(file) {
  const b = bits(file);
  return SCREENS.map((s) => {
    const rows = s.rows === 'odd' ? [...Array(b.h >> 1).keys()].map((k) => 2 * k + 1) : [...Array(b.h).keys()];
    const c = el('canvas', { width: b.w, height: rows.length });
    const ctx = c.getContext('2d'), img = ctx.createImageData(b.w, rows.length);
    rows.forEach((y, r) => { for (let x = 0; x < b.w; x++) { const v = b.at(x, y) ? 255 : 0, i = 4 * (r * b.w + x); img.data[i] = img.data[i + 1] = img.data[i + 2] = v; img.data[i + 3] = 255; } });
    ctx.putImageData(img, 0, 0);
    c.style.aspectRatio = b.w + ' / ' + (rows.length * s.shape).toFixed(2);  // the screen's shape, at any width
    return el('figure', {}, c, el('figcaption', {}, s.name));
  });
}

function slider(label, p, key, min, max, after) {
  const input = el('input', { type: 'range', min, max, value: p[key] ?? 0,
    onchange: (e) => { p[key] = Number(e.target.value); try { after(); } catch (err) { alert(err.message); } } });
  input.setAttribute('aria-label', label);
  return el('label', {}, label + ' ', input);
}

function renderPictures() {
  const list = $('picture-list');
  list.replaceChildren();
  editor.draft.pictures.forEach((p, k) => {
    const redo = () => { if (p.source) { remake(p); if (k === 0) remakeTitle(); } changed(); render(); };
    const names = el('input', { type: 'text', value: p.answers, size: 40, placeholder: 'z. B. KATZE,KATER',
      oninput: (e) => { p.answers = e.target.value; changed(); } });
    names.setAttribute('aria-label', 'Namen des Bildes');
    const credit = el('textarea', { class: 'credit', rows: 3, value: p.credit || '', placeholder: F.defaultCredit(editor.draft.about.author),
      oninput: (e) => { p.credit = e.target.value; changed(); } });
    credit.setAttribute('aria-label', 'Herkunft des Bildes');
    const controls = el('div', { class: 'picture-controls' },
      el('p', {}, 'Bild ' + (k + 1) + ' (Datei ' + F.pictureName(k) + ')'),
      el('label', { class: 'row' }, 'Namen ', names),
      el('p', { class: 'msg picture-msg' }),
      el('label', { class: 'wide' }, 'Herkunft (leer lassen bei eigenen Fotos) ', credit));
    if (p.source) {
      const mode = el('select', { onchange: (e) => { p.mode = e.target.value; redo(); } },
        el('option', { value: 'photo', selected: p.mode !== 'drawing' }, 'Foto (gerastert)'),
        el('option', { value: 'drawing', selected: p.mode === 'drawing' }, 'Zeichnung (Schwelle)'));
      controls.append(el('label', {}, 'Art ', mode),
        slider('Helligkeit', p, 'brightness', -100, 100, redo), slider('Kontrast', p, 'contrast', 0, 20, redo),
        slider('Ausschnitt (Zoom %)', p, 'zoom', 100, 400, redo), slider('links–rechts', p, 'panX', 0, 100, redo),
        slider('oben–unten', p, 'panY', 0, 100, redo));
    }
    controls.append(el('div', {},
      el('button', { type: 'button', onclick: () => move(editor.draft.pictures, k, -1) }, '↑'),
      el('button', { type: 'button', onclick: () => move(editor.draft.pictures, k, 1) }, '↓'),
      el('button', { type: 'button', onclick: () => {
        if (!confirm('Bild ' + (k + 1) + ' löschen?')) return;
        editor.draft.pictures.splice(k, 1);
        if (k === 0) remakeTitle();
        changed();
        render();
      } }, 'Bild löschen')));
    list.append(el('div', { class: 'picture', dataset: { picture: k } },
      el('div', { class: 'previews' }, ...(p.file ? previews(p.file) : [el('p', { class: 'error' }, 'Die Bilddatei fehlt.')])), controls));
  });
}

// ---- the checker's findings beside the rows -----------------------------------------

let checkTimer = null, namesTimer = null;
function scheduleNames() {
  clearTimeout(namesTimer);
  namesTimer = setTimeout(() => {
    const index = F.decode(F.index(editor.draft));
    editor.names = { index, found: check(F.files(editor.draft), true).filter((d) => d.file === '016') };
    showCheck();
  }, 1000);
}
function scheduleCheck() {
  clearTimeout(checkTimer);
  checkTimer = setTimeout(showCheck, 250);
}
function showCheck() {
  if (!editor.module) return;
  for (const c of editor.draft.categories) {
    const wrap = document.querySelector('.category[data-category="' + editor.draft.categories.indexOf(c) + '"]');
    if (wrap) countOf(wrap, c);
  }
  // The word list takes the checker the better part of a second: it runs
  // only once the names or pictures have rested a while, and its findings on
  // the index hold until the index changes.
  const files = F.files(editor.draft);
  const index = F.decode(F.index(editor.draft));
  let report = check(files, false);
  if (editor.words) {
    if (editor.names && editor.names.index === index)
      report = report.filter((d) => d.file !== '016').concat(editor.names.found);
    else
      scheduleNames();
  }
  editor.report = report;
  for (const m of document.querySelectorAll('.checker')) m.remove();
  const rowOfLine = [];  // line of 015 -> the row's element
  let line = editor.draft.headers.length;
  editor.draft.categories.forEach((c, ci) => c.questions.forEach((_, qi) => {
    rowOfLine[++line] = document.querySelector('tr[data-category="' + ci + '"][data-question="' + qi + '"] td.msg');
  }));
  const label = { error: 'Fehler: ', warning: 'Hinweis: ', note: '' };
  const said = (d) => label[d.severity] + (d.severity === 'note' ? capital(d.message) : d.message);
  const put = (target, d) => target.append(el('div', { class: 'checker ' + d.severity }, said(d)));
  const loose = [];
  for (const d of report) {
    // A finding on the index's line or on the picture's own file stands beside the picture.
    const k = d.file === '016' && d.line ? d.line - 1 : /^b\d\d$/.test(d.file) ? Number(d.file.slice(1)) - 1 : -1;
    let target = null;
    if (d.file === '015' && rowOfLine[d.line]) target = rowOfLine[d.line];
    else if (k >= 0) target = document.querySelector('.picture[data-picture="' + k + '"] .picture-msg');
    if (target) put(target, d); else loose.push(d);
  }
  const errors = report.filter((d) => d.severity === 'error').length;
  const warnings = report.filter((d) => d.severity === 'warning').length;
  say('check-summary', errors ? 'Noch nicht spielbar: ' + errors + (errors === 1 ? ' Fehler' : ' Fehler') +
      (warnings ? ' und ' + warnings + ' Hinweis' + (warnings === 1 ? '' : 'e') : '') + ' (bei den Zeilen oder unten).'
    : warnings ? 'Spielbar, mit ' + warnings + ' Hinweis' + (warnings === 1 ? '' : 'en') + '.' : 'Spielbar: keine Fehler, keine Hinweise.');
  $('check-report').textContent = loose.map((d) => placeOf(d) + said(d)).join('\n');
  $('play').disabled = errors > 0;
  $('export-zip').disabled = errors > 0;
}

function capital(text) { return text.charAt(0).toUpperCase() + text.slice(1); }
// What a finding below the pack concerns, in the editor's words.
function placeOf(d) {
  if (d.file === '015') {
    const header = d.line && d.line <= editor.draft.headers.length;
    return 'Fragen' + (header ? ' (Kopfzeile ' + d.line + ')' : d.line ? ' (Zeile ' + d.line + ')' : '') + ': ';
  }
  if (d.file === '016') return 'Bilder: ';
  if (d.file === 'autor') return 'Titelbild: ';
  return d.file ? d.file + ': ' : '';
}

// ---- opening, playing, saving ----------------------------------------------------------

function adopt(draft) {
  editor.draft = completed(draft);
  changed();
  render();
}
function filesIn(dir) {
  return FS.readdir(dir).filter((n) => n !== '.' && n !== '..' && FS.isFile(FS.stat(dir + '/' + n).mode))
           .map((n) => ({ name: n, data: FS.readFile(dir + '/' + n) }));
}
function download(blob, name) {
  const a = el('a', { href: URL.createObjectURL(blob), download: name });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

// The pack becomes the game page's own content (replacing what was there),
// stored file by file so that the scores of other packs stay untouched.
async function play() {
  showCheck();
  if (editor.report.some((d) => d.severity === 'error')) return;
  const files = F.files(editor.draft);
  if (!FS.analyzePath(SAVE).exists) FS.mkdir(SAVE);
  if (!FS.analyzePath(OWN).exists) FS.mkdir(OWN);
  const old = FS.readdir(OWN).filter((n) => n !== '.' && n !== '..' && !/^KORVLINT\.HS/i.test(n));
  for (const n of old) FS.unlink(OWN + '/' + n);
  for (const f of files) FS.writeFile(OWN + '/' + f.name, f.data);
  await korvaStore.storeFiles(files.map((f) => OWN + '/' + f.name),
                              old.filter((n) => !files.some((f) => f.name === n)).map((n) => OWN + '/' + n));
  // The page's own switches (a test's trace and seed) go along.
  const query = new URLSearchParams(location.search);
  query.set('pack', '\u0001own');
  location.href = 'index.html?' + query;
}

async function guarded(id, f) {
  try { await f(); } catch (e) { say(id, e.message.charAt(0).toUpperCase() + e.message.slice(1) + ' Nichts wurde geändert.'); }
}

async function start() {
  editor.module = Module;
  const select = $('bundled');
  const dirs = FS.readdir('/content').filter((n) => n !== '.' && n !== '..' && FS.isDir(FS.stat('/content/' + n).mode));
  for (const n of dirs) select.add(new Option(n, n));
  try {
    if (await loadDraft()) say('draft-state', 'Der Entwurf vom letzten Besuch ist wieder da.');
  } catch (e) {
    say('draft-state', 'Dieser Browser bewahrt keine Entwürfe auf: ' + e.message);
  }
  render();
  $('search').addEventListener('input', filter);
  $('about-author').addEventListener('input', (e) => {
    editor.draft.about.author = e.target.value;
    for (const c of document.querySelectorAll('textarea.credit')) c.placeholder = F.defaultCredit(e.target.value);
    changed();
  });
  $('about-notes').addEventListener('input', (e) => { editor.draft.about.notes = e.target.value; changed(); });
  $('add-category').addEventListener('click', () => {
    editor.draft.categories.push({ code: '', questions: [{ q: '', a: '' }] });
    changed();
    render();
  });
  $('new-pack').addEventListener('click', () => {
    if (editor.draft.categories.length && !confirm('Den Entwurf verwerfen und neu anfangen?')) return;
    adopt(emptyDraft());
  });
  $('open-bundled').addEventListener('click', () => guarded('open-state', async () => {
    if (!select.value) return;
    adopt(F.fromFiles(filesIn('/content/' + select.value)));
    say('open-state', 'Paket „' + select.value + '“ geöffnet.');
  }));
  $('open-zip').addEventListener('change', (e) => guarded('open-state', async () => {
    const f = e.target.files[0];
    if (!f) return;
    adopt(F.fromFiles(await F.unzip(await f.arrayBuffer())));
    say('open-state', f.name + ' geöffnet.');
  }));
  $('import-csv').addEventListener('change', (e) => guarded('open-state', async () => {
    const f = e.target.files[0];
    if (!f) return;
    let text;
    try { text = new TextDecoder('utf-8', { fatal: true }).decode(await f.arrayBuffer()); } catch (err) {
      throw new Error(f.name + ' ist kein UTF-8-Text (in der Tabellenkalkulation als „CSV UTF-8“ speichern).');
    }
    const { draft, problems } = F.fromCsv(text);
    if (problems.length) throw new Error(problems.join('; ') + '.');
    if (!draft.categories.length) throw new Error('in ' + f.name + ' steht keine Frage.');
    editor.draft.headers = draft.headers;
    editor.draft.categories = draft.categories;
    changed();
    render();
    say('open-state', f.name + ': ' + draft.categories.reduce((n, c) => n + c.questions.length, 0) + ' Fragen übernommen.');
  }));
  $('export-csv').addEventListener('click', () => download(new Blob([F.toCsv(editor.draft)], { type: 'text/csv' }), 'fragen.csv'));
  for (const chooser of ['add-picture', 'take-photo']) {
    $(chooser).addEventListener('change', (e) => guarded('open-state', async () => {
      for (const f of e.target.files) await addPicture(f);
      e.target.value = '';
    }));
  }
  $('play').addEventListener('click', () => guarded('check-summary', play));
  $('export-zip').addEventListener('click', () => {
    showCheck();
    if (!editor.report.some((d) => d.severity === 'error')) download(F.zip(F.files(editor.draft)), 'quiz.zip');
  });
  editor.ready = true;
  loadWords();
}
