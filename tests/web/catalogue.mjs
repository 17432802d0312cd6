// SPDX-License-Identifier: MIT
// The catalogue as the game reads it, for a test player who knows the answers:
// DOS lines in code page 437, and each question's right answer.
import fs from 'node:fs';
import path from 'node:path';

const CP437_HIGH =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀' +
  'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
export function dosLines(bytes) {
  const end = bytes.indexOf(0x1a);
  const data = end >= 0 ? bytes.subarray(0, end) : bytes;
  const lines = [];
  let cur = '';
  for (let i = 0; i < data.length; i++) {
    const b = data[i];
    if (b === 13) {
      lines.push(cur.slice(0, 255));
      cur = '';
      if (data[i + 1] === 10) i++;
    } else {
      cur += b < 128 ? String.fromCharCode(b) : CP437_HIGH[b - 128];
    }
  }
  if (cur) lines.push(cur.slice(0, 255));
  return lines;
}
export function rightAnswers(dir) {
  const answers = new Map();
  for (let line of dosLines(fs.readFileSync(path.join(dir, '015')))) {
    if (!line || line[0] === ' ') continue;
    line = line.slice(0, 80);
    const q = line.indexOf('?');
    if (q >= 0 && !answers.has(line.slice(4, q + 1))) answers.set(line.slice(4, q + 1), line.slice(q + 2));
  }
  return answers;
}
