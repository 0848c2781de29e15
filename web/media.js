// The page side of the web backend: decodes the sprites (as the game needs them) and the font
// from the preloaded file system, rasterises sprites and text into canvases for the atlas, and plays sound through Web
// Audio once the first touch has allowed it. Loaded before the game's own code.
Module.hhMedia = (function () {
  const images = new Map();
  let fontFamily = "sans-serif";
  const canvas = document.createElement("canvas");
  const ctx2d = canvas.getContext("2d", { willReadFrequently: true });
  const self = { pending: 0 };

  function done() { self.pending--; }

  function toHeap(data, w, h, outW, outH) {
    const p = _malloc(data.length);
    HEAPU8.set(data, p);
    HEAP32[outW >> 2] = w;
    HEAP32[outH >> 2] = h;
    return p;
  }

  // Sprites decode when the game first needs them (self.want), the rest one after another in the
  // background once the game has drawn (self.prefetch); only the font is waited for at start.
  const decoding = new Map();  // path -> true while its image decodes
  let queue = [];
  let spriteRoot = "";
  function decode(path) {
    if (images.has(path) || decoding.has(path)) return;
    let bytes;
    try { bytes = FS.readFile(path); } catch (e) { images.set(path, null); return; }
    const url = URL.createObjectURL(new Blob([bytes], { type: "image/svg+xml" }));
    const img = new Image();
    decoding.set(path, true);
    const finish = (ok) => {
      if (!ok) console.warn("sprite not decoded: " + path);
      images.set(path, ok ? img : null);
      decoding.delete(path);
      URL.revokeObjectURL(url);
      pump();
    };
    img.onload = () => finish(true);
    img.onerror = () => finish(false);
    img.src = url;
  }
  // Background decoding keeps two images in flight, so what the game asks for is never far back.
  function pump() {
    while (queue.length && decoding.size < 2) decode(queue.shift());
  }
  self.start = function (spriteDir, fontPath) {
    spriteRoot = spriteDir;
    try {
      const face = new FontFace("HonkHaulFont", FS.readFile(fontPath).buffer);
      self.pending++;
      face.load().then(
        (f) => { document.fonts.add(f); fontFamily = "HonkHaulFont"; done(); },
        () => { console.warn("font not decoded: " + fontPath); done(); });
    } catch (e) {}
  };
  // 1 once the sprite's image is decoded (or known to fail), else 0 and its decode starts now.
  self.want = function (path) {
    if (images.has(path)) return 1;
    decode(path);
    return images.has(path) ? 1 : 0;
  };
  self.prefetch = function () {
    if (queue.length || !spriteRoot) return;
    const files = [];
    (function walk(dir) {
      let names = [];
      try { names = FS.readdir(dir); } catch (e) { return; }
      for (const n of names) {
        if (n === "." || n === "..") continue;
        const path = dir + "/" + n;
        if (FS.isDir(FS.stat(path).mode)) walk(path);
        else if (n.endsWith(".svg") && !images.has(path) && !decoding.has(path)) files.push(path);
      }
    })(spriteRoot);
    spriteRoot = "";
    queue = files;
    pump();
  };
  self.decodedCount = function () { return images.size; };

  self.raster = function (path, w, h, outW, outH) {
    const img = images.get(path);
    if (!img || w < 1 || h < 1) return 0;
    canvas.width = w;
    canvas.height = h;
    ctx2d.clearRect(0, 0, w, h);
    ctx2d.drawImage(img, 0, 0, w, h);
    return toHeap(ctx2d.getImageData(0, 0, w, h).data, w, h, outW, outH);
  };

  function wrapLines(text, wrap) {
    const out = [];
    for (const para of text.split("\n")) {
      if (wrap <= 0) { out.push(para); continue; }
      let line = "";
      for (const word of para.split(" ")) {
        const next = line ? line + " " + word : word;
        if (line && ctx2d.measureText(next).width > wrap) { out.push(line); line = word; }
        else line = next;
      }
      out.push(line);
    }
    return out;
  }

  self.text = function (text, px, wrap, align, outW, outH) {
    const font = px + "px " + fontFamily;
    ctx2d.font = font;
    const lines = wrapLines(text, wrap);
    const m = ctx2d.measureText("Hg");
    const ascent = Math.ceil(m.fontBoundingBoxAscent || px * 0.9);
    const lineH = Math.ceil(ascent + (m.fontBoundingBoxDescent || px * 0.25));
    let w = 1;
    for (const l of lines) w = Math.max(w, Math.ceil(ctx2d.measureText(l).width));
    const h = Math.max(1, lineH * lines.length);
    canvas.width = w;
    canvas.height = h;
    ctx2d.clearRect(0, 0, w, h);
    ctx2d.font = font;
    ctx2d.fillStyle = "#fff";
    ctx2d.textBaseline = "alphabetic";
    lines.forEach((l, i) => {
      const lw = ctx2d.measureText(l).width;
      const x = align === 0 ? 0 : align === 2 ? w - lw : (w - lw) / 2;
      ctx2d.fillText(l, x, i * lineH + ascent);
    });
    return toHeap(ctx2d.getImageData(0, 0, w, h).data, w, h, outW, outH);
  };

  // Sound: one context, made or resumed by the first touch, click or key. Every voice goes
  // through one output: 3 dB of headroom, a limiter (a compressor at its hardest and quickest)
  // and a soft curve that keeps any sum that gets past it under -1 dBFS, as on the desktop.
  let audio = null;
  let output = null;
  let paused = false;
  function makeOutput(ctx) {
    const headroom = ctx.createGain();
    headroom.gain.value = Math.pow(10, -3 / 20);
    const limiter = ctx.createDynamicsCompressor();
    limiter.threshold.value = -9;
    limiter.knee.value = 6;
    limiter.ratio.value = 20;
    limiter.attack.value = 0.002;
    limiter.release.value = 0.15;
    const ceiling = Math.pow(10, -1.2 / 20);
    const threshold = Math.pow(10, -6 / 20);
    const room = ceiling - threshold;
    const curve = new Float32Array(4097);
    for (let i = 0; i < curve.length; i++) {
      // The shaper's input runs from -1 to 1: it stands for -4 to 4 (+12 dBFS).
      const x = 4 * (2 * i / (curve.length - 1) - 1);
      const a = Math.abs(x);
      const y = a <= threshold ? a : threshold + room * -Math.expm1(-(a - threshold) / room);
      curve[i] = Math.sign(x) * y;
    }
    const pre = ctx.createGain();
    pre.gain.value = 1 / 4;
    const shaper = ctx.createWaveShaper();
    shaper.curve = curve;
    headroom.connect(limiter).connect(pre).connect(shaper).connect(ctx.destination);
    return headroom;
  }
  const buffers = new Map();
  const voices = new Map();
  function unlock() {
    if (!audio) {
      const Ctx = window.AudioContext || window.webkitAudioContext;
      if (!Ctx) return;
      audio = new Ctx();
      output = makeOutput(audio);
    }
    if (audio.state === "suspended" && !paused) audio.resume().catch(() => {});
  }
  for (const ev of ["touchstart", "touchend", "mousedown", "keydown"])
    window.addEventListener(ev, unlock, { capture: true, passive: true });

  function buffer(path) {
    let b = buffers.get(path);
    if (!b) {
      let bytes;
      try { bytes = FS.readFile(path); } catch (e) { bytes = null; }
      b = bytes ? audio.decodeAudioData(bytes.slice().buffer).catch(() => null) : Promise.resolve(null);
      b.then((d) => { if (!d) console.error("sound not decoded: " + path); });
      buffers.set(path, b);
    }
    return b;
  }

  self.play = function (voice, path, volume, loop) {
    if (!audio) return;
    const v = { src: null, gain: audio.createGain(), stopped: false, asked: audio.currentTime };
    v.gain.gain.value = volume;
    v.gain.connect(output);
    voices.set(voice, v);
    buffer(path).then((b) => {
      // A one-shot that could not start within half a second is dropped, not played late.
      if (!b || v.stopped || (!loop && audio.currentTime - v.asked > 0.5)) { voices.delete(voice); return; }
      const src = audio.createBufferSource();
      src.buffer = b;
      src.loop = loop;
      src.connect(v.gain);
      src.onended = () => { if (voices.get(voice) === v) voices.delete(voice); };
      src.start();
      v.src = src;
    });
  };
  self.stop = function (voice) {
    const v = voices.get(voice);
    if (!v) return;
    v.stopped = true;
    if (v.src) try { v.src.stop(); } catch (e) {}
    voices.delete(voice);
  };
  self.stopAll = function () { for (const k of [...voices.keys()]) self.stop(k); };
  self.volume = function (voice, volume) {
    const v = voices.get(voice);
    if (v) v.gain.gain.value = volume;
  };
  self.pauseAudio = function (p) {
    paused = p;
    if (!audio) return;
    (p ? audio.suspend() : audio.resume()).catch(() => {});
  };
  return self;
})();

// The tests' window into the game: read-only questions answered by the game's inspector.
// Before the game's code has started there is no one to ask: calling into it then would break its
// start.
window.hhInspect = function (cmd) {
  if (!runtimeInitialized) return { error: "the game has not started yet" };
  return JSON.parse(UTF8ToString(Module._hh_web_inspect(stringToNewUTF8Safe(JSON.stringify(cmd)))));
};
function stringToNewUTF8Safe(s) {
  const n = lengthBytesUTF8(s) + 1;
  const p = _malloc(n);
  stringToUTF8(s, p, n);
  setTimeout(() => _free(p), 0);
  return p;
}
