// What the browser tests share: Chromium and playwright-core found (or the test skipped, exit 77)
// and Chromium's arguments for software WebGL.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";

export function findChromium() {
  if (process.env.HH_CHROMIUM) return process.env.HH_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {}
  }
  return null;
}

// playwright-core's chromium and the browser's path, or exit 77 (skipped) without them; exit 1
// without a web build in pageDir.
export async function browserKit(pageDir) {
  let chromium;
  try {
    ({ chromium } = await import(new URL("./node_modules/playwright-core/index.mjs", import.meta.url)));
  } catch {
    console.log("skipped: playwright-core is not installed (tools/install-deps --web)");
    process.exit(77);
  }
  const executablePath = findChromium();
  if (!executablePath) {
    console.log("skipped: no chromium on PATH (tools/install-deps --web)");
    process.exit(77);
  }
  if (!existsSync(join(pageDir, "honkhaul.wasm"))) {
    console.error(`no web build in ${pageDir}`);
    process.exit(1);
  }
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--autoplay-policy=user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return { chromium, executablePath, args };
}

// The content types a static server must send for the page (see README, "In a browser").
export const contentTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".webmanifest": "application/manifest+json", ".png": "image/png",
  ".txt": "text/plain" };
