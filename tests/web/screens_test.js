// The page on screens of every size, in headless Chromium driven by
// playwright-core: a 1080p monitor, a laptop, a phone held upright and
// sideways, a tablet held sideways. On each the picture shows as large as
// the room beside the strip (and the touch buttons) holds, and sharp: in a
// screen shot every game pixel is a solid block of display pixels, the
// blocks a whole number of pixels wide give or take one, and nothing
// blurred. Every control of the page can be reached, folded into the menu
// on a narrow screen; the touch buttons show on a touch screen only, one
// player's on a phone and both players' at the edges of a tablet, clear of
// the picture; the keys' labels read dark on light. The picture refits
// when the window changes size and in full screen.
//
//   node screens_test.js URL TITLE.rgb
//
// TITLE.rgb is the desktop's shot of the title as raw 512 × 424 RGB bytes:
// the page is shot once its title stands still.
"use strict";
const { spawnSync } = require("child_process");
const fs = require("fs");
const { launchChromium, runChecks } = require("./chromium_run");

const [url, titleFile] = process.argv.slice(2);
const kClientWidth = 532, kClientHeight = 444; // the canvas: the game screen in its sunken box
const kControls = ["#keys-button", "#full-screen", "#save-session", "#watch-button", "#play-friend", "#language"];
const kPlayerButtons = ["up", "left", "right", "make", "throw", "space", "escape"];

// `factor` bounds the picture's size in CSS pixels per canvas pixel; `pads`
// names the players whose touch buttons show.
const kScreens = [
  { name: "1080p monitor", viewport: { width: 1920, height: 969 }, ratio: 1, touch: false, factor: [2.0, 2.2],
    pads: [] },
  { name: "laptop", viewport: { width: 1280, height: 800 }, ratio: 1, touch: false, factor: [1.6, 1.8], pads: [] },
  { name: "laptop of twice the pixels", viewport: { width: 1280, height: 800 }, ratio: 2, touch: false,
    factor: [1.6, 1.8], pads: [] },
  { name: "phone upright", viewport: { width: 390, height: 844 }, ratio: 3, touch: true, factor: [0.72, 0.74],
    pads: [0] },
  { name: "phone sideways", viewport: { width: 844, height: 390 }, ratio: 3, touch: true, factor: [0.65, 0.85],
    pads: [0] },
  { name: "tablet sideways", viewport: { width: 1180, height: 820 }, ratio: 2, touch: true, factor: [1.3, 1.8],
    pads: [0, 1] },
];

// The canvas's own pixels, RGBA, read through base64.
async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const bytes = new Uint8Array(canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data.buffer);
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, "base64");
}

// The game screen's RGB out of the canvas's RGBA.
function gameScreen(rgba) {
  const at = 10; // the game screen in the canvas: its sunken box at 8, two pixels deep
  const rgb = Buffer.alloc(512 * 424 * 3);
  for (let y = 0; y < 424; ++y)
    for (let x = 0; x < 512; ++x)
      for (let c = 0; c < 3; ++c) rgb[(y * 512 + x) * 3 + c] = rgba[((y + at) * kClientWidth + x + at) * 4 + c];
  return rgb;
}

// Waits until the canvas shows the title after its stretch.
async function waitForTitle(page, title) {
  for (const end = Date.now() + 20000; Date.now() < end; await page.waitForTimeout(200))
    if (gameScreen(await canvasPixels(page)).equals(title)) return true;
  return false;
}

// The page as the display shows it, RGB, one display pixel each.
async function shot(page) {
  const png = await page.screenshot();
  const size = spawnSync("identify", ["-format", "%w %h", "png:-"], { input: png, encoding: "utf8" }).stdout;
  const [width, height] = size.split(" ").map(Number);
  const rgb = spawnSync("convert", ["png:-", "-depth", "8", "rgb:-"], { input: png, maxBuffer: 1 << 28 }).stdout;
  return { width, height, rgb };
}

// How many display pixels of the picture in the shot are not a game pixel
// enlarged: each display pixel must have the colour of the canvas pixel
// under its centre, or, where an edge between canvas pixels crosses it,
// the colour of either or a blend of the two: a seam one pixel wide.
function blurredPixels(screen, box, canvas) {
  const colourAt = (x, y) => [0, 1, 2].map((c) => canvas[(y * kClientWidth + x) * 4 + c]);
  const under = (at, size, count) => Math.max(0, Math.min(count - 1, Math.floor((at * count) / size)));
  // The canvas pixels under a display pixel's two edges along one side.
  const crossed = (at, size, count) => [...new Set([under(at + 0.5, size, count), under(at + 0.02, size, count),
                                                    under(at + 0.98, size, count)])];
  let wrong = 0;
  for (let y = 0; y < box.height; ++y)
    for (let x = 0; x < box.width; ++x) {
      const at = ((box.top + y) * screen.width + box.left + x) * 3;
      const seen = [screen.rgb[at], screen.rgb[at + 1], screen.rgb[at + 2]];
      const columns = crossed(x, box.width, kClientWidth), rows = crossed(y, box.height, kClientHeight);
      const straight = colourAt(columns[0], rows[0]);
      if (straight.every((value, c) => value === seen[c])) continue;
      const candidates = rows.flatMap((row) => columns.map((column) => colourAt(column, row)));
      const between = (c) => seen[c] >= Math.min(...candidates.map((k) => k[c])) &&
                             seen[c] <= Math.max(...candidates.map((k) => k[c]));
      if (candidates.length === 1 || ![0, 1, 2].every(between)) ++wrong;
    }
  return wrong;
}

// The canvas's box in display pixels, and in CSS pixels.
async function pictureBox(page) {
  return page.evaluate(() => {
    const box = document.getElementById("screen").getBoundingClientRect();
    const ratio = devicePixelRatio;
    return { css: box.toJSON(), left: box.left * ratio, top: box.top * ratio, width: box.width * ratio,
             height: box.height * ratio, ratio };
  });
}

// Whether two CSS boxes overlap.
const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// The picture's size and sharpness on `screen`.
async function checkPicture(page, check, screen) {
  const box = await pictureBox(page);
  const factor = box.css.width / kClientWidth;
  // Layout counts in 64ths of a CSS pixel: a tenth of a display pixel off is still on it.
  const whole = [box.left, box.top, box.width, box.height].every((v) => Math.abs(v - Math.round(v)) < 0.1);
  check(whole && Math.abs(box.width / box.height / (kClientWidth / kClientHeight) - 1) < 0.01 &&
        factor >= screen.factor[0] && factor <= screen.factor[1],
        `${screen.name}: the picture shows at ${factor.toFixed(3)}x (${box.width} x ${box.height} display pixels ` +
        `at ${box.left}, ${box.top}), whole pixels, within ${screen.factor.join(" to ")}x`);
  const barBottom = await page.evaluate(() => document.getElementById("bar").getBoundingClientRect().bottom);
  check(box.css.top >= barBottom - 0.01 && box.css.bottom <= screen.viewport.height + 0.01 &&
        box.css.left >= 0 && box.css.right <= screen.viewport.width + 0.01,
        `${screen.name}: the picture lies under the strip, inside the page`);
  const before = await canvasPixels(page);
  const seen = await shot(page);
  const still = before.equals(await canvasPixels(page));
  const rounded = { left: Math.round(box.left), top: Math.round(box.top), width: Math.round(box.width),
                    height: Math.round(box.height) };
  const wrong = blurredPixels(seen, rounded, before);
  check(still && wrong === 0, `${screen.name}: every game pixel is a sharp block in the shot ` +
        `(${wrong} display pixels of ${rounded.width * rounded.height} are neither a game pixel nor a seam)`);
  return factor;
}

// Every control of the page can be reached, and lies inside it: shown in
// the strip or, on a narrow screen, once the menu is open.
async function checkControls(page, check, screen) {
  const unreachable = [];
  for (const control of kControls) {
    if (!(await page.isVisible(control))) await page.click("#menu-button");
    const box = await page.locator(control).boundingBox();
    if (!box || box.x < 0 || box.y < 0 || box.x + box.width > screen.viewport.width ||
        box.y + box.height > screen.viewport.height) unreachable.push(control);
    await page.mouse.click(1, screen.viewport.height - 1); // a press elsewhere folds the menu again
  }
  check(unreachable.length === 0, `${screen.name}: every control can be reached (not: ${unreachable.join(" ")})`);
  await page.click("#keys-button");
  const keys = await page.locator("#keys").boundingBox();
  check(keys !== null && keys.x >= 0 && keys.x + keys.width <= screen.viewport.width &&
        keys.y + keys.height <= screen.viewport.height, `${screen.name}: the key table opens inside the page`);
  await page.click("#keys-button");
}

// The touch buttons of the players in `screen.pads`, and no others, clear
// of the picture: Player1's left of the right player's.
async function checkTouchButtons(page, check, screen) {
  const shown = await page.evaluate((names) => {
    const picture = document.getElementById("screen").getBoundingClientRect();
    const boxes = {};
    for (const button of document.querySelectorAll(".touch-key")) {
      const box = button.getBoundingClientRect();
      if (box.width > 0) boxes[button.id] = box.toJSON();
    }
    return { picture: picture.toJSON(), boxes, names };
  }, kPlayerButtons);
  const expected = screen.pads.flatMap((player) => kPlayerButtons.map((name) => `touch-${name}-${player}`));
  const ids = Object.keys(shown.boxes).sort();
  const clear = Object.values(shown.boxes).every((box) => !overlap(box, shown.picture) && box.height >= 44 &&
    box.left >= 0 && box.right <= screen.viewport.width && box.bottom <= screen.viewport.height);
  const sides = screen.pads.length < 2 ||
    kPlayerButtons.every((name) => shown.boxes[`touch-${name}-0`].right < shown.picture.left &&
                                   shown.boxes[`touch-${name}-1`].left > shown.picture.right);
  check(ids.join(" ") === expected.sort().join(" ") && clear && sides,
        `${screen.name}: the touch buttons shown are ${screen.pads.length ? "those of player " + screen.pads : "none"}, ` +
        `at least 44 px high, clear of the picture${screen.pads.length > 1 ? ", each set at its edge" : ""} ` +
        `(shown: ${ids.join(" ") || "none"})`);
}

// The contrast of two CSS colours, as WCAG counts it.
function contrast(a, b) {
  const luminance = (colour) => {
    const [r, g, b] = colour.match(/\d+(\.\d+)?/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

// Every key's label on the page reads clearly: dark on light, large enough.
async function checkKeyLabels(page, check) {
  const looks = await page.evaluate(() => Array.from(document.querySelectorAll("kbd"), (kbd) => {
    const style = getComputedStyle(kbd);
    return { text: kbd.textContent, color: style.color, background: style.backgroundColor,
             size: parseFloat(style.fontSize) };
  }));
  const faint = looks.filter((look) => contrast(look.color, look.background) < 7 || look.size < 13);
  check(looks.length > 0 && faint.length === 0,
        `every key's label reads clearly, contrast 7:1 or more at 13 px or more (faint: ${faint.map((l) => l.text)})`);
}

// The picture refits when the window changes size, and fills the screen in full screen.
async function checkRefit(page, check) {
  await page.setViewportSize({ width: 1000, height: 600 });
  await page.waitForTimeout(300);
  const smaller = await pictureBox(page);
  const barBottom = await page.evaluate(() => document.getElementById("bar").getBoundingClientRect().bottom);
  await page.keyboard.press("F11");
  await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 10000 }).catch(() => {});
  await page.waitForTimeout(300);
  const full = await pictureBox(page);
  const screenHeight = await page.evaluate(() => innerHeight);
  await page.keyboard.press("F11");
  check(Math.abs(smaller.css.top - barBottom) <= 1 && Math.abs(smaller.css.bottom - 600) <= 1 &&
        Math.abs(full.css.height - screenHeight) < 1 && full.css.top >= 0,
        `the picture refits to a window of 1000 x 600 (${smaller.css.width.toFixed(1)} x ` +
        `${smaller.css.height.toFixed(1)}) and fills the screen's height in full screen (${full.css.height.toFixed(1)} ` +
        `of ${screenHeight})`);
}

runChecks(async (check) => {
  const title = fs.readFileSync(titleFile);
  for (const screen of kScreens) {
    const chromium = await launchChromium({ viewport: screen.viewport, deviceScaleFactor: screen.ratio,
                                            isMobile: screen.touch, hasTouch: screen.touch });
    try {
      const page = chromium.browser.pages()[0] || (await chromium.browser.newPage());
      await page.goto(url);
      check(await waitForTitle(page, title), `${screen.name}: the title comes`);
      await checkPicture(page, check, screen);
      await checkTouchButtons(page, check, screen);
      await checkControls(page, check, screen);
      if (screen === kScreens[0]) await checkKeyLabels(page, check);
      if (screen === kScreens[1]) await checkRefit(page, check);
    } finally {
      await chromium.close();
    }
  }
});
