// The web build played in headless Chromium through Playwright, as a child would: real touch
// events on the canvas, pixels read back from it, progress kept across a reload, the hidden-tab
// pause. Usage: node tests/web/e2e.mjs PAGE_DIR SCREENS_DIR
// Exits 77 (skipped) when Chromium or playwright-core is missing.
import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { readFile, mkdir } from "node:fs/promises";
import { join, extname, resolve } from "node:path";
import { browserKit, contentTypes } from "./harness.mjs";

const [pageDir, screensDir] = process.argv.slice(2).map((p) => resolve(p));
const { chromium, executablePath, args } = await browserKit(pageDir);

// A static server on the loopback, as a phone would be served the page.
const types = contentTypes;
// /rc/CASE/... serves the page with its remote-configuration address set to remoteConfig[CASE];
// /config/NAME serves the documents below.
const remoteConfig = {};
const configHits = {};
const goodConfig = JSON.stringify({ Hide_Ads: true, Hide_Banner_Left: true, Hide_MREC: false,
  Hide_Appopen: true, Min_Ads_Interval: 77 });
const documents = {
  good: (res) => res.writeHead(200, { "Content-Type": "application/json" }).end(goodConfig),
  // Sent with no length: the page counts what arrives.
  large: (res) => {
    res.writeHead(200, { "Content-Type": "application/json" });
    res.write('{"Hide_Ads": true, "pad": "');
    res.end(`${"x".repeat(70 * 1024)}"}`);
  },
  // Headers at once, the body only after the page's time limit.
  slow: (res) => {
    res.writeHead(200, { "Content-Type": "application/json" });
    res.write(" ");
    const timer = setTimeout(() => res.end(goodConfig), 8000);
    res.on("close", () => clearTimeout(timer));
  },
};
const server = createServer(async (req, res) => {
  let path = new URL(req.url, "http://x").pathname;
  const config = /^\/config\/(\w+)$/.exec(path);
  if (config && documents[config[1]]) {
    configHits[config[1]] = (configHits[config[1]] || 0) + 1;
    return documents[config[1]](res);
  }
  if (path === "/test/peak-tap.js") {
    res.writeHead(200, { "Content-Type": "text/javascript" });
    return res.end(await readFile(new URL("./peak-tap.js", import.meta.url)));
  }
  const rc = /^\/rc\/(\w+)(\/.*)$/.exec(path);
  if (rc) path = rc[2];
  const file = join(pageDir, path === "/" ? "index.html" : path);
  if (!file.startsWith(pageDir)) { res.writeHead(403).end(); return; }
  try {
    let body = await readFile(file);
    if (rc && path === "/index.html") {
      body = body.toString().replace('<meta name="remote-config" content="">',
        `<meta name="remote-config" content="${remoteConfig[rc[1]]}">`);
    }
    res.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream" });
    res.end(body);
  } catch { res.writeHead(404).end(); }
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launch({ executablePath, args });
const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true, isMobile: false });
const page = await context.newPage();
const problems = [];
const outside = [];
page.on("console", (m) => { if (m.type() === "error") problems.push(m.text()); });
page.on("pageerror", (e) => problems.push(e.message));
const ownRequest = (u) => u.startsWith(origin) || u.startsWith("blob:") || u.startsWith("data:");
page.on("request", (r) => { if (!ownRequest(r.url())) outside.push(r.url()); });
const cdp = await context.newCDPSession(page);

after(async () => { await browser.close(); server.close(); });

const inspect = (cmd) => page.evaluate((c) => window.hhInspect(c), cmd);
const state = () => inspect({ cmd: "state" });
async function open(query = "") {
  const t0 = Date.now();
  await page.goto(origin + "/index.html" + query);
  await page.waitForFunction(() => window.hhWeb && window.hhWeb.frames > 3, null, { timeout: 60000 });
  return Date.now() - t0;
}
async function waitForScene(name, seconds) {
  await page.waitForFunction((n) => window.hhInspect({ cmd: "state" }).sceneName === n, name,
    { timeout: seconds * 1000, polling: 100 });
}
// A world point to page (CSS) pixels, through the camera's view and the letterbox.
async function toPage([x, y]) {
  return page.evaluate(([wx, wy]) => {
    const { view: v, box: b } = window.hhWeb;
    return [(b.x + (wx - v.minX) / (v.maxX - v.minX) * b.w) / b.dpr,
      (b.y + (v.maxY - wy) / (v.maxY - v.minY) * b.h) / b.dpr];
  }, [x, y]);
}
async function touch(type, x, y) {
  await cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y, id: 1 }] });
}
// Each step of the finger is seen by a frame of its own, and the finger rests on the target for a
// few frames before it lifts: the game hears touches at once but finds contacts in its steps, so a
// machine slow enough to fit a whole drag between two frames would otherwise drop the part.
async function touchDrag(from, to, steps = 12) {
  await touch("touchStart", ...from);
  await frames(1);
  for (let i = 1; i <= steps; i++) {
    await touch("touchMove", from[0] + (to[0] - from[0]) * i / steps, from[1] + (to[1] - from[1]) * i / steps);
    await frames(1);
  }
  await frames(5);
  await touch("touchEnd");
}
// RGBA of canvas pixels, read back from what WebGL drew.
async function pixels(points) {
  return page.evaluate((pts) => {
    const c = document.getElementById("canvas");
    const copy = document.createElement("canvas");
    copy.width = c.width; copy.height = c.height;
    const g = copy.getContext("2d");
    g.drawImage(c, 0, 0);
    return pts.map(([x, y]) => Array.from(g.getImageData(x, y, 1, 1).data));
  }, points);
}
async function shoot(name) {
  await mkdir(screensDir, { recursive: true });
  await page.screenshot({ path: join(screensDir, name) });
}
const center = (b) => [(b[0] + b[2]) / 2, (b[1] + b[3]) / 2];
// Polls `check` (async, truthy when done) every 100 ms; fails with `what` after `seconds`.
async function until(check, what, seconds = 10) {
  const deadline = Date.now() + seconds * 1000;
  let last;
  while (!(last = await check())) {
    if (Date.now() > deadline) assert.fail(`${what} within ${seconds} s`);
    await new Promise((r) => setTimeout(r, 100));
  }
  return last;
}
// Waits for the game to draw `n` more frames: game time, not wall time, however loaded the machine.
async function frames(n) {
  const f0 = await page.evaluate(() => window.hhWeb.frames);
  await page.waitForFunction((f) => window.hhWeb.frames >= f, f0 + n, { timeout: 30000, polling: "raf" });
}
// An object once a finger can take it: its collider on, and still (two reads ten frames apart agree).
async function grabbable(path) {
  const where = async () => {
    const o = (await inspect({ cmd: "objects", path })).objects[0];
    return o && JSON.stringify([o.position, o.collider && o.collider.bounds]);
  };
  return until(async () => {
    const a = await where();
    await frames(10);
    const o = (await inspect({ cmd: "objects", path })).objects[0];
    return a !== undefined && a === (await where()) && o.collider && o.collider.enabled ? o : null;
  }, `${path} grabbable`, 15);
}

test("the page loads and the menu draws", async () => {
  const ms = await open();
  const s = await state();
  assert.equal(s.sceneName, "0.MainMenu");
  const first = await page.evaluate(() => window.hhWeb.firstFrameMs);
  console.log(`measure: navigation to first frame ${first.toFixed(0)} ms (page ready ${ms} ms)`);
  // Sky above the hills (most of it, past the drifting clouds), the green play button, the brown
  // ground: the scene, not a blank or placeholder canvas.
  // The splash of the ad service lies over the first seconds.
  const skyAt = [250, 300, 350, 900, 950, 1000].map((x) => [x, 290]);
  let seen = "";
  const drawn = async () => {
    const [play, ground, ...sky] = await pixels([[575, 400], [640, 700], ...skyAt]);
    seen = JSON.stringify({ play, ground, sky });
    const blue = sky.filter((p) => p[2] > 200 && p[2] > p[0] + 40).length;
    return blue >= 4 && play[1] > 140 && play[1] > play[0] + 40 && play[1] > play[2] + 40 &&
      ground[0] > ground[2] + 40;
  };
  let ok = false;
  for (let i = 0; i < 40 && !(ok = await drawn()); i++) await page.waitForTimeout(250);
  assert.ok(ok, `menu pixels ${seen}`);
  await shoot("web-menu.png");
});

test("a touch on play reaches the house map", async () => {
  // The first seconds of a run lie under the ad service's splash: a child taps again.
  for (let i = 0; i < 15 && (await state()).sceneName === "0.MainMenu"; i++) {
    await page.touchscreen.tap(640, 365);
    await page.waitForFunction(() => window.hhInspect({ cmd: "state" }).sceneName !== "0.MainMenu",
      null, { timeout: 1000, polling: 100 }).catch(() => {});
  }
  await waitForScene("1.HouseSelection", 10);
  // The map's houses have come in.
  await frames(90);
  await shoot("web-house-map.png");
});

let placedParts = 0;
test("a truck is assembled by touch drags", async () => {
  await open("?scene=3");
  await waitForScene("3.TruckAssembly", 20);
  const partsOf = (objects) => objects.filter((o) => o.active && /^Pieces\d+\/[^/]+$/.test(o.path));
  await until(async () => partsOf((await inspect({ cmd: "objects" })).objects).length > 0, "parts on the bar", 20);
  const all = (await inspect({ cmd: "objects" })).objects;
  const parts = partsOf(all);
  const target = (await state()).game.assembleTarget;
  for (const part of parts) {
    const now = await grabbable(part.path);
    const outline = all.find((o) => o.active && /^Truck\d+\/Outlines\//.test(o.path) && o.name === part.name);
    assert.ok(outline, `outline of ${part.name}`);
    const from = await toPage(now.collider ? center(now.collider.bounds) : now.position);
    const to = await toPage(outline.position);
    const placed = placedParts;
    await touchDrag(from, to);
    placedParts = await until(async () => {
      const n = (await state()).game.assembleCounter;
      return n > placed ? n : 0;
    }, `${part.name} placed`, 5);
  }
  assert.equal(placedParts, target);
  await shoot("web-truck-assembled.png");
  // The truck drives on to the fuel station.
  await waitForScene("4.FuelStation", 30);
});

test("the fuel station's sound, pump and all, never reaches full scale", async () => {
  // Whatever the page connects to its speakers, before the tap is there or after, the tap hears.
  await page.addInitScript(() => {
    const connect = AudioNode.prototype.connect;
    window.hhToSpeakers = [];
    AudioNode.prototype.connect = function (to, ...rest) {
      if (to instanceof AudioDestinationNode && this !== window.hhTapOut) {
        window.hhToSpeakers.push(this);
        if (window.hhTapNode) connect.call(this, window.hhTapNode);
      }
      return connect.call(this, to, ...rest);
    };
  });
  await open("?scene=4");
  await waitForScene("4.FuelStation", 20);
  // The first touch lets the page sound (on the sky, away from the pump and nozzle).
  await touch("touchStart", 640, 60);
  await touch("touchEnd");
  await page.waitForFunction(() => window.hhToSpeakers.length > 0, null, { timeout: 10000 });
  await page.evaluate(async () => {
    const ctx = window.hhToSpeakers[0].context;
    await ctx.audioWorklet.addModule("/test/peak-tap.js");
    const tap = new AudioWorkletNode(ctx, "peak-tap");
    for (const n of window.hhToSpeakers) n.connect(tap);
    window.hhTapNode = tap;
    const mute = ctx.createGain();
    mute.gain.value = 0;
    window.hhTapOut = mute;
    tap.connect(mute).connect(ctx.destination);
    window.hhTap = () => new Promise((r) => { tap.port.onmessage = (e) => r(e.data); tap.port.postMessage(0); });
  });
  const truck = (await state()).game.TruckChoosed + 1;
  const nozzle = await grabbable("Nozzle");
  const cap = (await inspect({ cmd: "objects", path: `Truck${truck}/Cap` })).objects[0];
  assert.ok(cap, "the truck's cap");
  await touchDrag(await toPage(center(nozzle.collider.bounds)), await toPage(cap.position));
  for (let run = 0; run < 3; run++) {
    const pump = await until(async () => {
      const o = (await inspect({ cmd: "objects", name: "PumpButton" })).objects[0];
      return o && o.active && o.collider && o.collider.enabled ? o : null;
    }, `the pump button, run ${run}`, 10);
    const at = await toPage(center(pump.collider.bounds));
    await touch("touchStart", ...at);
    await frames(2);
    await touch("touchEnd");
    await new Promise((r) => setTimeout(r, 1500));
  }
  const heard = await page.evaluate(() => window.hhTap());
  const db = (x) => (20 * Math.log10(x)).toFixed(1);
  console.log(`measure: fuel station output peak ${db(heard.peak)} dBFS, ${heard.clipped} clipped of ${heard.frames} frames`);
  assert.ok(heard.frames > 48000, `sound flowed (${heard.frames} frames)`);
  assert.ok(heard.peak > 0.05, `the pump and voices were heard (peak ${heard.peak})`);
  assert.equal(heard.clipped, 0);
  assert.ok(heard.peak < Math.pow(10, -1 / 20), `peak ${db(heard.peak)} dBFS under -1`);
  // More than the game ever sounds at once, through the page's own player: the pump, engines,
  // rain and grinder, two horns, the jingle and a voice line, all at full volume.
  const loud = ["pump", "engine_drive", "engine_idle", "rain", "grinder", "horn", "horn", "win", "voice_fuel1"];
  await page.evaluate((clips) => clips.forEach((c, i) =>
    Module.hhMedia.play(90000 + i, `/assets/audio/${c}.ogg`, 1, true)), loud);
  await new Promise((r) => setTimeout(r, 2500));
  await page.evaluate((n) => { for (let i = 0; i < n; i++) Module.hhMedia.stop(90000 + i); }, loud.length);
  const all = await page.evaluate(() => window.hhTap());
  console.log(`measure: everything at once peak ${db(all.peak)} dBFS, ${all.clipped} clipped`);
  assert.equal(all.clipped, 0);
  assert.ok(all.peak < Math.pow(10, -1 / 20), `peak ${db(all.peak)} dBFS under -1`);
});

test("progress survives a reload", async () => {
  const before = (await inspect({ cmd: "prefs" })).prefs;
  assert.equal(before.firstassem, 1);
  await page.reload();
  await page.waitForFunction(() => window.hhWeb && window.hhWeb.frames > 3, null, { timeout: 60000 });
  const afterReload = (await inspect({ cmd: "prefs" })).prefs;
  assert.deepEqual(afterReload, before);
});

test("the game pauses while the tab is hidden", async () => {
  async function setHidden(hidden) {
    await page.evaluate((h) => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
  }
  await setHidden(true);
  const t0 = (await state()).unscaledTime ?? (await state()).frame;
  const f0 = await page.evaluate(() => window.hhWeb.frames);
  // Thirty of the browser's animation frames go by with the tab hidden.
  await page.evaluate(() => new Promise((done) => {
    let n = 0;
    const tick = () => (++n >= 30 ? done() : requestAnimationFrame(tick));
    requestAnimationFrame(tick);
  }));
  assert.equal(await page.evaluate(() => window.hhWeb.paused), true);
  assert.equal(await page.evaluate(() => window.hhWeb.frames), f0, "no frames while hidden");
  assert.equal((await state()).unscaledTime ?? (await state()).frame, t0, "no game time while hidden");
  await setHidden(false);
  await page.waitForFunction((f) => window.hhWeb.frames > f && !window.hhWeb.paused, f0, { timeout: 10000 });
});

test("a lost WebGL context is restored and draws the scene again", async () => {
  const grid = [];
  for (let y = 150; y < 720; y += 90) for (let x = 80; x < 1280; x += 160) grid.push([x, y]);
  // The scene settled first (its curtain open), so that what is drawn after the restore can only
  // differ by what the loss broke.
  await until(async () => (await state()).game.ForUI === false, "the curtain open");
  await frames(10);
  const before = await pixels(grid);
  const lost = await page.evaluate(() => {
    const ext = document.getElementById("canvas").getContext("webgl").getExtension("WEBGL_lose_context");
    window.hhLose = ext;
    ext.loseContext();
    return true;
  });
  assert.ok(lost);
  await until(async () => (await inspect({ cmd: "log" })).lines.some((l) => l.text === "web: the WebGL context was lost"),
    "the game hears of the loss");
  await page.evaluate(() => window.hhLose.restoreContext());
  const f0 = await page.evaluate(() => window.hhWeb.frames);
  await page.waitForFunction((f) => window.hhWeb.frames > f + 10, f0, { timeout: 10000 });
  const after = await pixels(grid);
  const same = before.filter((p, i) => p.every((c, k) => Math.abs(c - after[i][k]) <= 24)).length;
  assert.ok(same >= grid.length * 0.7, `${same} of ${grid.length} points as before the loss`);
});

test("portrait shows the turn-your-device picture", async () => {
  await page.setViewportSize({ width: 390, height: 844 });
  await page.waitForFunction(() => getComputedStyle(document.getElementById("turn")).display === "flex", null, { timeout: 5000 });
  await shoot("web-portrait.png");
  await page.setViewportSize({ width: 1280, height: 720 });
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display), "none");
});

test("the remote configuration is fetched when set, and a bad one leaves the defaults", async () => {
  remoteConfig.good = `${origin}/config/good`;
  remoteConfig.large = `${origin}/config/large`;
  remoteConfig.slow = `${origin}/config/slow`;
  remoteConfig.ftp = `ftp://127.0.0.1:${server.address().port}/config/good`;
  const applied = "Remote Config values fetched and activated:";
  // What the game logs once it is done with the configuration: applied, or the reason it is not.
  const cases = [
    { name: "none", url: "", lines: [applied, "hide_ads=false Hide_Banner_Top=false Hide_MREC=false Hide_App_Open=false min_Ads_Interval=30.000000"] },
    { name: "good", lines: [applied, "hide_ads=true Hide_Banner_Top=true Hide_MREC=false Hide_App_Open=true min_Ads_Interval=77.000000"] },
    { name: "large", lines: ["Remote config: fetch failed: the document is larger than 65536 bytes", "Failed to fetch remote config values."] },
    { name: "slow", lines: ["Remote config: fetch failed: timed out", "Failed to fetch remote config values."] },
    { name: "ftp", lines: ["Could not resolve all Remote Config dependencies: UnavailableInvalidAddress"] },
  ];
  const before = { ...configHits };
  // One page at a time: five software-rendered pages at once would starve each other's timers.
  for (const c of cases) {
    const ctx = await browser.newContext({ viewport: { width: 640, height: 360 } });
    const p = await ctx.newPage();
    const errors = [];
    p.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
    p.on("pageerror", (e) => errors.push(e.message));
    p.on("request", (r) => { if (!ownRequest(r.url())) outside.push(r.url()); });
    const query = c.name === "none" ? "/index.html" : `/rc/${c.name}/index.html`;
    await p.goto(origin + query);
    const seen = [];
    await p.waitForFunction(() => window.hhWeb && window.hhWeb.frames > 0, null, { timeout: 60000 });
    // Read the game's log until the lines come (the slow one after its 5 s limit).
    const deadline = Date.now() + 40000;
    while (!c.lines.every((l) => seen.includes(l)) && Date.now() < deadline) {
      const log = await p.evaluate(() => window.hhInspect({ cmd: "log" }));
      seen.push(...log.lines.map((l) => l.text));
      await new Promise((r) => setTimeout(r, 200));
    }
    for (const l of c.lines) assert.ok(seen.includes(l), `${c.name}: "${l}" in ${JSON.stringify(seen.filter((t) => /emote/.test(t)))}`);
    if (c.name !== "none" && c.name !== "good") assert.ok(!seen.includes(applied), `${c.name} applied`);
    assert.deepEqual(errors, [], `${c.name}: console errors`);
    await ctx.close();
  }
  const hits = (n) => (configHits[n] || 0) - (before[n] || 0);
  assert.deepEqual([hits("good"), hits("large"), hits("slow")], [1, 1, 1], "one request each");
});

test("no console errors and no request leaves the page's own server", async () => {
  assert.deepEqual(problems, []);
  assert.deepEqual(outside, []);
});
