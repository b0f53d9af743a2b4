// What the page's tests in headless Chromium share: Debian's Chromium with a
// profile of its own, and the checks, each told as it is made.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { chromium } = require("playwright-core");

// Runs `test(browser, check, profile)` in a fresh Chromium, then ends the
// process: status 0 only when checks were made and every one passed.
function runInChromium(test) {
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
      await test(browser, check, profile);
    } finally {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
    console.log(`${checks - failures.length} passed, ${failures.length} failed`);
    process.exit(failures.length || checks === 0 ? 1 : 0);
  })().catch((error) => { console.error(error); process.exit(1); });
}

module.exports = { runInChromium };
