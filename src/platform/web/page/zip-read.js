// SPDX-License-Identifier: MIT
// Reading a zip that a player chose, for the page ("play your own content")
// and the quiz editor ("open a zip"). A zip is outside input: the sizes and
// offsets it declares are checked against the file and what really comes
// out of inflating it, never trusted.
'use strict';

const korvaZip = (() => {
  const MAX_BYTES = 32 << 20;
  const TOO_BIG = 'die Zip-Datei entpackt sich zu mehr als 32 MB', DAMAGED = 'die Zip-Datei ist beschädigt';

  async function inflate(raw, room) {
    const reader = new Blob([raw]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const parts = [];
    let n = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      n += value.length;
      if (n > room) {
        reader.cancel().catch(() => {});
        throw new Error(TOO_BIG);
      }
      parts.push(value);
    }
    const data = new Uint8Array(n);
    let at = 0;
    for (const p of parts) { data.set(p, at); at += p.length; }
    return data;
  }

  // The files of the zip as { path, data }, folders left out, a path's
  // backslashes made slashes; an Error with a German message otherwise.
  async function read(buffer) {
    const dv = new DataView(buffer);
    let eocd = -1;
    for (let i = buffer.byteLength - 22; i >= Math.max(0, buffer.byteLength - 65557); i--)
      if (dv.getUint32(i, true) === 0x06054b50) { eocd = i; break; }
    if (eocd < 0) throw new Error('das ist keine Zip-Datei');
    const count = dv.getUint16(eocd + 10, true);
    let p = dv.getUint32(eocd + 16, true);
    const entries = [];
    let total = 0;
    for (let k = 0; k < count; k++) {
      if (p + 46 > buffer.byteLength || dv.getUint32(p, true) !== 0x02014b50) throw new Error(DAMAGED);
      const flags = dv.getUint16(p + 8, true), method = dv.getUint16(p + 10, true);
      const size = dv.getUint32(p + 20, true);
      const nameLen = dv.getUint16(p + 28, true), extraLen = dv.getUint16(p + 30, true);
      const commentLen = dv.getUint16(p + 32, true), local = dv.getUint32(p + 42, true);
      if (p + 46 + nameLen > buffer.byteLength) throw new Error(DAMAGED);
      const nameBytes = new Uint8Array(buffer, p + 46, nameLen);
      const name = new TextDecoder(flags & 0x800 ? 'utf-8' : 'latin1').decode(nameBytes).replace(/\\/g, '/');
      // A file system would end the name at the NUL and write another file.
      if (nameBytes.includes(0))
        throw new Error('der Name \u201e' + name.replace(/\0/g, '\u2400') + '\u201c im Zip enthält ein NUL-Zeichen');
      p += 46 + nameLen + extraLen + commentLen;
      if (name.endsWith('/')) continue;
      if (flags & 1) throw new Error(name + ' ist verschlüsselt');
      if (local + 30 > buffer.byteLength) throw new Error(DAMAGED);
      const start = local + 30 + dv.getUint16(local + 26, true) + dv.getUint16(local + 28, true);
      if (start + size > buffer.byteLength) throw new Error(DAMAGED);
      const raw = new Uint8Array(buffer, start, size);
      let data;
      if (method === 0) data = raw.slice();
      else if (method === 8) data = await inflate(raw, MAX_BYTES - total);
      else throw new Error(name + ' ist so gepackt, wie diese Seite nicht entpacken kann (Methode ' + method + ')');
      total += data.length;
      if (total > MAX_BYTES) throw new Error(TOO_BIG);
      entries.push({ path: name, data });
    }
    return entries;
  }

  return { read, MAX_BYTES };
})();
