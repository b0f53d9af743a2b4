// A match against the computer played by touch alone, on a phone held
// upright in headless Chromium (touch points sent through the DevTools
// protocol, several fingers at once): ▶ on the title chooses the
// computer's first grade and Space starts; a ball is made and thrown; one
// finger holds ◀ while another taps make, then slides off ◀ and the
// player stops; Space pauses and goes on, and ESC in the pause abandons the
// match. The session saved from the page's menu holds every press with the
// keyboard's key codes in the order the fingers made them, the page's trace
// shows what the game did, and the desktop's runner replays the recording
// to the page's own trace.
//
//   node touch_test.js URL REPLAY DATA
//
// REPLAY is the desktop's replay runner and DATA its data folder. Every
// wait is bounded and ends as soon as what it waits for has happened.
"use strict";
const { runInChromium } = require("./chromium_run");
const { saveSession, desktopTrace } = require("./saved_session");

const [url, replay, dataFolder] = process.argv.slice(2);
const kPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Fingers on the touch screen, each with an id of its own; every change
// sends the fingers still down, as a touch screen reports them.
class Fingers {
  constructor(page, devtools) {
    this.page = page;
    this.devtools = devtools;
    this.down = new Map(); // id → {x, y}
  }
  async centreOf(selector) {
    const box = await this.page.locator(selector).boundingBox();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }
  send(type) {
    const touchPoints = [...this.down].map(([id, at]) => ({ id, x: at.x, y: at.y, radiusX: 4, radiusY: 4 }));
    return this.devtools.send("Input.dispatchTouchEvent", { type, touchPoints });
  }
  async press(id, selector) {
    this.down.set(id, await this.centreOf(selector));
    await this.send("touchStart");
  }
  async slide(id, x, y) {
    this.down.set(id, { x, y });
    await this.send("touchMove");
  }
  async lift(id) {
    const lifted = this.down.get(id);
    this.down.delete(id);
    await this.devtools.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [{ id, ...lifted }] });
  }
  async tap(selector, holdMs = 80) {
    await this.press(9, selector);
    await this.page.waitForTimeout(holdMs);
    await this.lift(9);
  }
}

// Counts the page's beeps (the oscillator's 1 kHz tone): a ball made.
function countBeeps() {
  window.beeps = 0;
  const start = OscillatorNode.prototype.start;
  OscillatorNode.prototype.start = function (...args) {
    if (this.frequency.value === 1000) ++window.beeps;
    return start.apply(this, args);
  };
}

// The trace's events, parsed.
const events = (trace) => trace.split("\n").filter((line) => line).map((line) => JSON.parse(line));
// The recording's key presses, as "ms down NAME" and "ms up NAME".
const presses = (text) => text.split("\n").filter((line) => / (down|up) /.test(line))
  .map((line) => { const [ms, verb, key] = line.split(" "); return { ms: Number(ms), verb, key }; });

// The first press in `list` of `verb key` at or after `from`, or null.
const pressOf = (list, verb, key, from = 0) => list.find((p) => p.verb === verb && p.key === key && p.ms >= from) || null;

runInChromium(async (browser, check, profile) => {
  const page = browser.pages()[0] || (await browser.newPage());
  const consoleErrors = [];
  page.on("console", (m) => { if (m.type() === "error") consoleErrors.push(m.text()); });
  page.on("pageerror", (e) => consoleErrors.push(e.message));
  await page.addInitScript(countBeeps);
  await page.goto(url + "?trace");
  const devtools = await page.context().newCDPSession(page);
  const fingers = new Fingers(page, devtools);

  check(await page.isVisible("#touch-right-0") && (await page.textContent("#sound-hint")).includes("first touch") &&
        !(await page.isVisible("#touch-right-1")), "a phone shows Player1's touch buttons and says sound starts with a touch");
  await page.waitForTimeout(3500); // the title's stretch
  await fingers.tap("#touch-right-0", 100); // the computer's first grade
  await page.waitForTimeout(300);
  await fingers.tap("#touch-space-0");
  await page.waitForTimeout(9500); // the round's introduction

  for (const end = Date.now() + 15000; (await page.evaluate(() => window.beeps)) === 0 && Date.now() < end; ) {
    for (let press = 0; press < 4; ++press) {
      await fingers.tap("#touch-make-0", 60);
      await page.waitForTimeout(90);
    }
    await page.waitForFunction(() => window.beeps > 0, null, { timeout: 1000 }).catch(() => {});
  }
  await fingers.tap("#touch-throw-0", 60);
  await page.waitForTimeout(600);

  // Two fingers: one holds ◀, the other taps make, then the first slides
  // off ◀ onto the picture, still down, and lifts later.
  await fingers.press(1, "#touch-left-0");
  await page.waitForTimeout(500);
  await fingers.tap("#touch-make-0", 80);
  await page.waitForTimeout(300);
  const picture = await fingers.centreOf("#screen");
  await fingers.slide(1, picture.x, picture.y);
  const heldAfterSlide = await page.locator("#touch-left-0.held").count();
  await page.waitForTimeout(600);
  await fingers.lift(1);

  await fingers.tap("#touch-space-0"); // the pause
  await page.waitForTimeout(1500);
  await fingers.tap("#touch-space-0"); // goes on
  await page.waitForTimeout(1000);
  await fingers.tap("#touch-space-0");
  await page.waitForTimeout(500);
  await fingers.tap("#touch-escape-0"); // abandons the match
  await page.waitForTimeout(1500);

  await page.tap("#menu-button");
  const saved = await saveSession(page, profile);
  const keys = presses(saved.text);
  const trace = events(saved.trace);
  const frames = trace.filter((e) => e.ev === "frame");
  const round = trace.find((e) => e.ev === "round");

  // The title's ▶ is Player1's step right and the cursor key; Space starts
  // a match against the computer's first grade.
  const right = pressOf(keys, "down", "RIGHT");
  const space = pressOf(keys, "down", "SPACE");
  check(right && pressOf(keys, "down", "C") && space && right.ms < space.ms && round && round.cpu_level === 1,
        `▶ on the title chooses the computer's first grade and Space starts the match ` +
        `(round: ${JSON.stringify(round)})`);

  // A ball made with four presses of make (Z), thrown with throw (A).
  const thrown = pressOf(keys, "down", "A");
  const flying = thrown && frames.some((f) => f.t > thrown.ms && f.t < thrown.ms + 1000 && f.p[0].throw_timer > 0);
  check(trace.some((e) => e.ev === "beep") && flying,
        `make and throw make a ball (the beep) and throw it (Player1's throw_timer after A at ${thrown && thrown.ms})`);

  // The two fingers: X (and ←) down, Z down and up while X is held, X up
  // when the finger slid off; the player walked left while it was held and
  // stood after.
  const left = pressOf(keys, "down", "X", thrown ? thrown.ms : 0);
  const make = left && pressOf(keys, "down", "Z", left.ms);
  const madeUp = make && pressOf(keys, "up", "Z", make.ms);
  const leftUp = left && pressOf(keys, "up", "X", left.ms);
  const interleaved = left && make && madeUp && leftUp && madeUp.ms < leftUp.ms &&
                      pressOf(keys, "down", "LEFT", left.ms)?.ms === left.ms;
  const xAt = (ms) => (frames.filter((f) => f.t <= ms).pop() || frames[0]).p[0].x;
  const walked = leftUp && xAt(leftUp.ms) < xAt(left.ms);
  const stood = leftUp && xAt(leftUp.ms + 100) === xAt(leftUp.ms + 500);
  check(interleaved && walked && stood && heldAfterSlide === 0,
        `one finger holds ◀ while another taps make, and ◀ lets go as its finger slides off: X and LEFT down at ` +
        `${left && left.ms}, Z ${make && make.ms}–${madeUp && madeUp.ms}, X up at ${leftUp && leftUp.ms}; ` +
        `Player1 walked from x ${left && xAt(left.ms)} to ${leftUp && xAt(leftUp.ms)} and stood after`);

  // Space pauses (no frame for its length) and goes on; ESC in the second
  // pause leads back to the title.
  const spaces = keys.filter((p) => p.verb === "down" && p.key === "SPACE").map((p) => p.ms);
  const escape = pressOf(keys, "down", "ESC");
  const pausedFrames = spaces.length >= 4 ? frames.filter((f) => f.t > spaces[1] + 100 && f.t < spaces[2]).length : -1;
  const wentOn = spaces.length >= 4 && frames.some((f) => f.t > spaces[2] && f.t < spaces[3]);
  const titleAgain = escape && trace.some((e) => e.ev === "title" && e.t >= escape.ms);
  check(pausedFrames === 0 && wentOn && titleAgain,
        `Space pauses (${pausedFrames} frames in the pause) and goes on, and ESC in the pause leads back to the title ` +
        `(Space at ${spaces}, ESC at ${escape && escape.ms})`);

  const desktop = desktopTrace(replay, dataFolder, saved.file, profile).split("\n").filter((line) => line);
  desktop.pop(); // the runner's exit, where the recording ends
  const pageLines = saved.trace.split("\n").filter((line) => line);
  check(frames.length > 0 && desktop.join("\n") === pageLines.join("\n"),
        `the session played by touch replays on the desktop to the page's trace (${pageLines.length} lines in the ` +
        `page, ${desktop.length} on the desktop)`);
  check(consoleErrors.length === 0, `nothing in the console: ${consoleErrors.join(" | ")}`);
}, kPhone);
