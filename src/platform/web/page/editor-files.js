// SPDX-License-Identifier: MIT
// The editor's content as the game's files: the catalogue and the picture
// index in code page 437 with DOS line ends, the spreadsheet form that
// korvalint-catalogue reads and writes, and zip files in and out.
'use strict';

const korvaFiles = (() => {
  const HIGH = '\xc7\xfc\xe9\xe2\xe4\xe0\xe5\xe7\xea\xeb\xe8\xef\xee\xec\xc4\xc5\xc9\xe6\xc6\xf4\xf6\xf2\xfb\xf9' +
    '\xff\xd6\xdc\xa2\xa3\xa5\u20a7\u0192\xe1\xed\xf3\xfa\xf1\xd1\xaa\xba\xbf\u2310\xac\xbd\xbc\xa1\xab\xbb' +
    '\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563\u2551\u2557\u255d\u255c\u255b\u2510\u2514' +
    '\u2534\u252c\u251c\u2500\u253c\u255e\u255f\u255a\u2554\u2569\u2566\u2560\u2550\u256c\u2567\u2568\u2564' +
    '\u2565\u2559\u2558\u2552\u2553\u256b\u256a\u2518\u250c\u2588\u2584\u258c\u2590\u2580\u03b1\xdf\u0393' +
    '\u03c0\u03a3\u03c3\xb5\u03c4\u03a6\u0398\u03a9\u03b4\u221e\u03c6\u03b5\u2229\u2261\xb1\u2265\u2264' +
    '\u2320\u2321\xf7\u2248\xb0\u2219\xb7\u221a\u207f\xb2\u25a0\xa0';
  const CODE = new Map([...HIGH].map((c, i) => [c, 128 + i]));

  // The characters of text that code page 437 lacks (or that would break a line).
  function badChars(text) {
    return [...new Set([...text].filter((c) => {
      const n = c.codePointAt(0);
      return n < 32 ? c !== '\t' : n > 126 && !CODE.has(c);
    }))];
  }
  function encode(text) {
    const out = [];
    for (const c of text) {
      const n = c.codePointAt(0);
      out.push(n < 128 ? n : CODE.has(c) ? CODE.get(c) : 0x3f);
    }
    return out;
  }
  function decode(bytes) {
    let s = '';
    for (const b of bytes) s += b < 128 ? String.fromCharCode(b) : HIGH[b - 128];
    return s;
  }
  // The lines of a DOS text file, as the game reads them: a carriage return
  // ends a line, a line feed right after it belongs to it, Ctrl-Z ends the file.
  function lines(bytes) {
    const out = [];
    let cur = [];
    for (let i = 0; i < bytes.length; i++) {
      const b = bytes[i];
      if (b === 26) break;
      if (b === 13) {
        out.push(decode(cur));
        cur = [];
        if (bytes[i + 1] === 10) i++;
      } else {
        cur.push(b);
      }
    }
    if (cur.length) out.push(decode(cur));
    return out;
  }
  function textFile(lineList) {
    const bytes = [];
    for (const l of lineList) bytes.push(...encode(l), 13, 10);
    return new Uint8Array(bytes);
  }

  // The draft: { headers: [text], categories: [{ code, questions: [{ q, a }] }],
  // pictures: [{ name, answers, file, ... }], title }.
  function questionLine(code, item) { return code + ' ' + item.q.trim() + ' ' + item.a.trim(); }
  function catalogue(draft) {
    const out = draft.headers.map((h) => (h.startsWith(' ') ? h : ' ' + h));
    for (const c of draft.categories) for (const item of c.questions) out.push(questionLine(c.code, item));
    return textFile(out);
  }
  function pictureName(k) { return 'b' + String(k + 1).padStart(2, '0'); }
  function index(draft) {
    return textFile(draft.pictures.map((p, k) => pictureName(k) + ' ' + p.answers));
  }
  function files(draft) {
    const out = [{ name: '015', data: catalogue(draft) }, { name: '016', data: index(draft) }];
    draft.pictures.forEach((p, k) => { if (p.file) out.push({ name: pictureName(k), data: p.file }); });
    if (draft.title) out.push({ name: 'autor', data: draft.title });
    const about = credits(draft);
    if (about) out.push({ name: 'CREDITS', data: about });
    return out;
  }

  // ---- who made the pack, and where its pictures come from ----------------------

  // CREDITS, in UTF-8 as the bundled packs have it: who made the quiz, a
  // line for each picture that begins with its file's name (as korvalint-check
  // looks for it), and whatever else the maker wrote.
  const CREDITS_TITLE = ['Über dieses Quiz', '================'];
  const MADE_BY = 'Gemacht von: ', PICTURES_FROM = 'Herkunft der Bilder:';
  function defaultCredit(author) {
    return 'eigenes Foto' + (author.trim() ? ' von ' + author.trim() : '') + ', alle Rechte vorbehalten';
  }
  function creditOf(draft, p) { return (p.credit || '').trim() || defaultCredit(draft.about.author); }
  function credits(draft) {
    const { author, notes } = draft.about;
    if (!draft.pictures.length && !author.trim() && !notes.trim()) return null;
    const out = [...CREDITS_TITLE, ''];
    if (author.trim()) out.push(MADE_BY + author.trim(), '');
    if (notes.trim()) out.push(...notes.trim().split(/\r?\n/), '');
    if (draft.pictures.length) out.push(PICTURES_FROM);
    draft.pictures.forEach((p, k) => {
      const solution = p.answers.split(',')[0].trim();
      const [first, ...more] = creditOf(draft, p).split(/\r?\n/).map((l) => l.trim()).filter(Boolean);
      out.push(pictureName(k) + (solution ? ' (' + solution + ')' : '') + ': ' + first, ...more.map((l) => '    ' + l));
    });
    return new TextEncoder().encode(out.join('\n') + '\n');
  }
  // A pack's CREDITS read back: `names` are the pictures' names in its index,
  // in order. What is neither the maker nor a picture's line (and the lines
  // that follow it indented) stays as the maker's further notes.
  function fromCredits(bytes, names) {
    const lines = new TextDecoder('utf-8').decode(bytes).split(/\r?\n/);
    const taken = new Array(lines.length).fill(false);
    const about = { author: '', notes: '' };
    lines.forEach((l, i) => {
      if (l.startsWith(MADE_BY)) {
        about.author = l.slice(MADE_BY.length).trim();
        taken[i] = true;
      } else if (l === PICTURES_FROM) {
        taken[i] = true;
      } else if (l === CREDITS_TITLE[0] && lines[i + 1] === CREDITS_TITLE[1]) {
        taken[i] = taken[i + 1] = true;
      }
    });
    const found = names.map((name) => {
      const n = name.toLowerCase();
      const i = lines.findIndex((l, k) => !taken[k] && l.trimStart().toLowerCase().startsWith(n) &&
                                          !/[0-9a-z]/i.test(l.trimStart().charAt(n.length)));
      if (i < 0 || !n) return '';
      const text = [lines[i].trimStart().slice(n.length).replace(/^\s*(\([^)]*\))?\s*:?\s*/, '')];
      taken[i] = true;
      for (let k = i + 1; k < lines.length && /^\s+\S/.test(lines[k]) && !taken[k]; k++) {
        text.push(lines[k].trim());
        taken[k] = true;
      }
      return text.join('\n').trim();
    });
    about.notes = lines.filter((_, i) => !taken[i]).join('\n').replace(/\n{3,}/g, '\n\n').trim();
    const own = defaultCredit(about.author);
    return { about, credits: found.map((c) => (c === own ? '' : c)) };
  }
  // A catalogue's lines into the draft's headers and categories; a line not
  // of the form "COD question? answer" keeps its text in the question.
  function fromCatalogue(lineList) {
    const headers = [], categories = [];
    for (const l of lineList) {
      if (!l.length) continue;
      if (l[0] === ' ') { headers.push(l.slice(1)); continue; }
      const code = l.slice(0, 3), mark = l.indexOf('?');
      const item = mark >= 4 ? { q: l.slice(4, mark + 1), a: l.slice(mark + 2) } : { q: l.slice(4), a: '' };
      const last = categories[categories.length - 1];
      if (last && last.code === code) last.questions.push(item);
      else categories.push({ code, questions: [item] });
    }
    return { headers, categories };
  }

  // ---- spreadsheets --------------------------------------------------------

  function parseCsv(text) {
    if (text.startsWith('\ufeff')) text = text.slice(1);
    const first = text.split('\n', 1)[0];
    let delim = ',', most = 0;
    for (const d of ['\t', ';', ',']) {
      const n = first.split(d).length - 1;
      if (n > most) { most = n; delim = d; }
    }
    const rows = [];
    let row = [], cell = '', quoted = false, i = 0;
    while (i < text.length) {
      const c = text[i];
      if (quoted) {
        if (c === '"' && text[i + 1] === '"') { cell += '"'; i += 2; continue; }
        if (c === '"') { quoted = false; i++; continue; }
        cell += c; i++; continue;
      }
      if (c === '"' && cell === '') { quoted = true; i++; continue; }
      if (c === delim) { row.push(cell); cell = ''; i++; continue; }
      if (c === '\r' || c === '\n') {
        row.push(cell); rows.push(row); row = []; cell = '';
        i += c === '\r' && text[i + 1] === '\n' ? 2 : 1;
        continue;
      }
      cell += c; i++;
    }
    if (quoted) throw new Error('ein Anführungszeichen wird nicht geschlossen');
    if (cell !== '' || row.length) { row.push(cell); rows.push(row); }
    return rows;
  }
  const NAMES = [['category', 'kategorie', 'code', 'gebiet'], ['question', 'frage'], ['answer', 'antwort']];
  function fromCsv(text) {
    const rows = parseCsv(text);
    const problems = [];
    const lineList = [];
    rows.forEach((r, k) => {
      if (k === 0 && r.length >= 3 && NAMES.every((n, i) => n.includes(r[i].trim().toLowerCase()))) return;
      if (r.slice(3).some((c) => c.trim()))
        problems.push('Zeile ' + (k + 1) + ': mehr als drei Spalten (Kategorie, Frage, Antwort)');
      const [code = '', q = '', a = ''] = r;
      if (!code.trim() && !q.trim() && !a.trim()) return;
      if (!code.trim()) { lineList.push(q.startsWith(' ') ? q : ' ' + q); return; }
      lineList.push(code.trim() + ' ' + q.trim() + ' ' + a.trim());
    });
    return { draft: fromCatalogue(lineList), problems };
  }
  function csvCell(c) { return /[",\r\n]/.test(c) ? '"' + c.replace(/"/g, '""') + '"' : c; }
  function toCsv(draft) {
    const rows = [['category', 'question', 'answer']];
    for (const h of draft.headers) rows.push(['', h, '']);
    for (const c of draft.categories) for (const item of c.questions) rows.push([c.code, item.q.trim(), item.a.trim()]);
    return rows.map((r) => r.map(csvCell).join(',') + '\r\n').join('');
  }

  // ---- zip files -------------------------------------------------------------

  const CRC = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  function crc32(data) {
    let c = 0xffffffff;
    for (const b of data) c = CRC[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }
  // Stored, not deflated: the pictures are small and the game needs nothing else.
  function zip(fileList) {
    const parts = [], central = [];
    let at = 0;
    for (const f of fileList) {
      const name = new TextEncoder().encode(f.name), crc = crc32(f.data);
      const head = new DataView(new ArrayBuffer(30));
      head.setUint32(0, 0x04034b50, true); head.setUint16(4, 20, true); head.setUint16(8, 0, true);
      head.setUint32(14, crc, true); head.setUint32(18, f.data.length, true); head.setUint32(22, f.data.length, true);
      head.setUint16(26, name.length, true);
      const dir = new DataView(new ArrayBuffer(46));
      dir.setUint32(0, 0x02014b50, true); dir.setUint16(4, 20, true); dir.setUint16(6, 20, true);
      dir.setUint32(16, crc, true); dir.setUint32(20, f.data.length, true); dir.setUint32(24, f.data.length, true);
      dir.setUint16(28, name.length, true); dir.setUint32(42, at, true);
      parts.push(new Uint8Array(head.buffer), name, f.data);
      central.push(new Uint8Array(dir.buffer), name);
      at += 30 + name.length + f.data.length;
    }
    const size = central.reduce((n, p) => n + p.length, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true); end.setUint16(8, fileList.length, true); end.setUint16(10, fileList.length, true);
    end.setUint32(12, size, true); end.setUint32(16, at, true);
    return new Blob([...parts, ...central, new Uint8Array(end.buffer)], { type: 'application/zip' });
  }

  // The files of a zip, by their names without folders (korvaZip checks the
  // zip itself, in zip-read.js).
  async function unzip(buffer) {
    return (await korvaZip.read(buffer)).map((e) => ({ name: e.path.split('/').pop(), data: e.data }));
  }

  // A pack's files (015, 016, the pictures, autor; names in any case) into a draft.
  function fromFiles(fileList) {
    const find = (n) => fileList.find((f) => f.name.toLowerCase() === n.toLowerCase());
    const cat = find('015'), idx = find('016');
    if (!cat && !idx) throw new Error('darin steht weder ein Fragenkatalog (015) noch ein Bilderverzeichnis (016)');
    const draft = fromCatalogue(cat ? lines(cat.data) : []);
    const entries = (idx ? lines(idx.data) : []).filter((l) => l.length);
    const about = find('CREDITS');
    const read = about ? fromCredits(about.data, entries.map((l) => l.slice(0, 3).trim()))
                       : { about: { author: '', notes: '' }, credits: [] };
    draft.pictures = entries.map((l, k) => {
      const f = find(l.slice(0, 3));
      return { answers: l.slice(4), file: f ? f.data : null, source: null, credit: read.credits[k] || '' };
    });
    draft.about = read.about;
    const title = find('autor');
    draft.title = title ? title.data : null;
    return draft;
  }

  return { badChars, encode, decode, lines, catalogue, index, files, fromCatalogue, fromCsv, toCsv,
           zip, unzip, fromFiles, pictureName, questionLine, crc32, credits, fromCredits, defaultCredit };
})();
