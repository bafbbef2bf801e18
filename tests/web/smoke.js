// The browser build played in headless Chromium (Debian's, driven by playwright-core):
//  1. the page with ?autopilot starts level 1 and plays it to its end (the page title says
//     "Brick Isles - level 1 won" or "lost"), and the game's own screenshot is not blank;
//  2. a reload, with a scripted touch drag to start the level, plays the level the stored
//     progress says: the stored settings survive in IndexedDB.
// Usage: node tests/web/smoke.js BUILD_WEB_DIR [--shots DIR] [--measure SECONDS]
// The page is served by a small static server on 127.0.0.1 (any free port).
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const { execFileSync } = require("child_process");
const { chromium } = require("playwright-core");

const args = process.argv.slice(2);
const root = path.resolve(args[0] || "build-web");
const option = (name) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : undefined;
};
const shotsDir = option("--shots");
const measureSeconds = Number(option("--measure") || 0);
const levelTimeout = Number(process.env.BRICK_WEB_LEVEL_TIMEOUT || 240) * 1000;

function fail(message) {
  console.error("web smoke: FAIL: " + message);
  process.exit(1);
}

function findChromium() {
  if (process.env.BRICK_CHROMIUM) return process.env.BRICK_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", "command -v " + name], { encoding: "utf8" }).trim();
    } catch (e) {}
  }
  fail("no chromium on PATH (set BRICK_CHROMIUM)");
}

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream" };
function serve() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    const file = path.join(root, path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, ""));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      return res.end();
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

async function waitForTitle(page, pattern, timeout, what) {
  try {
    await page.waitForFunction((source) => new RegExp(source).test(document.title), pattern.source, { timeout, polling: 250 });
  } catch (e) {
    fail(what + ": the page title is '" + (await page.title()) + "' after " + timeout / 1000 + " s");
  }
  return page.title();
}

// Asks the game for a picture of its next frame and looks at it in the page: the number of
// distinct colours tells a drawn level from a blank or one-colour frame.
async function gameScreenshot(page, file) {
  const result = await page.evaluate(async (file) => {
    if (!Module.ccall("brick_screenshot", "number", ["string"], [file])) return { error: "no game window" };
    for (let i = 0; i < 200 && !Module.FS.analyzePath(file).exists; ++i) await new Promise((r) => setTimeout(r, 50));
    if (!Module.FS.analyzePath(file).exists) return { error: "the screenshot was not written" };
    const bytes = Module.FS.readFile(file);
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = canvas.getContext("2d");
    ctx.drawImage(bitmap, 0, 0);
    const data = ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const colours = new Set();
    for (let i = 0; i < data.length; i += 4 * 7) colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return { width: bitmap.width, height: bitmap.height, colours: colours.size, png: Array.from(bytes) };
  }, file);
  if (result.error) fail(result.error);
  return result;
}

// Frame times as the page sees them (requestAnimationFrame intervals), over a few seconds.
async function measureFrames(page, seconds) {
  return page.evaluate(async (seconds) => {
    const times = [];
    let last = performance.now();
    const end = last + seconds * 1000;
    await new Promise((resolve) => {
      function tick(now) {
        times.push(now - last);
        last = now;
        if (now < end) requestAnimationFrame(tick);
        else resolve();
      }
      requestAnimationFrame(tick);
    });
    times.sort((a, b) => a - b);
    const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
    return { frames: times.length, median: at(0.5), p95: at(0.95), fps: times.length / seconds };
  }, seconds);
}

async function main() {
  if (!fs.existsSync(path.join(root, "brick-isles.html"))) fail("no brick-isles.html in " + root);
  const server = await serve();
  const base = "http://127.0.0.1:" + server.address().port + "/brick-isles.html";
  const browser = await chromium.launch({
    executablePath: findChromium(),
    args: [
      // WebGL 2 on the CPU (SwiftShader): there is no GPU on a test machine.
      "--use-angle=swiftshader",
      "--enable-unsafe-swiftshader",
      "--ignore-gpu-blocklist",
      // No calls home: the test machines have a closed network.
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-quic",
      "--no-first-run",
    ],
  });
  const context = await browser.newContext({ viewport: { width: 960, height: 540 }, hasTouch: true, deviceScaleFactor: 1 });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  // The game's log reaches the console; a line it marks as an error fails the test.
  page.on("console", (m) => {
    const text = m.text();
    if (text.startsWith("[error]")) errors.push(text);
    if (process.env.BRICK_WEB_VERBOSE || text.startsWith("[error]")) console.log("page: " + text);
  });

  // 1. The autopilot plays level 1 to its end.
  const started = Date.now();
  await page.goto(base + "?autopilot");
  let title = await waitForTitle(page, /^Brick Isles - level 1$/, 120000, "level 1 did not start");
  console.log("web smoke: '" + title + "' after " + ((Date.now() - started) / 1000).toFixed(1) + " s");
  if (measureSeconds > 0) {
    const m = await measureFrames(page, measureSeconds);
    console.log(`web smoke: frame times over ${m.frames} frames: median ${m.median.toFixed(1)} ms, 95th percentile ${m.p95.toFixed(1)} ms (${m.fps.toFixed(1)} fps)`);
  }
  const shot = await gameScreenshot(page, "/smoke-play.png");
  console.log(`web smoke: game screenshot ${shot.width}x${shot.height}, ${shot.colours} colours`);
  if (shot.colours < 50) fail("the game's screenshot is nearly blank (" + shot.colours + " colours)");
  if (shotsDir) {
    fs.mkdirSync(shotsDir, { recursive: true });
    fs.writeFileSync(path.join(shotsDir, "web-game-frame.png"), Buffer.from(shot.png));
    await page.screenshot({ path: path.join(shotsDir, "web-autopilot.png") });
  }
  title = await waitForTitle(page, /^Brick Isles - level 1 (won|lost)$/, levelTimeout, "level 1 did not end");
  console.log("web smoke: '" + title + "' after " + ((Date.now() - started) / 1000).toFixed(1) + " s");
  const won = title.endsWith("won");
  // The win is stored at once; give the page's IndexedDB write a moment to finish.
  const stored = await page.evaluate(async () => {
    await new Promise((r) => setTimeout(r, 1000));
    return Module.FS.readFile("/profile/prefs.json", { encoding: "utf8" });
  });
  const level = won ? 2 : 1;
  if (won && !/"key":"Level","int":1\b/.test(stored)) fail("the win was not stored: " + stored.slice(0, 300));

  // 2. A reload plays the stored level; a touch drag starts it.
  await page.goto(base);
  await page.waitForFunction(() => typeof Module !== "undefined" && Module.calledRun, null, { timeout: 120000 });
  await page.waitForTimeout(3000);  // the level loads behind the iris
  const cdp = await context.newCDPSession(page);
  const touch = (type, x, y) =>
    cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y, id: 1 }] });
  await touch("touchStart", 480, 380);
  for (let i = 1; i <= 10; ++i) {
    await touch("touchMove", 480 + i * 6, 380 - i * 4);
    await page.waitForTimeout(30);
  }
  title = await waitForTitle(page, new RegExp("^Brick Isles - level " + level + "$"), 30000,
    "after the reload and a touch, level " + level + " did not start");
  console.log("web smoke: after the reload and a touch: '" + title + "'");
  await page.waitForTimeout(1500);  // the character runs under the finger
  if (shotsDir) await page.screenshot({ path: path.join(shotsDir, "web-touch.png") });
  await touch("touchEnd");

  if (errors.length) fail("the page threw or logged errors: " + errors.join("; "));
  await browser.close();
  server.close();
  console.log("web smoke: ok in " + ((Date.now() - started) / 1000).toFixed(1) + " s");
}

main().catch((e) => fail(e && e.stack ? e.stack : String(e)));
