// The browser build played in headless Chromium (Debian's, driven by playwright-core):
//  1. the page with ?autopilot starts level 1 and plays it to its end (the page title says
//     "Brick Isles - level 1 won" or "lost"), and the game's own screenshot is not blank;
//  2. a reload, with a scripted touch drag to start the level, plays the level the stored
//     progress says: the stored settings survive in IndexedDB;
//  3. options the page cannot take (?headless, unknown or malformed ones) keep the game from
//     starting, and the page says why.
// Usage: node tests/web/smoke.js BUILD_WEB_DIR [--shots DIR] [--measure SECONDS]
// The page is served by a small static server on 127.0.0.1 (any free port). The state is read
// from the page (its title, its files), never guessed from elapsed time; the time-outs are only
// there to end a hung run, and are generous for a busy two-core machine (BRICK_WEB_LEVEL_TIMEOUT
// sets the one for playing level 1 to its end, in seconds).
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
const levelTimeout = Number(process.env.BRICK_WEB_LEVEL_TIMEOUT || 900) * 1000;
const startTimeout = 300000;  // page load, wasm compile, content unpack and the first level's load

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

// The stored settings file as the page's file system has it, and as IndexedDB (where it
// survives a reload) has it; null where there is none.
async function storedProfile(page) {
  return page.evaluate(async () => {
    const file = "/profile/prefs.json";
    const memory = Module.FS.analyzePath(file).exists ? Module.FS.readFile(file, { encoding: "utf8" }) : null;
    const browser = await new Promise((resolve) => {
      const open = indexedDB.open("/profile");
      open.onerror = () => resolve(null);
      open.onsuccess = () => {
        const db = open.result;
        const done = (v) => {
          db.close();
          resolve(v);
        };
        try {
          const get = db.transaction(["FILE_DATA"], "readonly").objectStore("FILE_DATA").get(file);
          get.onsuccess = () => done(get.result && get.result.contents ? new TextDecoder().decode(get.result.contents) : null);
          get.onerror = () => done(null);
        } catch (e) {
          done(null);  // no store yet: nothing was ever written
        }
      };
    });
    return { memory, browser };
  });
}

// Waits until what the game saved last has reached IndexedDB.
async function waitForStoredProfile(page, timeout) {
  const end = Date.now() + timeout;
  let s;
  do {
    s = await storedProfile(page);
    if (s.memory === s.browser) return s;
    await page.waitForTimeout(250);
  } while (Date.now() < end);
  fail("the saved settings did not reach IndexedDB in " + timeout / 1000 + " s (in the page: " +
       String(s.memory).slice(0, 200) + "; stored: " + String(s.browser).slice(0, 200) + ")");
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
  let title = await waitForTitle(page, /^Brick Isles - level 1$/, startTimeout, "level 1 did not start");
  console.log("web smoke: '" + title + "' after " + ((Date.now() - started) / 1000).toFixed(1) + " s");
  if (measureSeconds > 0) {
    const m = await measureFrames(page, measureSeconds);
    console.log(`web smoke: frame times over ${m.frames} frames: median ${m.median.toFixed(1)} ms, 95th percentile ${m.p95.toFixed(1)} ms (${m.fps.toFixed(1)} fps)`);
  }
  if (!(await page.evaluate(() => !!Module.ctx))) fail("the playing page has no WebGL context in Module.ctx");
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
  // The win is saved at once; the reload must wait for the browser's copy of it.
  const stored = await waitForStoredProfile(page, 60000);
  const level = won ? 2 : 1;
  if (won && !/"key":"Level","int":1\b/.test(stored.memory || ""))
    fail("the win was not stored: " + String(stored.memory).slice(0, 300));

  // 2. A reload plays the stored level; a touch drag starts it. The drag is made again until the
  // title says the level started: the first one may come while the level still loads.
  await page.goto(base);
  await page.waitForFunction(() => typeof Module !== "undefined" && Module.calledRun, null, { timeout: startTimeout });
  const cdp = await context.newCDPSession(page);
  const touch = (type, x, y) =>
    cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y, id: 1 }] });
  const levelTitle = new RegExp("^Brick Isles - level " + level + "$");
  const touchEnd = Date.now() + startTimeout;
  let drags = 0;
  for (;;) {
    await touch("touchStart", 480, 380);
    for (let i = 1; i <= 10; ++i) {
      await touch("touchMove", 480 + i * 6, 380 - i * 4);
      await page.waitForTimeout(30);
    }
    ++drags;
    const started = await page
      .waitForFunction((source) => new RegExp(source).test(document.title), levelTitle.source, { timeout: 3000, polling: 100 })
      .then(() => true, () => false);
    if (started) break;
    await touch("touchEnd");
    if (Date.now() > touchEnd)
      fail("after the reload, " + drags + " touch drags did not start level " + level + " (the title is '" + (await page.title()) + "')");
  }
  console.log("web smoke: after the reload and " + drags + " touch drag(s): '" + (await page.title()) + "'");
  await page.waitForTimeout(1500);  // the character runs under the finger
  if (shotsDir) await page.screenshot({ path: path.join(shotsDir, "web-touch.png") });
  await touch("touchEnd");
  if (errors.length) fail("the page threw or logged errors: " + errors.join("; "));

  // 3. Options the page refuses: the game does not start, and the page says why.
  const refusals = [
    ["headless", /--headless cannot run in the page/],
    ["bogus", /unknown option '--bogus'/],
    ["seed=many", /--seed takes a whole number, not 'many'/],
  ];
  for (const [query, reason] of refusals) {
    const refused = await context.newPage();
    await refused.goto(base + "?" + query);
    try {
      await refused.waitForFunction((source) => new RegExp(source).test(document.getElementById("status").textContent),
        reason.source, { timeout: startTimeout, polling: 250 });
    } catch (e) {
      fail("?" + query + ": the page does not say " + reason + " (it says '" +
           (await refused.evaluate(() => document.getElementById("status").textContent)) + "')");
    }
    // Module.ctx is emscripten's handle on the canvas's WebGL context, made when the game opens
    // its window (checked above for the page that plays).
    const shown = await refused.evaluate(() => ({ gl: !!Module.ctx, status: document.getElementById("status").textContent }));
    if (shown.gl) fail("?" + query + ": the game opened its window anyway");
    console.log("web smoke: ?" + query + " is refused: " + shown.status);
    await refused.close();
  }

  await browser.close();
  server.close();
  console.log("web smoke: ok in " + ((Date.now() - started) / 1000).toFixed(1) + " s");
}

main().catch((e) => fail(e && e.stack ? e.stack : String(e)));
