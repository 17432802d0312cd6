// SPDX-License-Identifier: MIT
// The speaker's samples on the audio thread: the game's code makes them on
// the page's thread in blocks, this plays them in order from a ring and asks
// for the next block while two are still in hand; a gap plays silence. During
// a long silence the page says so and this stops asking (the page's thread
// then sleeps) until the page says a tone is coming. Nothing is allocated per
// call: the audio thread runs this 375 times a second.
class KorvaSpeaker extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.block = options.processorOptions.block;
    this.ring = new Float32Array(this.block * 8);
    this.read = 0;
    this.held = 0;
    this.asked = 0;
    this.quiet = false;
    this.port.onmessage = (e) => {
      if (e.data.wake) {
        this.quiet = false;
        return;
      }
      this.asked--;
      this.quiet = e.data.quiet;
      const b = e.data.samples;
      const n = Math.min(b.length, this.ring.length - this.held);
      let w = (this.read + this.held) % this.ring.length;
      for (let i = 0; i < n; i++) {
        this.ring[w] = b[i];
        if (++w === this.ring.length) w = 0;
      }
      this.held += n;
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const n = Math.min(out.length, this.held);
    let r = this.read;
    for (let i = 0; i < n; i++) {
      out[i] = this.ring[r];
      if (++r === this.ring.length) r = 0;
    }
    for (let i = n; i < out.length; i++) out[i] = 0;
    this.read = r;
    this.held -= n;
    while (!this.quiet && this.held + this.asked * this.block < 2 * this.block) {
      this.asked++;
      this.port.postMessage(this.block);
    }
    return true;
  }
}
registerProcessor('korva-speaker', KorvaSpeaker);
