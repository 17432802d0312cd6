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
const CONTENT = '/content', SAVE = korvaStore.SAVE, OWN = SAVE + '/own';
const OWN_PACK = '\u0001own', OWN_NAME = 'Ihr eigener Inhalt';
const MAX_OWN_BYTES = korvaZip.MAX_BYTES;  // a folder as much as a zip
const CANNOT_PLAY = 'Ihr Inhalt kann nicht gespielt werden:', NOTHING_CHANGED = 'Nichts wurde geändert.';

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
  wait: null,             // what the game waits for, as the game announced it last
  keysSent: [],           // what the touch controls sent, with ?trace
  wakeLock: false,        // the screen is kept awake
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
  korvaWaitChanged: (json) => waitChanged(JSON.parse(json)),
  korvaTakeStoreTurn: (path) => takeStoreTurn(path),
  korvaGiveStoreTurn: (path, written) => giveStoreTurn(path, written),
  onRuntimeInitialized: () => { start().catch((e) => fail(e)); },
  onAbort: (what) => fail(what),
};

function fail(e) {
  console.error(e);
  setState('Die Seite konnte das Spiel nicht starten: ' + e);
}

function setState(text) { $('game-state').textContent = text; }

// ---- screen ----------------------------------------------------------------

const source = document.createElement('canvas');
const sourceCtx = source.getContext('2d');
let sourceImage = null;
const screenCanvas = $('screen');
const screenCtx = screenCanvas.getContext('2d');

// A frame of the PC's screen; rows y0..y1 are all that changed since the
// last one, so only they are copied and enlarged.
function show(pixels, w, h, y0, y1) {
  if (source.width !== w || source.height !== h || !sourceImage) {
    source.width = w;
    source.height = h;
    sourceImage = sourceCtx.createImageData(w, h);
    y0 = 0;
    y1 = h - 1;
  }
  sourceImage.data.set(pixels.subarray(y0 * w * 4, (y1 + 1) * w * 4), y0 * w * 4);
  sourceCtx.putImageData(sourceImage, 0, 0, 0, y0, w, y1 - y0 + 1);
  if (!placed || placed.srcW !== w || placed.srcH !== h) draw();
  else paint(y0, y1);
  if (page.firstFrameMs === null) {
    page.firstFrameMs = performance.now();
    $('loading').hidden = true;
  }
}

// The window's rule (--scale): 4:3 with black bars. "sharp" scales by whole
// numbers without smoothing as far as they go and smooths only the rest;
// "nearest" samples the nearest pixel all the way; "integer" makes every PC
// row a whole number of display rows and the width 4:3 of that.
let placed = null;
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
  placed = { srcW: source.width, srcH: source.height, bw, bh };
  paint(0, source.height - 1);
  screenCanvas.style.imageRendering = mode === 'sharp' ? 'auto' : 'pixelated';
  screenCanvas.style.left = x / dpr + 'px';
  screenCanvas.style.top = y / dpr + 'px';
  screenCanvas.style.width = w / dpr + 'px';
  screenCanvas.style.height = h / dpr + 'px';
}

// Rows y0..y1 of the PC's screen into the canvas, enlarged by its whole factor.
function paint(y0, y1) {
  const { srcW, srcH, bw, bh } = placed;
  const k = bh / srcH;
  screenCtx.imageSmoothingEnabled = false;
  screenCtx.drawImage(source, 0, y0, srcW, y1 - y0 + 1, 0, y0 * k, bw, (y1 - y0 + 1) * k);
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
if (window.ResizeObserver) new ResizeObserver(() => draw()).observe($('stage'));
document.addEventListener('fullscreenchange', () => {
  $('leave-full').hidden = !document.fullscreenElement;
  draw();
});
function leaveFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  $('stage').focus();
}
$('fullscreen').addEventListener('click', () => {
  // With the touch controls the screen goes full screen together with them.
  const target = document.body.classList.contains('touch') ? $('play') : $('stage');
  if (document.fullscreenElement) leaveFullScreen();
  else if (target.requestFullscreen) {
    // Escape is the game's key to stop; with the keyboard locked, Escape held
    // for a second leaves full screen (below), and so does the button in it.
    target.requestFullscreen()
      .then(() => navigator.keyboard && navigator.keyboard.lock && navigator.keyboard.lock(['Escape']))
      .catch(() => {});
  }
  $('stage').focus();
});
$('leave-full').addEventListener('click', leaveFullScreen);
const HOLD_TO_LEAVE_MS = 1000;
let escapeHeld = null;
window.addEventListener('keydown', (e) => {
  if (e.key !== 'Escape' || !document.fullscreenElement || escapeHeld) return;
  escapeHeld = setTimeout(() => { escapeHeld = null; leaveFullScreen(); }, HOLD_TO_LEAVE_MS);
}, true);
window.addEventListener('keyup', (e) => {
  if (e.key === 'Escape' && escapeHeld) { clearTimeout(escapeHeld); escapeHeld = null; }
}, true);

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
  // Escape held to leave full screen asks the game once only.
  if (e.key === 'Escape' && e.repeat && document.fullscreenElement) { e.preventDefault(); return; }
  const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
               (e.getModifierState && e.getModifierState('AltGraph') ? 8 : 0) |
               (e.getModifierState && e.getModifierState('NumLock') ? 16 : 0);
  // Not through ccall: while the game sleeps, ccall would take this call for
  // the game's own return.
  if (sendKey(e.key, e.code, mods)) e.preventDefault();
}, true);

// One key to the PC by its KeyboardEvent names; true when it meant one.
function sendKey(key, code = '', mods = 0) {
  if (!Module._korva_key || !page.running) return false;
  if (!keyNames) keyNames = Module._malloc(2 * KEY_NAME_BYTES);
  stringToUTF8(key, keyNames, KEY_NAME_BYTES);
  stringToUTF8(code, keyNames + KEY_NAME_BYTES, KEY_NAME_BYTES);
  const meant = !!Module._korva_key(keyNames, keyNames + KEY_NAME_BYTES, mods);
  if (meant) wakeGame();
  return meant;
}

// The game sleeps between its looks at the keyboard; what it must see at
// once wakes it.
function wakeGame() {
  if (Module.korvaCutSleep) Module.korvaCutSleep();
}
// A touch lets the page sound only once the finger lifts (WebKit, Firefox
// and the standard count that as the gesture, not the touch itself), so the
// first tap starts the sound at its end too.
for (const ev of ['pointerdown', 'pointerup', 'touchend', 'click']) window.addEventListener(ev, startAudio, true);

function startAudio() {
  if ($('mute').checked) return;
  if (page.audio) {
    if (page.audio.ctx.state === 'suspended') page.audio.ctx.resume();
    return;
  }
  const Ctx = window.AudioContext || window.webkitAudioContext;
  if (!Ctx || !Module._korva_audio) {
    if (!Ctx) $('sound-notice').textContent = 'Dieser Browser hat kein Web Audio: das Spiel bleibt stumm.';
    return;
  }
  const ctx = new Ctx();
  page.audio = { ctx, node: null };
  page.audioRate = ctx.sampleRate;
  // The band-limited square wave is made by the game's own code; the page
  // only hands its samples on, in blocks of this size.
  const block = 1024;
  const mute = $('mute');
  const fill = (data) => {
    // Muted, the samples are taken all the same, so that the tones do not
    // pile up. A silent block comes as no samples at all.
    const p = page.running ? Module._korva_audio(data.length, ctx.sampleRate) : 0;
    if (p && !mute.checked) {
      const samples = HEAPF32.subarray(p >> 2, (p >> 2) + data.length);
      data.set(samples);
      let peak = page.audioPeak;
      for (let i = 0; i < samples.length; i++) peak = Math.max(peak, Math.abs(samples[i]));
      page.audioPeak = peak;
      if (page.audioRecord) page.audioRecord.push(samples.slice());
      return true;
    }
    data.fill(0);
    if (page.audioRecord && page.running) page.audioRecord.push(new Float32Array(data.length));
    return false;
  };
  const viaScriptProcessor = () => {
    // Where there is no audio worklet (a page not served from localhost or
    // HTTPS), the older node on the page's own thread.
    const node = ctx.createScriptProcessor(block, 0, 1);
    node.onaudioprocess = (e) => fill(e.outputBuffer.getChannelData(0));
    node.connect(ctx.destination);
    page.audio.node = node;
  };
  if (ctx.audioWorklet && window.AudioWorkletNode) {
    ctx.audioWorklet.addModule('audio-worklet.js').then(() => {
      const node = new AudioWorkletNode(ctx, 'korva-speaker', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1], processorOptions: { block } });
      // After this many silent blocks in a row with no tone to come, the
      // worklet stops asking until the game sets a tone (a gap shorter than
      // a block between two tones is played as asked, sample for sample).
      const QUIET_BLOCKS = 1;
      let silent = 0;
      node.port.onmessage = (e) => {
        const data = new Float32Array(e.data);
        silent = fill(data) ? 0 : silent + 1;
        const quiet = silent >= QUIET_BLOCKS && !!Module._korva_audio_quiet();
        page.audio.quiet = quiet;
        node.port.postMessage({ samples: data, quiet }, [data.buffer]);
      };
      Module.korvaSoundWake = () => {
        if (!page.audio.quiet) return;
        page.audio.quiet = false;
        silent = 0;
        node.port.postMessage({ wake: true });
      };
      node.connect(ctx.destination);
      page.audio.node = node;
      page.audio.worklet = true;
    }, viaScriptProcessor);
  } else {
    viaScriptProcessor();
  }
  ctx.resume().then(() => { $('sound-notice').hidden = true; });
  ctx.onstatechange = () => { $('sound-notice').hidden = ctx.state === 'running'; };
}

$('mute').addEventListener('change', () => {
  if (!page.audio) startAudio();
  $('stage').focus();
});

// ---- touch play -------------------------------------------------------------

// Beside and below the screen, the keys the game's current wait needs, as a
// person would press them at the keyboard: the players' buzzers while an
// answer is typed out, Ja and Nein, the digits asked for, Weiter at a page
// that waits for any key, a text field for a name or a guess, and Esc.
const touchQuery = window.matchMedia ? window.matchMedia('(pointer: coarse)') : null;
let touchSeen = false;
function touchWanted() {
  const mode = $('touch-mode').value;
  if (mode !== 'auto') return mode === 'on';
  return touchSeen || !!(touchQuery && touchQuery.matches);
}
function applyTouchMode() {
  const on = touchWanted();
  document.body.classList.toggle('touch', on);
  $('panel').hidden = !on;
  if (page.wait) showWaitControls(page.wait);
  else for (const i of [1, 2, 3]) $('buzz' + i).hidden = true;
  draw();
}
{
  const wanted = params.get('touch');
  const stored = (() => { try { return localStorage.getItem('korvalint-touch'); } catch (e) { return null; } })();
  const mode = wanted === '1' ? 'on' : wanted === '0' ? 'off' : stored || 'auto';
  if ([...$('touch-mode').options].some((o) => o.value === mode)) $('touch-mode').value = mode;
}
$('touch-mode').addEventListener('change', () => {
  try { localStorage.setItem('korvalint-touch', $('touch-mode').value); } catch (e) { /* private mode */ }
  applyTouchMode();
});
if (touchQuery && touchQuery.addEventListener) touchQuery.addEventListener('change', applyTouchMode);
window.addEventListener('pointerdown', (e) => {
  if (e.pointerType === 'touch' && !touchSeen) {
    touchSeen = true;
    applyTouchMode();
  }
}, true);

// What a player did on a control, for the game's one input rule to judge at
// the wait the page shows (a buzzer is never a letter, a yes or a no);
// traced with ?trace for the tests.
const TOUCH = { buzz: 0, j: 1, n: 2, digit: 3, ' ': 4, Escape: 5, line: 6, edit: 7 };
const TOUCH_TEXT_BYTES = 256;
let touchText = 0;
function touchPress(what, arg = 0, text = '', traced = what) {
  if (params.has('trace')) page.keysSent.push(traced);
  startAudio();
  if (!Module._korva_touch || !page.running) return false;
  if (!touchText) touchText = Module._malloc(TOUCH_TEXT_BYTES);
  stringToUTF8(text, touchText, TOUCH_TEXT_BYTES);
  const meant = !!Module._korva_touch(TOUCH[what], arg, touchText, page.wait ? page.wait.serial : -1);
  if (meant) wakeGame();
  return meant;
}

function showWaitControls(w) {
  const touch = document.body.classList.contains('touch');
  const count = w.players.length;
  for (const i of [1, 2, 3]) {
    const b = $('buzz' + i);
    const p = w.players[i - 1];
    b.hidden = !touch || i > count || (i === 3 && w.wait !== 'offer');
    b.classList.toggle('live', w.wait === 'offer');
    if (p) {
      const who = b.querySelector('.who');
      if (who.dataset.name !== p.name || who.dataset.score !== String(p.score)) {
        who.dataset.name = p.name;
        who.dataset.score = String(p.score);
        who.textContent = p.name || 'Spieler ' + i;
        const score = document.createElement('span');
        score.className = 'score';
        score.textContent = p.score + ' Punkte';
        who.append(score);
      }
    }
  }
  // Between two waits the last controls stay, so that nothing jumps.
  if (w.wait === 'none') return;
  const offer = w.wait === 'offer';
  $('yesno').hidden = w.wait !== 'yesno';
  $('anykey').hidden = w.wait !== 'any' || offer;
  $('digits').hidden = w.wait !== 'any' || !w.digits;
  if (w.wait === 'any' && w.digits) $('anykey').hidden = true;
  for (const b of $('digits').querySelectorAll('button')) b.hidden = Number(b.dataset.key) > w.digits;
  const wasLine = !$('line-form').hidden;
  $('line-form').hidden = w.wait !== 'line';
  // During an offer the row below the screen is the third player's buzzer;
  // with fewer players it stays empty.
  $('panel').classList.toggle('offer', offer);
  if (w.wait === 'line' && !wasLine) {
    lineField.value = '';
    lineValue = '';
    if (touch) lineField.focus({ preventScroll: true });
  }
}

function waitChanged(w) {
  const was = page.wait;
  page.wait = w;
  showTextPage(w);
  if (was && was.wait === 'line' && w.wait !== 'line' && w.wait !== 'none') {
    lineValue = lineField.value = '';
    // The soft keyboard goes with the line.
    if (document.activeElement === lineField) lineField.blur();
  }
  showWaitControls(w);
}

// A text page's lines beside the screen, readable on a phone upright (the
// screen's 80 columns are too small there); the screen stays as it is.
function showTextPage(w) {
  if (w.wait === 'none') return;
  const pane = $('text-page');
  const rows = w.text || null;
  document.body.classList.toggle('text-page', !!rows);
  pane.hidden = !rows;
  if (!rows) return;
  const text = rows.join('\n');
  if (pane.dataset.text === text) return;
  pane.dataset.text = text;
  // Each row on its own line, without the spaces that placed it in 80
  // columns; a row that stood in the middle stays there. Runs of empty rows
  // become one gap.
  pane.replaceChildren();
  let gap = false;
  for (const row of rows) {
    const body = row.trim();
    if (!body) { gap = pane.childNodes.length > 0; continue; }
    if (gap) pane.append(document.createElement('div'));
    gap = false;
    const line = document.createElement('div');
    const lead = row.length - row.trimStart().length;
    if (lead > 0 && Math.abs(lead - (80 - row.length)) <= 2) line.className = 'centred';
    line.textContent = body;
    pane.append(line);
  }
  pane.scrollTop = 0;
}

// When the game has ended, the panel offers the next game and the page's
// settings, by touch too; the wait's controls go.
function gameEnded(ended) {
  document.body.classList.toggle('ended', ended);
  if (ended) {
    page.wait = null;
    document.body.classList.remove('text-page');
    $('text-page').hidden = true;
  }
  draw();
}
$('again').addEventListener('click', () => { startAudio(); restart(); });
$('settings').addEventListener('click', () => {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  $('controls').scrollIntoView({ block: 'start' });
});

// A buzzer counts at the touch itself, not at its end: two fingers are two
// keys in the order they came down.
for (const i of [1, 2, 3]) {
  const b = $('buzz' + i);
  b.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    touchPress('buzz', i, '', 'buzz' + i);
    b.classList.add('pressed');
  });
  for (const ev of ['pointerup', 'pointercancel', 'pointerleave'])
    b.addEventListener(ev, () => b.classList.remove('pressed'));
  // Pressed without a pointer (a screen reader, the keyboard): a click.
  b.addEventListener('click', (e) => { if (e.detail === 0) touchPress('buzz', i, '', 'buzz' + i); });
}
for (const b of document.querySelectorAll('#panel [data-key]')) {
  const k = b.dataset.key;
  b.addEventListener('click', () => (/^[1-9]$/.test(k) ? touchPress('digit', k.charCodeAt(0), '', k)
                                                      : touchPress(k, 0, '', k)));
}

// The text field: what the soft keyboard types (its events are input events,
// not keys), as the game's characters; Enter ends the line.
const lineField = $('line');
let lineValue = '';
const CP437_TEXT = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²';
const LINE_MAX = 18;
// The characters the line takes (the space, and every code from 65 up).
function lineTakes(ch) {
  const c = ch.codePointAt(0);
  return ch === ' ' || (c >= 65 && c < 127) || CP437_TEXT.includes(ch);
}
// The field's whole text goes to the game, which types it at its own pace,
// so a paste or an autocorrection of many letters arrives whole.
lineField.addEventListener('input', () => {
  lineValue = [...lineField.value.normalize('NFC')].filter(lineTakes).slice(0, LINE_MAX).join('');
  if (lineField.value !== lineValue) lineField.value = lineValue;
  touchPress('edit', 0, lineValue);
});
function endLine() {
  touchPress('line', 0, lineValue, 'Enter');
  lineValue = lineField.value = '';
}
$('line-form').addEventListener('submit', (e) => { e.preventDefault(); endLine(); });
lineField.addEventListener('keydown', (e) => {
  // A soft keyboard's Enter comes as a key; its letters come as input.
  if (e.key === 'Enter') { e.preventDefault(); endLine(); }
});

// No zoom, no selection, no menu on a long press while playing.
for (const ev of ['dblclick', 'contextmenu', 'selectstart', 'gesturestart'])
  $('play').addEventListener(ev, (e) => { if (e.target !== lineField) e.preventDefault(); });

// The screen stays on while a game runs, where the browser can do that.
let wakeLock = null;
async function keepAwake() {
  if (!navigator.wakeLock || !page.running || document.visibilityState !== 'visible' || wakeLock) return;
  try {
    wakeLock = await navigator.wakeLock.request('screen');
    page.wakeLock = true;
    wakeLock.addEventListener('release', () => { wakeLock = null; page.wakeLock = false; });
  } catch (e) { /* refused: the screen may dim */ }
}
function letSleep() {
  if (wakeLock) wakeLock.release().catch(() => {});
}
document.addEventListener('visibilitychange', keepAwake);

// ---- storage ---------------------------------------------------------------

function syncFs(populate) {
  return new Promise((resolve) => FS.syncfs(populate, (err) => {
    if (err) console.warn('score storage:', err);
    resolve(!err);
  }));
}

const { saved: savedStore, storeFiles } = korvaStore;

// The stored version of one file into this tab's copy; a file not stored
// keeps this tab's version.
async function loadStored(path) {
  let req;
  await savedStore('readonly', (store) => { req = store.get(path); });
  const entry = req.result;
  if (!entry || !entry.contents) return false;
  mkdirs(path.slice(0, path.lastIndexOf('/')));
  FS.writeFile(path, entry.contents);
  FS.utime(path, entry.timestamp, entry.timestamp);
  return true;
}

// A save's turn across the tabs of this browser: the score file is read
// again from the storage under the lock, so that the game enters its players
// into the table as another tab left it, and written back before the lock
// goes. ?nolock leaves both out, for the test that shows what that loses.
const STORE_PATIENCE_MS = 10000;
const storeTurns = new Map();
async function takeStoreTurn(path) {
  if (!path.startsWith(SAVE + '/') || params.has('nolock')) return 1;
  if (navigator.locks) {
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), STORE_PATIENCE_MS);
    try {
      const release = await new Promise((resolve, reject) => {
        navigator.locks.request('korvalint:' + path, { signal: abort.signal },
                                () => new Promise((done) => resolve(done))).catch(reject);
      });
      storeTurns.set(path, release);
    } catch (e) {
      console.warn('score storage: another tab kept its turn', e);
      return 0;
    } finally {
      clearTimeout(timer);
    }
  }
  try { await loadStored(path); } catch (e) { console.warn('score storage:', e); }
  return 1;
}

async function giveStoreTurn(path, written) {
  let ok = true;
  if (written && path.startsWith(SAVE + '/')) {
    try { await storeFiles([path]); } catch (e) { console.warn('score storage:', e); ok = false; }
  }
  const release = storeTurns.get(path);
  storeTurns.delete(path);
  if (release) release();
  if (written) {
    page.saves++;
    setState(ok ? 'Bestenliste in diesem Browser gespeichert.' : 'Dieser Browser wollte die Bestenliste nicht behalten.');
  }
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
  if (holdsContent(CONTENT)) list.push({ id: '', name: 'mitgelieferter Inhalt' });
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
  gameEnded(false);
  page.scoreFile = own ? OWN + '/KORVLINT.HSC' : scoreFileOf(s.pack);
  page.running = Module.ccall('korva_play', 'number',
                              ['number', 'number', 'string', 'string', 'number', 'number'],
                              [s.adapter, s.mono, dir, own ? '' : scoreFileOf(s.pack), seed,
                               params.has('trace') ? 1 : 0],
                              { async: true });
  keepAwake();
  document.body.classList.add('playing');
  page.running.then((code) => {
    page.running = null;
    document.body.classList.remove('playing');
    letSleep();
    if (page.restartWanted) {
      page.restartWanted = false;
      return play();
    }
    if (code !== 130) gameEnded(true);
    if (code === 0) setState('Das Spiel ist zu Ende. „Neues Spiel“ spielt noch eine Runde.');
    else if (code !== 130) setState('Das Spiel endete mit dem Code ' + code + ': der Bildschirm sagt, warum.');
  }, (e) => {
    page.running = null;
    letSleep();
    fail(e);
  });
  $('stage').focus();
}

function restart() {
  if (page.running) {
    page.restartWanted = true;
    Module._korva_stop();
    wakeGame();
  } else {
    play();
  }
}

async function stopGame() {
  page.restartWanted = false;
  if (!page.running) return;
  const done = page.running;
  Module._korva_stop();
  wakeGame();
  await done;
}

for (const id of ['restart']) $(id).addEventListener('click', restart);
$('adapter').addEventListener('change', () => {
  $('mono-label').hidden = $('adapter').value !== '4';
});
$('mono').addEventListener('change', () => {
  Module._korva_set_mono(Number($('mono').value));
  wakeGame();
  $('stage').focus();
});
$('scale').addEventListener('change', () => { draw(); $('stage').focus(); });
$('stage').addEventListener('pointerdown', () => $('stage').focus());

async function start() {
  mkdirs(SAVE);
  FS.mount(IDBFS, {}, SAVE);
  await syncFs(true);
  if (params.has('holdsaves')) Module._korva_hold_saves(Number(params.get('holdsaves')) | 0);
  const select = $('pack');
  for (const p of packs()) select.add(new Option(p.name, p.id));
  if (isDir(OWN) && holdsContent(OWN)) select.add(new Option(OWN_NAME, OWN_PACK));
  if ([...select.options].some((o) => o.value === params.get('pack'))) select.value = params.get('pack');
  if (params.has('adapter')) {
    const a = { vga: '3', ega: '2', cga: '1', hercules: '4' }[params.get('adapter')];
    if (a) $('adapter').value = a;
  }
  $('mono-label').hidden = $('adapter').value !== '4';
  applyTouchMode();
  if (!select.options.length) {
    setState('Diese Ausgabe enthält keinen Inhalt: laden Sie unten Ihren eigenen.');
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

// The checker runs in a page of its own (a hidden frame with its own copy of
// the module), so that the game in progress goes on while new content is checked.
let checker = null;
function contentChecker() {
  if (!checker) {
    checker = new Promise((resolve, reject) => {
      const frame = document.createElement('iframe');
      frame.hidden = true;
      frame.title = 'content checker';
      frame.src = 'check.html';
      frame.onload = () => frame.contentWindow.korvaChecker.then(resolve, reject);
      frame.onerror = reject;
      document.body.append(frame);
    });
    checker.catch(() => { checker = null; });
  }
  return checker;
}

// Where a finding of the checker stands, in the words of someone who has the
// files before them: the file by what it is, the line, and for the picture
// index the picture (the game counts each of its lines as one).
function findingPlace(file, line) {
  const at = line ? ', Zeile ' + line : '';
  if (file === '015') return 'Fragenkatalog 015' + at;
  if (file === '016') return 'Bilderverzeichnis 016' + at + (line ? ' (Bild ' + line + ')' : '');
  if (file.toLowerCase() === 'autor') return 'Titelbild ' + file;
  return /^[^/]{1,3}$/.test(file) ? 'Bilddatei ' + file : file;
}
const FINDING_KIND = { error: 'Fehler', warning: 'Warnung', note: 'Hinweis' };

// The checker's report in words: whether it can be played first, then the
// errors, then the warnings, each German and beside its place.
function showReport(report, dir) {
  const [head, ...lines] = report.split('\n');
  const [errors, warnings] = head.split(' ').map(Number);
  const found = lines.filter(Boolean).map((l) => {
    const m = /^(.*?)(?::(\d+))?: (error|warning|note): (.*)$/.exec(l.split(dir + '/').join(''));
    return m ? { error: m[3] === 'error', text: findingPlace(m[1], Number(m[2] || 0)) + ': ' + FINDING_KIND[m[3]] + ': ' + m[4] }
             : { error: true, text: l };
  });
  const ordered = [...found.filter((f) => f.error), ...found.filter((f) => !f.error)].map((f) => f.text);
  const errorsWord = (n) => n + ' Fehler';
  const warningsWord = (n) => n + (n === 1 ? ' Warnung' : ' Warnungen');
  let summary;
  if (errors > 0)
    summary = CANNOT_PLAY + ' er hat ' + errorsWord(errors) +
              (warnings ? ' und ' + warningsWord(warnings) : '') +
              '; das Spiel würde abbrechen oder einen Teil verlieren. Bessern Sie die Dateien aus und laden Sie sie erneut.';
  else if (warnings > 0)
    summary = 'Ihr Inhalt kann gespielt werden, mit ' + warningsWord(warnings) + ' (unten aufgeführt).';
  else summary = 'Ihr Inhalt hat alle Prüfungen bestanden und kann gespielt werden.';
  $('own-summary').textContent = summary;
  $('own-report').textContent = ordered.join('\n');
  return errors === 0;
}

function offerOwn() {
  const select = $('pack');
  if (![...select.options].some((o) => o.value === OWN_PACK)) select.add(new Option(OWN_NAME, OWN_PACK));
}

// New content is checked apart from the game; only content that passes
// replaces what was stored before, and the game in progress goes on unless
// it plays the content being replaced.
async function loadOwn(entries) {
  const picked = pickContent(entries);
  $('own-report').textContent = '';
  $('own-play').disabled = true;
  if (!picked) {
    $('own-summary').textContent = CANNOT_PLAY + ' es enthält keinen Fragenkatalog (015) und kein ' +
                                   'Bildverzeichnis (016). ' + NOTHING_CHANGED;
    return;
  }
  // The high scores are the player's, kept in this browser: a table that
  // comes with the content neither replaces them nor is checked.
  const files = picked.filter((f) => !/^KORVLINT\.HS/i.test(f.name));
  const tableLeft = files.length < picked.length;
  $('own-summary').textContent = 'Ihr Inhalt wird geprüft\u2026';
  const check = await contentChecker();
  const report = check(files);
  const ok = report.startsWith('0 ');
  if (!ok) {
    showReport(report, check.dir);
    $('own-summary').textContent += isDir(OWN) && holdsContent(OWN)
      ? ' Der zuvor geladene Inhalt bleibt, wie er war.' : '';
    return;
  }
  if (page.running && $('pack').value === OWN_PACK) await stopGame();
  mkdirs(OWN);
  const old = filesOf(OWN).filter((n) => !/^KORVLINT\.HS/i.test(n));
  const gone = old.filter((n) => !files.some((f) => f.name === n)).map((n) => OWN + '/' + n);
  for (const n of old) FS.unlink(OWN + '/' + n);
  for (const f of files) FS.writeFile(OWN + '/' + f.name, f.data);
  $('own-play').disabled = false;
  offerOwn();
  showReport(report, check.dir);
  if (tableLeft)
    $('own-summary').textContent += ' Die Bestenliste darin (KORVLINT.HSC) bleibt außen vor: ' +
                                    'es gilt die dieses Browsers.';
  try {
    await storeFiles(files.map((f) => OWN + '/' + f.name), gone);
  } catch (e) {
    console.warn('content storage:', e);
    $('own-summary').textContent += ' Dieser Browser wollte ihn nicht für den nächsten Besuch behalten.';
  }
}

function checkOwn() {
  const report = Module.ccall('korva_check', 'string', ['string', 'number'], [OWN, 1]);
  const ok = showReport(report, OWN);
  $('own-play').disabled = !ok;
  if (ok) offerOwn();
  return ok;
}

// `input`: the file field chosen from; emptied afterwards, so that the same
// file, mended, counts as chosen again.
async function guarded(f, input = null) {
  try { await f(); } catch (e) {
    $('own-summary').textContent = CANNOT_PLAY + ' er ließ sich nicht lesen (' + e.message + '). ' +
                                   NOTHING_CHANGED;
    $('own-report').textContent = '';
    $('own-play').disabled = true;
  } finally {
    if (input) input.value = '';
  }
}

$('own-dir').addEventListener('change', (e) => guarded(async () => {
  const entries = [];
  let total = 0;
  for (const f of e.target.files) {
    total += f.size;
    if (total > MAX_OWN_BYTES) throw new Error('der Ordner enthält mehr als 32 MB');
    entries.push({ path: f.webkitRelativePath || f.name, data: new Uint8Array(await f.arrayBuffer()) });
  }
  await loadOwn(entries);
}, e.target));
$('own-zip').addEventListener('change', (e) => guarded(async () => {
  const f = e.target.files[0];
  if (f) await loadOwn(await korvaZip.read(await f.arrayBuffer()));
}, e.target));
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
