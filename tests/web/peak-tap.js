// An AudioWorklet that listens to what reaches the page's speakers: the highest sample, the
// samples at or past full scale and the frames heard. Asked with any message, it answers them.
class PeakTap extends AudioWorkletProcessor {
  constructor() {
    super();
    this.peak = 0;
    this.clipped = 0;
    this.frames = 0;
    this.port.onmessage = () =>
      this.port.postMessage({ peak: this.peak, clipped: this.clipped, frames: this.frames });
  }
  process(inputs) {
    for (const input of inputs) {
      for (const channel of input) {
        for (const x of channel) {
          const a = Math.abs(x);
          if (a > this.peak) this.peak = a;
          if (a >= 1) this.clipped++;
        }
      }
      if (input.length) this.frames += input[0].length;
    }
    return true;
  }
}
registerProcessor("peak-tap", PeakTap);
