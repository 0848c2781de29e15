// The web build on a child's phone (844x390, touch, mobile) and tablet (1024x768, touch), in
// headless Chromium through Playwright: installable (manifest and service worker), played offline
// by touch, updated from one build to the next without losing progress or changing under play,
// full screen from the first touch, every screen shape filled, portrait pausing, a tap straight
// after the first frame. Usage: node tests/web/device.mjs PAGE_DIR SCREENS_DIR
// Exits 77 (skipped) when Chromium or playwright-core is missing.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { readFile, mkdir } from "node:fs/promises";
import { join, extname, resolve } from "node:path";
import { browserKit, contentTypes } from "./harness.mjs";

const [pageDir, screensDir] = process.argv.slice(2).map((p) => resolve(p));
const { chromium, executablePath, args } = await browserKit(pageDir);

// A static server on the loopback. `build` "B" serves the page as a later build would: another
// index.html and so another service worker version. `down` drops every connection, as a cut
// network does, whatever the browser's own offline state.
const served = { build: "A", down: false, requests: 0 };
const firstVersion = /const VERSION = "(\w+)"/.exec(await readFile(join(pageDir, "sw.js"), "utf8"))[1];
const server = createServer(async (req, res) => {
  if (served.down) return req.socket.destroy();
  served.requests++;
  let path = new URL(req.url, "http://x").pathname;
  if (path.endsWith("/")) path += "index.html";
  const file = join(pageDir, path);
  if (!file.startsWith(pageDir)) return res.writeHead(403).end();
  try {
    let body = await readFile(file);
    if (served.build === "B" && path === "/index.html")
      body = body.toString().replace("<title>", "<!-- build B --><title>");
    if (served.build === "B" && path === "/sw.js")
      body = body.toString().replace(`"${firstVersion}"`, `"${firstVersion}b"`);
    res.writeHead(200, { "Content-Type": contentTypes[extname(file)] || "application/octet-stream",
      "Cache-Control": "no-cache" });
    res.end(body);
  } catch { res.writeHead(404).end(); }
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({ executablePath, args });
after(async () => { await browser.close(); server.close(); });

const devices = [
  { name: "phone", viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true },
  { name: "tablet", viewport: { width: 1024, height: 768 }, hasTouch: true, isMobile: false },
];

// ---- helpers on one page ----

async function newDevicePage(device, init) {
  const context = await browser.newContext({ viewport: device.viewport, hasTouch: device.hasTouch,
    isMobile: device.isMobile, serviceWorkers: "allow" });
  const page = await context.newPage();
  page.problems = [];
  page.on("console", (m) => { if (m.type() === "error") page.problems.push(m.text()); });
  page.on("pageerror", (e) => page.problems.push(e.message));
  if (init) await page.addInitScript(init);
  return { context, page };
}
const drawn = (page, n = 3) => page.waitForFunction((k) => window.hhWeb && window.hhWeb.frames > k, n,
  { timeout: 60000 });
const inspect = (page, cmd) => page.evaluate((c) => window.hhInspect(c), cmd);
const state = (page) => inspect(page, { cmd: "state" });
async function until(check, what, seconds = 10) {
  const deadline = Date.now() + seconds * 1000;
  let last;
  // A page still loading cannot answer yet: that is a no.
  while (!(last = await check().catch(() => null))) {
    if (Date.now() > deadline) assert.fail(`${what} within ${seconds} s`);
    await new Promise((r) => setTimeout(r, 100));
  }
  return last;
}
// Animation frames of the browser (not of the game, which may be paused).
const browserFrames = (page, n) => page.evaluate((k) => new Promise((done) => {
  let i = 0;
  const tick = () => (++i >= k ? done() : requestAnimationFrame(tick));
  requestAnimationFrame(tick);
}), n);
const version = (page) => page.evaluate(() => fetch("hh-version").then((r) => (r.ok ? r.text() : null)));
// The page (CSS) point of an active object: the middle of its UI rectangle, else of its
// collider, else its position, through the camera's view and the view's box.
async function pointOf(page, name) {
  return page.evaluate((n) => {
    const o = window.hhInspect({ cmd: "objects", name: n, active: true }).objects[0];
    if (!o) return null;
    const { view: v, box: b } = window.hhWeb;
    if (o.rect) return [(b.x + (o.rect[0] + o.rect[2]) / 2) / b.dpr, (b.y + (o.rect[1] + o.rect[3]) / 2) / b.dpr];
    const c = o.collider ? [(o.collider.bounds[0] + o.collider.bounds[2]) / 2, (o.collider.bounds[1] + o.collider.bounds[3]) / 2]
                         : [o.position[0], o.position[1]];
    return [(b.x + (c[0] - v.minX) / (v.maxX - v.minX) * b.w) / b.dpr,
      (b.y + (v.maxY - c[1]) / (v.maxY - v.minY) * b.h) / b.dpr];
  }, name);
}
// Taps `name` as a child would, again every second while the scene stays (the splash and the
// curtain take the first taps), until `next` is the scene.
async function tapUntilScene(page, name, next, seconds = 20) {
  const deadline = Date.now() + seconds * 1000;
  while ((await state(page)).sceneName !== next) {
    if (Date.now() > deadline) assert.fail(`${name} tapped into ${next} within ${seconds} s`);
    const at = await pointOf(page, name);
    if (at) await page.touchscreen.tap(at[0], at[1]);
    await page.waitForFunction((s) => window.hhInspect({ cmd: "state" }).sceneName === s, next,
      { timeout: 1000, polling: 100 }).catch(() => {});
  }
}
async function shoot(page, name) {
  await mkdir(screensDir, { recursive: true });
  await page.screenshot({ path: join(screensDir, name) });
}

// ---- per device ----

for (const device of devices) {
  test(`${device.name}: installable, offline, updated in the background, full screen, portrait pause`, async (t) => {
    const { context, page } = await newDevicePage(device, () => {
      // What the page asks of the browser, counted; the browser's own answers still apply.
      window.hhAsked = { fullScreen: 0, lock: [] };
      const ask = Element.prototype.requestFullscreen;
      Element.prototype.requestFullscreen = function (...a) { window.hhAsked.fullScreen++; return ask.apply(this, a); };
      if (screen.orientation && screen.orientation.lock) {
        const lock = screen.orientation.lock.bind(screen.orientation);
        screen.orientation.lock = (o) => { window.hhAsked.lock.push(o); return lock(o); };
      }
    });
    const cdp = await context.newCDPSession(page);
    served.build = "A";

    await t.test("the manifest is parsed with its icons, and the service worker controls the page after one reload", async () => {
      await page.goto(origin + "/");
      await drawn(page);
      const m = await cdp.send("Page.getAppManifest");
      assert.deepEqual(m.errors, [], "manifest errors");
      assert.match(m.url, /manifest\.webmanifest$/);
      const manifest = JSON.parse(m.data);
      assert.equal(manifest.name, "Honk & Haul");
      assert.ok(manifest.short_name);
      assert.equal(manifest.display, "fullscreen");
      assert.equal(manifest.orientation, "landscape");
      assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
      assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
      // Each icon is a PNG of the size it claims.
      const sizes = await page.evaluate((icons) => Promise.all(icons.map(async (i) => {
        const bitmap = await createImageBitmap(await (await fetch(i.src)).blob());
        return [i.sizes, `${bitmap.width}x${bitmap.height}`, i.type];
      })), manifest.icons);
      assert.deepEqual(sizes, [["192x192", "192x192", "image/png"], ["512x512", "512x512", "image/png"]]);
      await page.evaluate(() => navigator.serviceWorker.ready);
      assert.equal(await page.evaluate(() => navigator.serviceWorker.controller), null,
        "the first load is the network's");
      await page.reload();
      await drawn(page);
      assert.equal(await page.evaluate(() => !!navigator.serviceWorker.controller), true);
      assert.equal(await version(page), firstVersion);
      // Asked for; the browser decides (headless Chromium says no to a page never installed).
      assert.equal(typeof (await page.evaluate(() => window.hhWeb.persisted)), "boolean");
    });

    await t.test("full screen is asked for on the first touch, then landscape; leaving it breaks nothing", async () => {
      assert.equal(await page.evaluate(() => window.hhAsked.fullScreen), 0, "nothing before a touch");
      const [w, h] = [device.viewport.width, device.viewport.height];
      await page.touchscreen.tap(w / 2, h / 2);
      await until(() => page.evaluate(() => window.hhAsked.fullScreen === 1), "full screen asked for");
      await until(() => page.evaluate(() => window.hhAsked.lock.includes("landscape")), "landscape asked for");
      await page.touchscreen.tap(w / 2, h / 2);
      await browserFrames(page, 5);
      assert.equal(await page.evaluate(() => window.hhAsked.fullScreen), 1, "asked once");
      await page.evaluate(() => (document.fullscreenElement ? document.exitFullscreen() : null));
      const f0 = await page.evaluate(() => window.hhWeb.frames);
      await page.waitForFunction((f) => window.hhWeb.frames > f + 10, f0, { timeout: 10000 });
      assert.equal(await page.evaluate(() => window.hhWeb.paused), false);
      const fills = await page.evaluate(() => {
        const c = document.getElementById("canvas");
        return [c.width, c.height, Math.round(innerWidth * devicePixelRatio), Math.round(innerHeight * devicePixelRatio)];
      });
      assert.deepEqual(fills.slice(0, 2), fills.slice(2), "the canvas fills the page");
    });

    await t.test("offline: with the network cut, a reload plays from the menu to the truck selection by touch", async () => {
      served.down = true;
      await context.setOffline(true);
      const before = served.requests;
      await page.reload();
      await drawn(page);
      assert.equal((await state(page)).sceneName, "0.MainMenu");
      if (device.name === "tablet") {
        // As the installed app shows it: the page from the worker's cache, full screen.
        await cdp.send("Emulation.setEmulatedMedia", { features: [{ name: "display-mode", value: "fullscreen" }] });
        await until(async () => (await state(page)).game !== undefined && (await page.evaluate(() =>
          window.hhInspect({ cmd: "objects", name: "Splash", active: true }).objects.length === 0)), "the splash gone", 10);
        await page.waitForTimeout(1500);
        await shoot(page, "web-installed.png");
      }
      await tapUntilScene(page, "PlayButton", "1.HouseSelection");
      await tapUntilScene(page, "house1", "2.TruckSelection");
      await drawn(page, (await page.evaluate(() => window.hhWeb.frames)) + 30);
      await shoot(page, `web-${device.name}-landscape.png`);
      assert.equal(served.requests, before, "nothing reached the server");
      await context.setOffline(false);
      served.down = false;
    });

    await t.test("an update keeps the progress and serves only after a relaunch", async () => {
      const progress = await page.evaluate(() => localStorage.getItem("honkhaul.prefs"));
      assert.ok(progress && progress.length > 2, `progress kept: ${progress}`);
      served.build = "B";
      await page.evaluate(() => { window.hhSamePage = true; });
      const f0 = await page.evaluate(() => window.hhWeb.frames);
      // What a browser does on a launch or every day: look for a new service worker.
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
      await until(() => page.evaluate(() => navigator.serviceWorker.getRegistration()
        .then((r) => !!r.waiting && r.waiting.state === "installed")), "the new build installed", 30);
      // Play goes on in the same page, from the old build.
      await page.waitForFunction((f) => window.hhWeb.frames > f + 30, f0, { timeout: 10000 });
      assert.equal(await page.evaluate(() => window.hhSamePage), true, "the page was not reloaded");
      assert.equal(await version(page), firstVersion);
      await page.reload();
      await drawn(page);
      assert.equal(await version(page), firstVersion, "a reload is no relaunch");
      assert.equal(await page.evaluate(() => document.documentElement.innerHTML.includes("build B")), false);
      // A relaunch: every page of the old build closed, the page opened again.
      await page.close();
      let next;
      for (let i = 0; i < 10; i++) {
        next = await context.newPage();
        next.problems = [];
        next.on("console", (m) => { if (m.type() === "error") next.problems.push(m.text()); });
        next.on("pageerror", (e) => next.problems.push(e.message));
        await next.goto(origin + "/");
        await drawn(next);
        if ((await version(next)) !== firstVersion) break;
        await next.close();
        await new Promise((r) => setTimeout(r, 300));
      }
      assert.equal(await version(next), `${firstVersion}b`);
      assert.equal(await next.evaluate(() => document.documentElement.innerHTML.includes("build B")), true);
      assert.equal(await next.evaluate(() => localStorage.getItem("honkhaul.prefs")), progress);
      // The next test goes on in the relaunched page.
      device.page = next;
      served.build = "A";
    });

    await t.test("portrait pauses the game clock, and landscape resumes it", async () => {
      const p = device.page;
      const { width: w, height: h } = device.viewport;
      await p.waitForFunction(() => !window.hhWeb.paused, null, { timeout: 10000 });
      await p.setViewportSize({ width: h, height: w });
      await p.waitForFunction(() => window.hhWeb.paused && window.hhWeb.portrait, null, { timeout: 5000 });
      assert.equal(await p.evaluate(() => getComputedStyle(document.getElementById("turn")).display), "flex");
      const t0 = (await state(p)).unscaledTime;
      await browserFrames(p, 30);
      assert.equal((await state(p)).unscaledTime, t0, "no game time in portrait");
      await shoot(p, `web-${device.name}-portrait.png`);
      await p.setViewportSize({ width: w, height: h });
      await p.waitForFunction(() => !window.hhWeb.paused, null, { timeout: 5000 });
      await until(async () => (await state(p)).unscaledTime > t0, "game time again in landscape");
      assert.equal(await p.evaluate(() => getComputedStyle(document.getElementById("turn")).display), "none");
      assert.deepEqual([...page.problems, ...p.problems], [], "console errors");
      await context.close();
    });
  });

  test(`${device.name}: a tap 200 ms after the first frame reaches the game`, async () => {
    const { context, page } = await newDevicePage(device);
    await page.goto(origin + "/");
    await page.waitForFunction(() => window.hhWeb && window.hhWeb.frames >= 1, null, { timeout: 60000, polling: "raf" });
    await page.waitForTimeout(200);
    const { width: w, height: h } = device.viewport;
    await page.touchscreen.tap(w / 2, h / 2);
    const input = await until(async () => {
      const s = await state(page);
      return s.input.presses > 0 ? s.input : null;
    }, "the press taken by the game", 5);
    assert.equal(input.presses, 1);
    // The splash lies over the first seconds: the press went to it.
    assert.match(input.lastPress, /Splash/);
    await context.close();
  });
}

test("no black column or row at the edges of any screen shape, in the menu, the map, the assembly and the site", async () => {
  const shapes = [["4:3", 720, 540], ["16:9", 960, 540], ["19.5:9", 1170, 540], ["21:9", 1260, 540]];
  const scenes = [[0, "0.MainMenu"], [1, "1.HouseSelection"], [3, "3.TruckAssembly"], [5, "5.ConstructionSite"]];
  const { context, page } = await newDevicePage({ viewport: { width: 960, height: 540 }, hasTouch: true });
  const failures = [];
  for (const [scene, name] of scenes) {
    for (const [shape, w, h] of shapes) {
      await page.setViewportSize({ width: w, height: h });
      await page.goto(`${origin}/?scene=${scene}`);
      await until(async () => (await state(page)).sceneName === name, `${name} at ${shape}`, 30);
      // Past the splash and the opening curtain.
      await page.waitForTimeout(3500);
      const edges = await page.evaluate(() => {
        const c = document.getElementById("canvas");
        const copy = document.createElement("canvas");
        copy.width = c.width; copy.height = c.height;
        const g = copy.getContext("2d");
        g.drawImage(c, 0, 0);
        const black = (x, y) => { const d = g.getImageData(x, y, 1, 1).data; return d[0] + d[1] + d[2] < 24; };
        const out = { size: [c.width, c.height], black: [] };
        for (let x = 0; x < c.width; x += 4)
          for (const y of [0, c.height - 1]) if (black(x, y)) out.black.push([x, y]);
        for (let y = 0; y < c.height; y += 4)
          for (const x of [0, c.width - 1]) if (black(x, y)) out.black.push([x, y]);
        return out;
      });
      if (edges.size[0] !== w || edges.size[1] !== h) failures.push(`${name} ${shape}: canvas ${edges.size}`);
      if (edges.black.length) failures.push(`${name} ${shape}: ${edges.black.length} black edge pixels, first ${edges.black[0]}`);
      const box = await page.evaluate(() => window.hhWeb.box);
      if (box.x !== 0 || box.y !== 0 || box.w !== w || box.h !== h) failures.push(`${name} ${shape}: view ${JSON.stringify(box)}`);
      if (scene === 0 && (shape === "4:3" || shape === "21:9")) await shoot(page, `web-menu-${shape.replace(":", "x")}.png`);
    }
  }
  assert.deepEqual(failures, []);
  assert.deepEqual(page.problems, [], "console errors");
  await context.close();
});
