// What the page's tests in headless Chromium share: Debian's Chromium with a
// profile of its own, and the checks, each told as it is made.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { chromium } = require("playwright-core");

// A fresh Chromium with a profile of its own; `options` adds to the
// context's or overrides them (a viewport, the display's pixel ratio, a
// touch screen). close() ends it and removes the profile.
async function launchChromium(options = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vuro-chromium-"));
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
    viewport: { width: 1100, height: 1000 },
    ...options,
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, profile, close };
}

// Runs `test(check)`, then ends the process: status 0 only when checks were
// made and every one passed.
function runChecks(test) {
  (async () => {
    const failures = [];
    let checks = 0;
    const check = (ok, what) => {
      ++checks;
      console.log((ok ? "ok: " : "FAILED: ") + what);
      if (!ok) failures.push(what);
    };
    await test(check);
    console.log(`${checks - failures.length} passed, ${failures.length} failed`);
    process.exit(failures.length || checks === 0 ? 1 : 0);
  })().catch((error) => { console.error(error); process.exit(1); });
}

// Runs `test(browser, check, profile)` in a fresh Chromium (with the
// context's `options`), under runChecks.
function runInChromium(test, options) {
  runChecks(async (check) => {
    const chromium = await launchChromium(options);
    try {
      await test(chromium.browser, check, chromium.profile);
    } finally {
      await chromium.close();
    }
  });
}

module.exports = { launchChromium, runChecks, runInChromium };
