// The browser edition in headless Chromium, driven by playwright-core: the
// page from a local server, real key presses, the canvas's pixels. The title
// after its stretch must be the desktop runner's shot of it pixel for pixel,
// and the pause panel the desktop's pause panel; ESC in the pause and on the
// title ends the game, and the page says so, with nothing in the console. A
// stand-in game controller's Start starts the match. F11 and Alt+Enter
// switch full screen. A ball made beeps, and one that hits plays the hit's
// sound file through Web Audio, sample for sample. A key held while the
// page loses the keyboard, or while the tab is hidden, is let go: the player
// stops walking, and the game goes on when the tab comes back. A page
// stopped for two seconds, as a browser stops a background tab's timers,
// goes on at its own pace after, with no burst of the frames it missed.
// The session saved from the page, played by the desktop's replay runner,
// gives the page's own trace; watched in the page with its remote control,
// it jumps to its end.
//
//   node browser_test.js URL TITLE.rgb PAUSE.rgb HIT.wav REPLAY DATA ENGLISH_TITLE.rgb
//
// The page's language chosen English shows the desktop's English title, and
// stays chosen when the page comes again.
//
// The .rgb files are the desktop's shots as raw 512 × 424 RGB bytes; HIT.wav
// is the game's hit sound; REPLAY the desktop's replay runner and DATA its
// data folder.
//
// The waits for the page are generous, for a machine busy with other work;
// each ends as soon as what it waits for has happened.
"use strict";
const fs = require("fs");
const { runInChromium } = require("./chromium_run");
const { saveSession, desktopTrace } = require("./saved_session");

const [url, titleFile, pauseFile, hitFile, replay, dataFolder, englishTitleFile] = process.argv.slice(2);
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

// Waits until the screen's pixel at (x, y) is `rgb`, polling; whether it came.
async function waitForPixel(page, [x, y], rgb, seconds) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await page.waitForTimeout(100)) {
    const pixels = await screenPixels(page);
    const at = (y * kWidth + x) * 3;
    if (pixels[at] === rgb[0] && pixels[at + 1] === rgb[1] && pixels[at + 2] === rgb[2]) return true;
  }
  return false;
}

// The band of the screen the players walk in.
const kWalkBand = [[0, 280, kWidth, 60]];

// Whether the players' band changes within `ms`.
async function bandMoves(page, ms) {
  const before = await screenPixels(page);
  await page.waitForTimeout(ms);
  return differing(before, await screenPixels(page), kWalkBand) > 0;
}

// Whether the players' band comes to rest (still for half a second) by a
// stretch of half a second that begins within `withinMs`.
async function bandComesToRest(page, withinMs) {
  for (const end = Date.now() + withinMs; Date.now() <= end; )
    if (!(await bandMoves(page, 500))) return true;
  return false;
}

// Holds Player1's step-left key, lets `loseKeys` take the keyboard from the
// page, and tells whether the player walked while held and stopped after.
// A key left down walks the player on, a step a frame, for over two seconds
// to the end of the field, so the rest must begin within 0.8 s: time
// enough for the frame under way on a busy machine.
async function heldKeyLetGo(page, loseKeys) {
  await page.keyboard.down("KeyX");
  let walked = false;
  for (const end = Date.now() + 3000; !walked && Date.now() < end; ) walked = await bandMoves(page, 100);
  await loseKeys();
  const stopped = await bandComesToRest(page, 800);
  await page.keyboard.up("KeyX");
  return walked && stopped;
}

// The page as hidden or shown again, as a browser tells it when the tab changes.
const setHidden = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
  document.dispatchEvent(new Event("visibilitychange"));
}, hidden);

// Counts every picture the page puts on its canvas, with its moment.
function countPictures() {
  window.pictures = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    window.pictures.push(performance.now());
    return put.apply(this, args);
  };
}

// Stops the page's script for two seconds with Player1's step-right key
// held (the debugger's pause: no timer, no frame runs, as in a background
// tab a browser throttles), then lets it run for 0.6 s, the key still held,
// so that every frame draws a step. Tells whether the page really stood
// still, and went on after at its own pace: a picture for each frame of
// 50 ms, not the forty frames it missed run in a burst.
async function stalledAndBack(page) {
  const devtools = await page.context().newCDPSession(page);
  await page.keyboard.down("KeyC");
  const stoppedAt = await page.evaluate(() => performance.now());
  await devtools.send("Debugger.enable");
  await devtools.send("Debugger.pause");
  await page.waitForTimeout(2000);
  await devtools.send("Debugger.resume");
  await devtools.send("Debugger.disable");
  await devtools.detach();
  const resumedAt = await page.evaluate(() => performance.now());
  await page.waitForTimeout(600);
  await page.keyboard.up("KeyC");
  const seen = await page.evaluate(([stopped, resumed]) => ({
    stood: !window.pictures.some((t) => t > stopped + 200 && t < stopped + 1900),
    after: window.pictures.filter((t) => t >= resumed - 50 && t < resumed + 600).length,
  }), [stoppedAt, resumedAt]);
  console.log(`  stood still: ${seen.stood}; pictures in the 0.6 s after: ${seen.after}`);
  return seen.stood && seen.after >= 4 && seen.after <= 16;
}

async function tapKey(page, key, holdMs) {
  await page.keyboard.down(key);
  await page.waitForTimeout(holdMs);
  await page.keyboard.up(key);
}

// What the page's Web Audio starts, kept in window.sounds: each file's
// samples (channel 0) and rate, and each tone's frequency.
function listenToSounds() {
  window.sounds = { files: [], tones: [] };
  const startFile = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    window.sounds.files.push({ rate: this.buffer.sampleRate, samples: Array.from(this.buffer.getChannelData(0)),
                               running: this.context.state === "running" });
    return startFile.apply(this, args);
  };
  const startTone = OscillatorNode.prototype.start;
  OscillatorNode.prototype.start = function (...args) {
    window.sounds.tones.push(this.frequency.value);
    return startTone.apply(this, args);
  };
}

// A mono 16-bit PCM WAVE's rate and samples, as Web Audio holds them.
function wavSamples(file) {
  const bytes = fs.readFileSync(file);
  const data = bytes.indexOf("data", 12);
  const size = bytes.readUInt32LE(data + 4);
  const samples = [];
  for (let at = data + 8; at + 2 <= data + 8 + size; at += 2) samples.push(bytes.readInt16LE(at) / 32768);
  return { rate: bytes.readUInt32LE(24), samples };
}

// Player1 makes a ball (four presses of Z) and throws it at the right
// player, who stands face to face: the ball hits at once. Taps again until
// the ball is made, as the round's introduction may not be over yet.
async function makeAndThrow(page) {
  const beeped = () => page.evaluate(() => window.sounds.tones.includes(1000));
  for (const end = Date.now() + 15000; !(await beeped()) && Date.now() < end; ) {
    for (let press = 0; press < 4; ++press) {
      await tapKey(page, "KeyZ", 60);
      await page.waitForTimeout(90);
    }
    await page.waitForFunction(() => window.sounds.tones.includes(1000), null, { timeout: 1000 }).catch(() => {});
  }
  await tapKey(page, "KeyA", 60);
  await page.waitForFunction(() => window.sounds.files.length > 0, null, { timeout: 5000 }).catch(() => {});
  return page.evaluate(() => window.sounds);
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

runInChromium(async (browser, check, profile) => {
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
  await page.addInitScript(listenToSounds);
  await page.addInitScript(countPictures);
  await page.goto(url + "?trace");

  const title = fs.readFileSync(titleFile);
  const titleDiff = await waitForMatch(page, title, null, 15);
  check(titleDiff === 0, `the title after its stretch is the desktop's (${titleDiff} pixels differ)`);
  const fullScreen = () => page.evaluate(() => document.fullscreenElement !== null);
  await page.keyboard.press("F11");
  await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 10000 }).catch(() => {});
  const wentFull = await fullScreen();
  await page.keyboard.press("Alt+Enter");
  await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 10000 }).catch(() => {});
  check(wentFull && !(await fullScreen()), "F11 puts the page in full screen and Alt+Enter takes it out");

  // The controller's Start is Space: a match against Player2, its first round's introduction.
  await pressButton(page, kStartButton, 150);
  let leftTitle = false;
  for (const end = Date.now() + 10000; !leftTitle && Date.now() < end; await page.waitForTimeout(100))
    leftTitle = differing(await screenPixels(page), title, null) > 0;
  check(leftTitle, "the first controller's Start starts a match");
  // The round's introduction is over once Player1 stands on the field.
  check(await waitForPixel(page, [96, 355], [0, 0, 255], 30), "the first round began");

  const sounds = await makeAndThrow(page);
  const hit = wavSamples(hitFile);
  check(sounds.tones.includes(1000) && !sounds.tones.includes(880), `a ball made beeps (tones: ${sounds.tones})`);
  const played = sounds.files.map((f) => `${f.samples.length} samples at ${f.rate} Hz`).join(", ");
  check(sounds.files.length === 1 && sounds.files[0].running && sounds.files[0].rate === hit.rate &&
        sounds.files[0].samples.length === hit.samples.length &&
        sounds.files[0].samples.every((sample, at) => sample === hit.samples[at]),
        `the hit plays the hit's sound file once (${hit.samples.length} samples at ${hit.rate} Hz; played: ${played})`);
  check(await bandComesToRest(page, 5000), "the right player, knocked back, comes to rest");

  check(await heldKeyLetGo(page, () => page.evaluate(() => window.dispatchEvent(new Event("blur")))),
        "a key held as the page loses the keyboard is let go");
  check(await heldKeyLetGo(page, () => setHidden(page, true)), "a key held as the tab hides is let go");
  await setHidden(page, false);
  check(await stalledAndBack(page), "after two seconds stopped the game goes on at its pace, no burst of frames");
  check(await bandComesToRest(page, 800), "and no key is left down");

  await tapKey(page, "Space", 50);
  const pause = fs.readFileSync(pauseFile);
  const pauseDiff = await waitForMatch(page, pause, kPausePanel, 10);
  check(pauseDiff === 0, `the pause panel is the desktop's, the tab back (${pauseDiff} pixels differ)`);

  await tapKey(page, "Escape", 50); // abandons the match: back to the title
  const backDiff = await waitForMatch(page, title, null, 20);
  check(backDiff === 0, `ESC in the pause leads back to the title (${backDiff} pixels differ)`);

  // The session so far, saved as a recording: the desktop plays it to the
  // page's own trace, and ends it where the recording ends.
  const saved = await saveSession(page, profile);
  const desktop = desktopTrace(replay, dataFolder, saved.file, profile).split("\n").filter((line) => line);
  const pageLines = saved.trace.split("\n").filter((line) => line);
  const endLine = desktop.pop() || "";
  const endMs = Number((saved.text.trim().split("\n").pop() || "").split(" ")[0]);
  check(pageLines.some((line) => line.startsWith('{"ev":"frame"')) && desktop.join("\n") === pageLines.join("\n"),
        `the saved session replays on the desktop to the page's trace (${pageLines.length} lines in the page, ` +
        `${desktop.length} on the desktop)`);
  check(endLine === `{"ev":"exit","t":${endMs},"why":"end"}`, `and ends where the recording does (${endLine})`);
  await tapKey(page, "Escape", 50); // the farewell, then the end
  await page.waitForSelector("#end:not([hidden])", { timeout: 15000 }).catch(() => {});
  check(await page.isVisible("#play-again"), "after the farewell the page offers to play again");
  check(console_errors.length === 0, `nothing in the console: ${console_errors.join(" | ")}`);

  // The recording watched in the page, chosen with its file chooser: the
  // remote control's right arrow jumps five seconds at a time to its end.
  await page.goto(url);
  await page.setInputFiles("#watch-file", saved.file);
  await page.waitForURL(/watch=chosen/, { timeout: 10000 }).catch(() => {});
  await page.waitForSelector("#remote:not([hidden])", { timeout: 10000 }).catch(() => {});
  const watchedTitle = await waitForMatch(page, title, null, 15);
  check(watchedTitle === 0, `the recording watched shows the title (${watchedTitle} pixels differ)`);
  for (let jump = 0; jump * 5000 < endMs && !(await page.isVisible("#end:not([hidden])")); ++jump)
    await tapKey(page, "ArrowRight", 30);
  await page.waitForSelector("#end:not([hidden])", { timeout: 15000 }).catch(() => {});
  const endTitle = await page.textContent("#end-title").catch(() => "");
  check(endTitle === "The recording has ended.", `jumping on, the watched recording comes to its end (${endTitle})`);

  // English chosen: the page comes again with the English screens, and
  // keeps the choice.
  await page.goto(url);
  await Promise.all([page.waitForNavigation({ timeout: 10000 }).catch(() => {}), page.selectOption("#language", "en")]);
  const englishTitle = fs.readFileSync(englishTitleFile);
  const englishDiff = await waitForMatch(page, englishTitle, null, 15);
  check(englishDiff === 0, `English chosen, the title is the desktop's English title (${englishDiff} pixels differ)`);
  await page.goto(url);
  const keptDiff = await waitForMatch(page, englishTitle, null, 15);
  check(keptDiff === 0 && (await page.inputValue("#language")) === "en",
        `and the page keeps English when it comes again (${keptDiff} pixels differ)`);
});
