// The browser edition in headless Chromium, driven by playwright-core: the
// page from a local server, real key presses, the canvas's pixels. The title
// after its stretch must be the desktop runner's shot of it pixel for pixel,
// and the pause panel the desktop's pause panel; ESC in the pause and on the
// title ends the game, and the page says so, with nothing in the console. A
// stand-in game controller's Start starts the match. F11 and Alt+Enter
// switch full screen. A key held while the
// page loses the keyboard, or while the tab is hidden, is let go: the player
// stops walking, and the game goes on when the tab comes back.
//
//   node browser_test.js URL TITLE.rgb PAUSE.rgb
//
// The .rgb files are the desktop's shots as raw 512 × 424 RGB bytes.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { chromium } = require("playwright-core");

const [url, titleFile, pauseFile] = process.argv.slice(2);
const kWidth = 512, kHeight = 424;
const kScreenAt = 10; // the game screen in the canvas: its sunken box at 8, two pixels deep
// The pause panel's two boxes, as the game draws them (x, y, width, height).
const kPausePanel = [[179, 236, 153, 25], [207, 229, 97, 14]];

// The game screen's pixels from the canvas, as raw RGB (carried out of the
// page as base64: an array of numbers takes seconds).
async function screenPixels(page) {
  const base64 = await page.evaluate(([at, w, h]) => {
    const canvas = document.getElementById("screen");
    const bytes = new Uint8Array(canvas.getContext("2d").getImageData(at, at, w, h).data.buffer);
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }, [kScreenAt, kWidth, kHeight]);
  const rgba = Buffer.from(base64, "base64");
  const rgb = Buffer.alloc(kWidth * kHeight * 3);
  for (let i = 0, o = 0; i < rgba.length; i += 4) {
    rgb[o++] = rgba[i];
    rgb[o++] = rgba[i + 1];
    rgb[o++] = rgba[i + 2];
  }
  return rgb;
}

// How many pixels differ, over the whole screen or inside the boxes.
function differing(a, b, boxes) {
  let count = 0;
  for (let y = 0; y < kHeight; ++y)
    for (let x = 0; x < kWidth; ++x) {
      if (boxes && !boxes.some(([bx, by, bw, bh]) => x >= bx && x < bx + bw && y >= by && y < by + bh)) continue;
      const at = (y * kWidth + x) * 3;
      if (a[at] !== b[at] || a[at + 1] !== b[at + 1] || a[at + 2] !== b[at + 2]) ++count;
    }
  return count;
}

// Waits until the screen matches, polling; the last count of differing pixels.
async function waitForMatch(page, expected, boxes, seconds) {
  let count = -1;
  for (const end = Date.now() + seconds * 1000; Date.now() < end; ) {
    count = differing(await screenPixels(page), expected, boxes);
    if (count === 0) return 0;
    await page.waitForTimeout(100);
  }
  return count;
}

// The band of the screen the players walk in.
const kWalkBand = [[0, 280, kWidth, 60]];

// Whether the players' band changes within `ms`.
async function bandMoves(page, ms) {
  const before = await screenPixels(page);
  await page.waitForTimeout(ms);
  return differing(before, await screenPixels(page), kWalkBand) > 0;
}

// Holds Player1's step-left key, lets `loseKeys` take the keyboard from the
// page, and tells whether the player walked while held and stopped after.
async function heldKeyLetGo(page, loseKeys) {
  await page.keyboard.down("KeyX");
  const walked = await bandMoves(page, 300);
  await loseKeys();
  await page.waitForTimeout(150); // the frame that was under way
  const stopped = !(await bandMoves(page, 500));
  await page.keyboard.up("KeyX");
  return walked && stopped;
}

// The page as hidden or shown again, as a browser tells it when the tab changes.
const setHidden = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
  document.dispatchEvent(new Event("visibilitychange"));
}, hidden);

async function tapKey(page, key, holdMs) {
  await page.keyboard.down(key);
  await page.waitForTimeout(holdMs);
  await page.keyboard.up(key);
}

const kStartButton = 9;

async function pressButton(page, button, holdMs) {
  const set = (pressed) => page.evaluate(([b, p]) => {
    window.testPad.buttons[b] = { pressed: p, touched: p, value: p ? 1 : 0 };
    window.testPad.timestamp += 1;
  }, [button, pressed]);
  await set(true);
  await page.waitForTimeout(holdMs);
  await set(false);
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vuro-chromium-"));
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
    viewport: { width: 1100, height: 1000 },
  });
  const failures = [];
  let checks = 0;
  const check = (ok, what) => {
    ++checks;
    console.log((ok ? "ok: " : "FAILED: ") + what);
    if (!ok) failures.push(what);
  };
  try {
    const page = browser.pages()[0] || (await browser.newPage());
    const console_errors = [];
    page.on("console", (m) => { if (m.type() === "error") console_errors.push(m.text()); });
    page.on("pageerror", (e) => console_errors.push(e.message));
    // A game controller of the browser's standard layout, plugged in from
    // the start, its buttons pressed by pressButton.
    await page.addInitScript(() => {
      const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
      window.testPad = { id: "test pad", index: 0, connected: true, mapping: "standard", timestamp: 0,
                         axes: [0, 0, 0, 0], buttons };
      navigator.getGamepads = () => [window.testPad, null, null, null];
    });
    await page.goto(url);

    const title = fs.readFileSync(titleFile);
    const titleDiff = await waitForMatch(page, title, null, 15);
    check(titleDiff === 0, `the title after its stretch is the desktop's (${titleDiff} pixels differ)`);
    const scale = await page.evaluate(() => document.getElementById("screen").getBoundingClientRect().width * devicePixelRatio / 532);
    check(Number.isInteger(scale) && scale >= 1, `the canvas shows at a whole-number scale (${scale})`);
    const fullScreen = () => page.evaluate(() => document.fullscreenElement !== null);
    await page.keyboard.press("F11");
    await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 3000 }).catch(() => {});
    const wentFull = await fullScreen();
    await page.keyboard.press("Alt+Enter");
    await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 3000 }).catch(() => {});
    check(wentFull && !(await fullScreen()), "F11 puts the page in full screen and Alt+Enter takes it out");

    // The controller's Start is Space: a match against Player2, its first round's introduction.
    await pressButton(page, kStartButton, 150);
    let leftTitle = false;
    for (const end = Date.now() + 3000; !leftTitle && Date.now() < end; await page.waitForTimeout(100))
      leftTitle = differing(await screenPixels(page), title, null) > 0;
    check(leftTitle, "the first controller's Start starts a match");
    await page.waitForTimeout(10500);

    check(await heldKeyLetGo(page, () => page.evaluate(() => window.dispatchEvent(new Event("blur")))),
          "a key held as the page loses the keyboard is let go");
    check(await heldKeyLetGo(page, () => setHidden(page, true)), "a key held as the tab hides is let go");
    await setHidden(page, false);

    await tapKey(page, "Space", 50);
    const pause = fs.readFileSync(pauseFile);
    const pauseDiff = await waitForMatch(page, pause, kPausePanel, 5);
    check(pauseDiff === 0, `the pause panel is the desktop's, the tab back (${pauseDiff} pixels differ)`);

    await tapKey(page, "Escape", 50); // abandons the match: back to the title
    const backDiff = await waitForMatch(page, title, null, 20);
    check(backDiff === 0, `ESC in the pause leads back to the title (${backDiff} pixels differ)`);
    await tapKey(page, "Escape", 50); // the farewell, then the end
    await page.waitForSelector("#end:not([hidden])", { timeout: 15000 }).catch(() => {});
    check(await page.isVisible("#play-again"), "after the farewell the page offers to play again");
    check(console_errors.length === 0, `nothing in the console: ${console_errors.join(" | ")}`);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(`${checks - failures.length} passed, ${failures.length} failed`);
  process.exit(failures.length || checks === 0 ? 1 : 0);
})().catch((error) => { console.error(error); process.exit(1); });
