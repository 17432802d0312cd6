// SPDX-License-Identifier: MIT
// The speaker's samples on the audio thread: the game's code makes them on
// the page's thread in blocks, this plays them in order and asks for the next
// block while two are still in hand; a gap plays silence.
class KorvaSpeaker extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.block = options.processorOptions.block;
    this.queue = [];
    this.at = 0;
    this.asked = 0;
    this.port.onmessage = (e) => {
      this.asked--;
      if (e.data) this.queue.push(e.data);
    };
  }

  queued() {
    let n = -this.at;
    for (const b of this.queue) n += b.length;
    return n;
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let i = 0;
    while (i < out.length && this.queue.length) {
      const b = this.queue[0];
      const n = Math.min(out.length - i, b.length - this.at);
      out.set(b.subarray(this.at, this.at + n), i);
      i += n;
      this.at += n;
      if (this.at === b.length) {
        this.queue.shift();
        this.at = 0;
      }
    }
    out.fill(0, i);
    while (this.queued() + this.asked * this.block < 2 * this.block) {
      this.asked++;
      this.port.postMessage(this.block);
    }
    return true;
  }
}
registerProcessor('korva-speaker', KorvaSpeaker);
