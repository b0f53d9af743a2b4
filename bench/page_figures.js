// What the page costs in headless Chromium: the share of a core its
// renderer's main thread is busy, and the time between animation frames
// (mean and 99th percentile), for `SECONDS` on the title, then as long in
// a round (a match against Player2, nobody pressing).
//
//   node page_figures.js URL SECONDS
"use strict";
const { launchChromium } = require("../tests/web/chromium_run");

const [url, secondsText] = process.argv.slice(2);
const seconds = Number(secondsText || 60);

// The busy time of the page's main thread over `ms`, and the frames' gaps.
async function measure(page, session, ms) {
  await page.evaluate(() => {
    // A measure of its own: the last one's frames stop being counted.
    const gaps = (window.frameGaps = []);
    let last = performance.now();
    const frame = (now) => {
      gaps.push(now - last);
      last = now;
      if (window.frameGaps === gaps) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  const busy = async () =>
    (await session.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  const before = await busy();
  await page.waitForTimeout(ms);
  const after = await busy();
  const gaps = (await page.evaluate(() => window.frameGaps)).sort((a, b) => a - b);
  const mean = gaps.reduce((sum, gap) => sum + gap, 0) / gaps.length;
  const p99 = gaps[Math.min(gaps.length - 1, Math.floor(gaps.length * 0.99))];
  return { cpu: ((after - before) * 1000) / ms, mean, p99, frames: gaps.length };
}

function say(what, figures) {
  console.log(`${what}: main thread ${(figures.cpu * 100).toFixed(1)} % of a core; frames ` +
              `${figures.mean.toFixed(2)} ms apart on average, 99th percentile ${figures.p99.toFixed(2)} ms ` +
              `(${figures.frames} frames)`);
}

(async () => {
  const chromium = await launchChromium();
  try {
    const page = await chromium.browser.newPage();
    const session = await page.context().newCDPSession(page);
    await session.send("Performance.enable");
    await page.goto(url);
    await page.waitForFunction(() => document.getElementById("screen").width > 0, null, { timeout: 60000 });
    await page.waitForTimeout(6000);  // the loading screen and the title's stretch
    say("title", await measure(page, session, seconds * 1000));
    await page.keyboard.down("Space");
    await page.waitForTimeout(100);
    await page.keyboard.up("Space");
    await page.waitForTimeout(4000);  // the round's introduction
    say("round", await measure(page, session, seconds * 1000));
  } finally {
    await chromium.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
