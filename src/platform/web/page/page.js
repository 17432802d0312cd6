// SPDX-License-Identifier: MIT
// The page around the game: the screen, the keyboard, the sound card, the
// settings, the score storage and a player's own content. The game itself runs
// in the WebAssembly module; this script only passes things to and fro.
'use strict';

const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);

// The bundled content is packed under /content: one pack when /content holds
// the catalogue or the index itself, else one pack per folder that does.
// Scores and a player's own content live under /save, in the browser's
// IndexedDB, and survive a reload.
const CONTENT = '/content', SAVE = '/save', OWN = SAVE + '/own';
const OWN_PACK = '\u0001own';
const MAX_OWN_BYTES = 32 << 20;

const page = {
  running: null,          // the promise of the game in progress
  restartWanted: false,
  firstFrameMs: null,     // from navigation start, for the benchmark
  saves: 0,               // completed flushes of the score storage
  waiting: false,         // the game waits for a key it cannot go on without
  waits: 0,
  trace: [],              // the game's trace events, with ?trace
  audio: null,
  audioPeak: 0,           // the loudest sample played so far
  audioRecord: null,      // the samples played, while a test listens
  audioRate: 0,
};
window.korva = page;

var Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  setStatus: (text) => { if (text) $('loading').textContent = text; },
  korvaShow: show,
  korvaTrace: (line) => page.trace.push(JSON.parse(line)),
  korvaWaiting: (waiting) => {
    page.waiting = !!waiting;
    if (waiting) page.waits++;
  },
  onRuntimeInitialized: () => { start().catch((e) => fail(e)); },
  onAbort: (what) => fail(what),
};

function fail(e) {
  console.error(e);
  setState('The page could not start the game: ' + e);
}

function setState(text) { $('game-state').textContent = text; }

// ---- screen ----------------------------------------------------------------

const source = document.createElement('canvas');
const sourceCtx = source.getContext('2d');
let sourceImage = null;
const screenCanvas = $('screen');
const screenCtx = screenCanvas.getContext('2d');

function show(pixels, w, h) {
  if (source.width !== w || source.height !== h || !sourceImage) {
    source.width = w;
    source.height = h;
    sourceImage = sourceCtx.createImageData(w, h);
  }
  sourceImage.data.set(pixels);
  sourceCtx.putImageData(sourceImage, 0, 0);
  draw();
  if (page.firstFrameMs === null) {
    page.firstFrameMs = performance.now();
    $('loading').hidden = true;
  }
}

// The window's rule (--scale): 4:3 with black bars. "sharp" scales by whole
// numbers without smoothing as far as they go and smooths only the rest;
// "nearest" samples the nearest pixel all the way; "integer" makes every PC
// row a whole number of display rows and the width 4:3 of that.
function draw() {
  if (!sourceImage || !Module._korva_place) return;
  const stage = $('stage');
  const dpr = window.devicePixelRatio || 1;
  const outW = Math.round(stage.clientWidth * dpr), outH = Math.round(stage.clientHeight * dpr);
  const mode = $('scale').value;
  const out = Module._malloc(24);
  Module._korva_place(source.width, source.height, outW, outH,
                      { sharp: 0, nearest: 1, integer: 2 }[mode], out);
  const [x, y, w, h, preW, preH] = HEAP32.subarray(out >> 2, (out >> 2) + 6);
  Module._free(out);
  // Sharp: enlarged by whole numbers without smoothing into the canvas, which
  // the browser then smooths to its place. The others: the PC's own pixels,
  // scaled by the browser pixel by pixel.
  const bw = mode === 'sharp' ? preW : source.width, bh = mode === 'sharp' ? preH : source.height;
  if (screenCanvas.width !== bw || screenCanvas.height !== bh) {
    screenCanvas.width = bw;
    screenCanvas.height = bh;
  }
  screenCtx.imageSmoothingEnabled = false;
  screenCtx.drawImage(source, 0, 0, bw, bh);
  screenCanvas.style.imageRendering = mode === 'sharp' ? 'auto' : 'pixelated';
  screenCanvas.style.left = x / dpr + 'px';
  screenCanvas.style.top = y / dpr + 'px';
  screenCanvas.style.width = w / dpr + 'px';
  screenCanvas.style.height = h / dpr + 'px';
}

// The colours of the emulated screen as it stands, for the page's tests.
page.screenColours = () => {
  const counts = {};
  if (!sourceImage) return { width: 0, height: 0, counts };
  const d = sourceImage.data;
  for (let i = 0; i < d.length; i += 4) {
    const c = ((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]).toString(16).padStart(6, '0');
    counts[c] = (counts[c] || 0) + 1;
  }
  return { width: source.width, height: source.height, counts };
};

window.addEventListener('resize', draw);
document.addEventListener('fullscreenchange', draw);
$('fullscreen').addEventListener('click', () => {
  const stage = $('stage');
  if (document.fullscreenElement) document.exitFullscreen();
  else if (stage.requestFullscreen) {
    // Escape is the game's key to stop; with the keyboard locked a held
    // Escape still leaves full screen.
    stage.requestFullscreen()
      .then(() => navigator.keyboard && navigator.keyboard.lock && navigator.keyboard.lock(['Escape']))
      .catch(() => {});
  }
  stage.focus();
});

// ---- keyboard and sound ----------------------------------------------------

function isFormField(t) {
  return t && (t.tagName === 'INPUT' || t.tagName === 'SELECT' || t.tagName === 'TEXTAREA' ||
               t.tagName === 'SUMMARY');
}

const KEY_NAME_BYTES = 64;
let keyNames = 0;
window.addEventListener('keydown', (e) => {
  if (isFormField(e.target)) return;
  startAudio();
  if (!Module._korva_key || !page.running) return;
  // Browser shortcuts that the PC never had stay the browser's.
  if (e.key === 'F11' || e.key === 'F12') return;
  const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
               (e.getModifierState && e.getModifierState('AltGraph') ? 8 : 0) |
               (e.getModifierState && e.getModifierState('NumLock') ? 16 : 0);
  // Not through ccall: while the game sleeps, ccall would take this call for
  // the game's own return.
  if (!keyNames) keyNames = Module._malloc(2 * KEY_NAME_BYTES);
  stringToUTF8(e.key, keyNames, KEY_NAME_BYTES);
  stringToUTF8(e.code, keyNames + KEY_NAME_BYTES, KEY_NAME_BYTES);
  if (Module._korva_key(keyNames, keyNames + KEY_NAME_BYTES, mods)) e.preventDefault();
}, true);
window.addEventListener('pointerdown', startAudio, true);

function startAudio() {
  if ($('mute').checked) return;
  if (page.audio) {
    if (page.audio.ctx.state === 'suspended') page.audio.ctx.resume();
    return;
  }
  const Ctx = window.AudioContext || window.webkitAudioContext;
  if (!Ctx || !Module._korva_audio) {
    if (!Ctx) $('sound-notice').textContent = 'This browser has no Web Audio: the game plays silently.';
    return;
  }
  const ctx = new Ctx();
  // The band-limited square wave is made by the game's own code; the page
  // only hands its samples on.
  const node = ctx.createScriptProcessor(1024, 0, 1);
  node.onaudioprocess = (e) => {
    const data = e.outputBuffer.getChannelData(0);
    // Muted, the samples are taken all the same, so that the tones do not pile up.
    const p = page.running ? Module._korva_audio(data.length, ctx.sampleRate) : 0;
    if (p && !$('mute').checked) {
      const samples = HEAPF32.subarray(p >> 2, (p >> 2) + data.length);
      data.set(samples);
      for (const v of samples) page.audioPeak = Math.max(page.audioPeak, Math.abs(v));
      if (page.audioRecord) page.audioRecord.push(samples.slice());
    } else {
      data.fill(0);
    }
  };
  node.connect(ctx.destination);
  page.audio = { ctx, node };
  page.audioRate = ctx.sampleRate;
  ctx.resume().then(() => { $('sound-notice').hidden = true; });
  ctx.onstatechange = () => { $('sound-notice').hidden = ctx.state === 'running'; };
}

$('mute').addEventListener('change', () => {
  if (!page.audio) startAudio();
  $('stage').focus();
});

// ---- storage ---------------------------------------------------------------

function syncFs(populate) {
  return new Promise((resolve) => FS.syncfs(populate, (err) => {
    if (err) console.warn('score storage:', err);
    resolve(!err);
  }));
}

// Each save of the score file ends with its rename into place: the storage
// is written out then, so that a reload finds it.
let syncing = Promise.resolve();
function flushSoon() {
  syncing = syncing.then(() => syncFs(false)).then((ok) => {
    page.saves++;
    setState(ok ? 'High scores saved in this browser.' : 'This browser would not keep the high scores.');
  });
}

function isDir(path) {
  try { return FS.isDir(FS.stat(path).mode); } catch (e) { return false; }
}
function isFile(path) {
  try { return FS.isFile(FS.stat(path).mode); } catch (e) { return false; }
}
function mkdirs(path) {
  let p = '';
  for (const part of path.split('/').filter(Boolean)) {
    p += '/' + part;
    if (!isDir(p)) FS.mkdir(p);
  }
}
function filesOf(dir) {
  return FS.readdir(dir).filter((n) => n !== '.' && n !== '..' && isFile(dir + '/' + n));
}
function holdsContent(dir) {
  return filesOf(dir).some((n) => /^01[56]$/i.test(n));
}

// The packs in /content: the desktop's bundled packs in its order (the
// default first), then any other folder that holds content.
function packs() {
  const list = [];
  if (holdsContent(CONTENT)) list.push({ id: '', name: 'bundled content' });
  const known = UTF8ToString(Module._korva_packs()).split('\n').filter(Boolean);
  const folders = FS.readdir(CONTENT).filter((n) => n !== '.' && n !== '..' &&
                                                  isDir(CONTENT + '/' + n) && holdsContent(CONTENT + '/' + n));
  const order = (n) => (known.includes(n) ? known.indexOf(n) : known.length);
  for (const n of folders.sort((a, b) => order(a) - order(b) || a.localeCompare(b)))
    list.push({ id: n, name: n });
  return list;
}

// Bundled content is played where it was packed; its scores are kept in the
// storage, a table for each pack.
function scoreFileOf(id) { return SAVE + '/scores/' + (id || 'content') + '/KORVLINT.HSC'; }

// ---- the game --------------------------------------------------------------

function settings() {
  return {
    pack: $('pack').value,
    adapter: Number($('adapter').value),
    mono: Number($('mono').value),
  };
}

function play() {
  const s = settings();
  const own = s.pack === OWN_PACK;
  const dir = own ? OWN : s.pack ? CONTENT + '/' + s.pack : CONTENT;
  const seed = params.has('seed') ? Number(params.get('seed')) >>> 0
                                  : (Math.random() * 4294967296) >>> 0;
  setState('');
  page.scoreFile = own ? OWN + '/KORVLINT.HSC' : scoreFileOf(s.pack);
  page.running = Module.ccall('korva_play', 'number',
                              ['number', 'number', 'string', 'string', 'number', 'number'],
                              [s.adapter, s.mono, dir, own ? '' : scoreFileOf(s.pack), seed,
                               params.has('trace') ? 1 : 0],
                              { async: true });
  page.running.then((code) => {
    page.running = null;
    if (page.restartWanted) {
      page.restartWanted = false;
      return play();
    }
    if (code === 0) setState('The game has ended. "Start again" plays another round.');
    else if (code !== 130) setState('The game stopped with exit code ' + code + ': the screen says why.');
  }, (e) => {
    page.running = null;
    fail(e);
  });
  $('stage').focus();
}

function restart() {
  if (page.running) {
    page.restartWanted = true;
    Module._korva_stop();
  } else {
    play();
  }
}

async function stopGame() {
  page.restartWanted = false;
  if (!page.running) return;
  const done = page.running;
  Module._korva_stop();
  await done;
}

for (const id of ['restart']) $(id).addEventListener('click', restart);
$('adapter').addEventListener('change', () => {
  $('mono-label').hidden = $('adapter').value !== '4';
});
$('mono').addEventListener('change', () => {
  Module._korva_set_mono(Number($('mono').value));
  $('stage').focus();
});
$('scale').addEventListener('change', () => { draw(); $('stage').focus(); });
$('stage').addEventListener('pointerdown', () => $('stage').focus());

async function start() {
  mkdirs(SAVE);
  FS.mount(IDBFS, {}, SAVE);
  await syncFs(true);
  const rename = FS.rename;
  FS.rename = (from, to) => {
    rename(from, to);
    if (to.startsWith(SAVE + '/')) flushSoon();
  };
  const select = $('pack');
  for (const p of packs()) select.add(new Option(p.name, p.id));
  if (isDir(OWN) && holdsContent(OWN)) select.add(new Option('your own content', OWN_PACK));
  if ([...select.options].some((o) => o.value === params.get('pack'))) select.value = params.get('pack');
  if (params.has('adapter')) {
    const a = { vga: '3', ega: '2', cga: '1', hercules: '4' }[params.get('adapter')];
    if (a) $('adapter').value = a;
  }
  $('mono-label').hidden = $('adapter').value !== '4';
  if (!select.options.length) {
    setState('This build holds no content: load your own below.');
    $('own').open = true;
    return;
  }
  if ('serviceWorker' in navigator && location.protocol.startsWith('http') && !params.has('nosw'))
    navigator.serviceWorker.register('sw.js').catch(() => {});
  play();
}

// ---- a player's own content ----------------------------------------------

// The folder that holds the catalogue or the index; only its own files count,
// since the game opens names inside its content folder and nowhere else.
function pickContent(entries) {
  let root = null;
  for (const e of entries) {
    const m = /^(.*?)([^/]*)$/.exec(e.path);
    if (/^01[56]$/i.test(m[2]) && (root === null || m[1].length < root.length)) root = m[1];
  }
  if (root === null) return null;
  return entries.filter((e) => e.path.startsWith(root) && !e.path.slice(root.length).includes('/'))
                .map((e) => ({ name: e.path.slice(root.length), data: e.data }))
                .filter((e) => e.name && e.name !== '.' && e.name !== '..');
}

async function readZip(buffer) {
  const dv = new DataView(buffer);
  let eocd = -1;
  for (let i = buffer.byteLength - 22; i >= Math.max(0, buffer.byteLength - 65557); i--)
    if (dv.getUint32(i, true) === 0x06054b50) { eocd = i; break; }
  if (eocd < 0) throw new Error('this is not a zip file');
  const count = dv.getUint16(eocd + 10, true);
  let p = dv.getUint32(eocd + 16, true);
  const entries = [];
  let total = 0;
  for (let k = 0; k < count; k++) {
    if (p + 46 > buffer.byteLength || dv.getUint32(p, true) !== 0x02014b50)
      throw new Error('the zip file is damaged');
    const flags = dv.getUint16(p + 8, true), method = dv.getUint16(p + 10, true);
    const size = dv.getUint32(p + 20, true), plain = dv.getUint32(p + 24, true);
    const nameLen = dv.getUint16(p + 28, true), extraLen = dv.getUint16(p + 30, true);
    const commentLen = dv.getUint16(p + 32, true), local = dv.getUint32(p + 42, true);
    const name = new TextDecoder(flags & 0x800 ? 'utf-8' : 'latin1')
                   .decode(new Uint8Array(buffer, p + 46, nameLen)).replace(/\\/g, '/');
    p += 46 + nameLen + extraLen + commentLen;
    if (name.endsWith('/')) continue;
    if (flags & 1) throw new Error(name + ' is encrypted');
    total += plain;
    if (total > MAX_OWN_BYTES) throw new Error('the zip file unpacks to more than 32 MB');
    if (local + 30 > buffer.byteLength) throw new Error('the zip file is damaged');
    const start = local + 30 + dv.getUint16(local + 26, true) + dv.getUint16(local + 28, true);
    if (start + size > buffer.byteLength) throw new Error('the zip file is damaged');
    const raw = new Uint8Array(buffer, start, size);
    let data;
    if (method === 0) data = raw.slice();
    else if (method === 8) {
      const stream = new Blob([raw]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
      data = new Uint8Array(await new Response(stream).arrayBuffer());
    } else throw new Error(name + ' is packed in a way this page cannot unpack (method ' + method + ')');
    entries.push({ path: name, data });
  }
  return entries;
}

async function loadOwn(entries) {
  const files = pickContent(entries);
  $('own-play').disabled = true;
  $('own-report').textContent = '';
  if (!files) {
    $('own-summary').textContent = 'There is no catalogue (015) or picture index (016) in it.';
    return;
  }
  await stopGame();
  mkdirs(OWN);
  for (const n of filesOf(OWN)) FS.unlink(OWN + '/' + n);
  for (const f of files) FS.writeFile(OWN + '/' + f.name, f.data);
  checkOwn();
  await syncFs(false);
}

function checkOwn() {
  const report = Module.ccall('korva_check', 'string', ['string'], [OWN]);
  const [head, ...lines] = report.split('\n');
  const [errors, warnings] = head.split(' ').map(Number);
  $('own-report').textContent = lines.map((l) => l.split(OWN + '/').join('')).join('\n').trim();
  const plural = (n, word) => n + ' ' + word + (n === 1 ? '' : 's');
  let summary;
  if (errors > 0)
    summary = 'Your content has ' + plural(errors, 'error') + (warnings ? ' and ' + plural(warnings, 'warning') : '') +
              ': the game would stop or lose part of it. Mend the files and load them again.';
  else if (warnings > 0)
    summary = 'Your content can be played, with ' + plural(warnings, 'warning') + ' (listed below).';
  else summary = 'Your content passed every check and can be played.';
  $('own-summary').textContent = summary;
  $('own-play').disabled = errors > 0;
  const select = $('pack');
  if (errors === 0 && ![...select.options].some((o) => o.value === OWN_PACK))
    select.add(new Option('your own content', OWN_PACK));
  return errors === 0;
}

async function guarded(f) {
  try { await f(); } catch (e) {
    $('own-summary').textContent = 'Your content could not be read: ' + e.message;
  }
}

$('own-dir').addEventListener('change', (e) => guarded(async () => {
  const entries = [];
  let total = 0;
  for (const f of e.target.files) {
    total += f.size;
    if (total > MAX_OWN_BYTES) throw new Error('the folder holds more than 32 MB');
    entries.push({ path: f.webkitRelativePath || f.name, data: new Uint8Array(await f.arrayBuffer()) });
  }
  await loadOwn(entries);
}));
$('own-zip').addEventListener('change', (e) => guarded(async () => {
  const f = e.target.files[0];
  if (f) await loadOwn(await readZip(await f.arrayBuffer()));
}));
$('own-play').addEventListener('click', () => {
  $('pack').value = OWN_PACK;
  restart();
});
$('pack').addEventListener('change', () => guarded(async () => {
  // Content kept from an earlier visit is checked again before it is played.
  if ($('pack').value === OWN_PACK) {
    await stopGame();
    if (!checkOwn()) { $('own').open = true; return; }
  }
  restart();
}));
