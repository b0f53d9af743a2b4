// The session a page played, saved from its button, and the desktop's
// replay runner playing it: what the page's tests compare.
"use strict";
const { spawnSync } = require("child_process");
const fs = require("fs");
const path = require("path");

// Saves the session from the page's button; the recording's text, and the
// page's trace up to the same moment (a page opened with ?trace).
async function saveSession(page, folder) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save-session")]);
  const file = path.join(folder, "session.txt");
  await download.saveAs(file);
  const trace = await page.evaluate(() => FS.readFile("/saved-trace.jsonl", { encoding: "utf8" }));
  return { file, text: fs.readFileSync(file, "utf8"), trace };
}

// The desktop replay runner's trace of a recording, or why there is none.
function desktopTrace(replay, dataFolder, file, folder) {
  const traceFile = path.join(folder, "desktop-trace.jsonl");
  const run = spawnSync(replay, ["--data", dataFolder, "--trace", traceFile, file], { encoding: "utf8" });
  if (run.status !== 0) return `status ${run.status}: ${run.stderr}`;
  return fs.readFileSync(traceFile, "utf8");
}

module.exports = { saveSession, desktopTrace };
