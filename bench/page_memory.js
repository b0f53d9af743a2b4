// The page's memory while it watches a long recording: the recording at
// `URL?watch=…` is jumped through to its end five seconds at a time (the
// game keeping its marks on the way), and the WebAssembly memory is read
// before and after; it only grows, so after is the most it took.
//
//   node page_memory.js URL JUMPS
"use strict";
const { launchChromium } = require("../tests/web/chromium_run");

const [url, jumpsText] = process.argv.slice(2);
const jumps = Number(jumpsText || 130);

(async () => {
  const chromium = await launchChromium();
  try {
    const page = await chromium.browser.newPage();
    await page.goto(url);
    await page.waitForFunction(() => typeof wasmMemory !== "undefined", null, { timeout: 60000 });
    await page.waitForTimeout(3000);
    const megabytes = () => page.evaluate(() => wasmMemory.buffer.byteLength / 1048576);
    const before = await megabytes();
    for (let i = 0; i < jumps; ++i) {
      await page.keyboard.press("ArrowRight");
      await page.waitForTimeout(50);
    }
    await page.waitForTimeout(2000);
    console.log(`WebAssembly memory: ${before.toFixed(1)} MB at the start, ${(await megabytes()).toFixed(1)} MB ` +
                `after ${jumps} jumps of five seconds`);
  } finally {
    await chromium.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
