// The page's side of the web host (src/hosts/web/web_host.cpp): the canvas,
// the sounds, full screen, and the page's word when the game ends or cannot
// start. The game's code calls these; they never call the game. The page
// around the picture: its strip of buttons, and on a touch screen the
// buttons that press the game's keys as the keyboard does.
"use strict";

const vuroHost = (() => {
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  let picture = null;
  let audio = null;
  const sounds = new Map(); // path → AudioBuffer, or null where the file cannot be played
  let playing = null;

  // The picture as large as the room left to it holds, counted in the
  // display's own pixels and rounded down to whole ones, as the desktop's
  // fit scale: the browser enlarges it pixelated, so every game pixel is a
  // sharp block a whole number of display pixels wide, give or take one.
  // Its edges, centred in the room, fall on whole display pixels too.
  function fit() {
    const layout = layOutPads();
    if (!picture) return;
    const ratio = window.devicePixelRatio || 1;
    const room = roomForPicture();
    const scale = Math.min((room.width * ratio) / picture.width, (room.height * ratio) / picture.height);
    const play = document.getElementById("play").getBoundingClientRect();
    const step = pixelStep(ratio);
    const across = centredLength(picture.width * scale, Math.round(play.width * ratio), step);
    const down = layout === "below" ? wholeSteps(picture.height * scale, step)
                                    : centredLength(picture.height * scale, Math.round(play.height * ratio), step);
    canvas.style.width = across / ratio + "px";
    canvas.style.height = down / ratio + "px";
  }
  // How many display pixels apart the whole CSS pixels fall: the browser
  // may round the picture's place to whole CSS pixels, so its edges lie on
  // those that are whole display pixels too (at a ratio of 2, every second
  // display pixel; at 1.5, every third).
  function pixelStep(ratio) {
    const whole = (step) => Math.abs(step / ratio - Math.round(step / ratio)) < 1e-6;
    for (let step = 1; step <= 64; ++step) if (whole(step)) return step;
    return 1;
  }
  // The longest length up to `most` display pixels in whole steps, at least one.
  const wholeSteps = (most, step) => Math.max(step, Math.floor(most / step + 1e-6) * step);
  // The longest length up to `most` display pixels, in whole steps, that
  // leaves the rest of `room` as two halves of whole steps: the two sides
  // of the picture when it is centred.
  function centredLength(most, room, step) {
    const longest = wholeSteps(most, step);
    const evenRest = (length) => (room - length) % (2 * step) === 0;
    return evenRest(longest) || longest === step ? longest : longest - step;
  }
  window.addEventListener("resize", fit);

  // The strip's menus: the key table and, on a narrow screen, the page's
  // buttons folded under Menu. A press anywhere else closes them; a button
  // pressed gives the keys back to the game.
  const bar = document.getElementById("bar");
  const keysPanel = document.getElementById("keys");
  function openKeys(open) {
    keysPanel.hidden = !open;
    document.getElementById("keys-button").setAttribute("aria-expanded", open);
  }
  function openMenu(open) {
    bar.classList.toggle("menu-open", open);
    document.getElementById("menu-button").setAttribute("aria-expanded", open);
  }
  document.getElementById("keys-button").addEventListener("click", () => openKeys(keysPanel.hidden));
  document.getElementById("menu-button").addEventListener("click", () => openMenu(!bar.classList.contains("menu-open")));
  bar.addEventListener("click", (event) => {
    const button = event.target.closest("button");
    if (button && button !== document.getElementById("play-friend")) button.blur();
  });
  window.addEventListener("pointerdown", (event) => {
    if (bar.contains(event.target)) return;
    openKeys(false);
    openMenu(false);
  });

  // On a touch screen (a coarse pointer, or the first touch) the page shows
  // buttons for the game: Player1's beside or under the picture, split
  // between the steps and the rest, for one player against the computer; on
  // a tablet held sideways, each player's whole set at an edge.
  let touchScreen = matchMedia("(pointer: coarse)").matches;
  window.addEventListener("touchstart", () => {
    if (touchScreen) return;
    touchScreen = true;
    fit();
  }, { capture: true, passive: true });
  const kTabletWidth = 900; // CSS pixels across, held sideways
  const kSidePad = 160; // room for two buttons beside the picture
  const kPadBelow = 230; // room for three rows of buttons under it
  function padLayout() {
    if (!touchScreen) return "none";
    if (window.innerWidth <= window.innerHeight) return "below";
    return window.innerWidth >= kTabletWidth ? "two-players" : "sides";
  }
  function roomForPicture() {
    const room = document.getElementById("play").getBoundingClientRect();
    const layout = padLayout();
    if (layout === "below") return { width: room.width, height: Math.max(1, room.height - kPadBelow) };
    if (layout === "none") return room;
    return { width: Math.max(1, room.width - 2 * kSidePad), height: room.height };
  }

  // Each button presses keys by their place on the keyboard, as a game
  // controller in the player's hands does: the player's own key, and with
  // the steps and up the cursor key too, so that the steps choose the
  // opponent on the title. The presses go to the game as the keyboard's.
  const kPlayerKeys = [
    { up: "KeyD", left: "KeyX", right: "KeyC", make: "KeyZ", throw: "KeyA" },
    { up: "Semicolon", left: "Period", right: "Slash", make: "IntlRo", throw: "Backslash" },
  ];
  function touchKey(name, keys, label, note, look) {
    const button = document.createElement("button");
    button.className = "touch-key" + (look ? " " + look : "");
    button.dataset.keys = keys.join(" ");
    button.id = "touch-" + name;
    button.textContent = label;
    if (note) button.appendChild(document.createElement("small")).textContent = note;
    return button;
  }
  function menuKeys(player) {
    return [touchKey("space-" + player, ["Space"], "Space", "start, pause", "menu-key"),
            touchKey("escape-" + player, ["Escape"], "Esc", "", "menu-key")];
  }
  function stepKeys(player) {
    const keys = kPlayerKeys[player];
    return [touchKey("up-" + player, [keys.up, "ArrowUp"], "▲", "up", "arrow wide"),
            touchKey("left-" + player, [keys.left, "ArrowLeft"], "◀", "", "arrow"),
            touchKey("right-" + player, [keys.right, "ArrowRight"], "▶", "", "arrow")];
  }
  function ballKeys(player) {
    const keys = kPlayerKeys[player];
    return [touchKey("make-" + player, [keys.make], "make"), touchKey("throw-" + player, [keys.throw], "throw")];
  }
  let laidOut = null;
  function layOutPads() {
    const layout = padLayout();
    document.body.classList.toggle("touch", layout !== "none");
    document.body.classList.toggle("pads-below", layout === "below");
    if (layout === laidOut) return layout;
    laidOut = layout;
    letGoOfEveryButton();
    const left = document.getElementById("pad-left");
    const right = document.getElementById("pad-right");
    right.className = "pad" + (layout === "two-players" ? " player-2" : "");
    if (layout === "two-players") {
      left.replaceChildren(...menuKeys(0), ...stepKeys(0), ...ballKeys(0));
      right.replaceChildren(...menuKeys(1), ...stepKeys(1), ...ballKeys(1));
    } else {
      left.replaceChildren(...(layout === "none" ? [] : stepKeys(0)));
      right.replaceChildren(...(layout === "none" ? [] : [...menuKeys(0), ...ballKeys(0)]));
    }
    if (layout !== "none") document.getElementById("sound-hint").textContent = "Sound starts with the first touch.";
    document.getElementById("keys-button").textContent = layout === "none" ? "Keys" : "How to play";
    return layout;
  }

  // Every finger on its own: a button is down while any finger holds it, and
  // a finger that slides off lets go of it (and presses the button it
  // slides onto).
  const fingerOn = new Map(); // pointerId → the button under it, or null
  const fingersOn = new Map(); // button → how many fingers hold it
  function pressKeys(button, down) {
    for (const code of button.dataset.keys.split(" "))
      window.dispatchEvent(new KeyboardEvent(down ? "keydown" : "keyup", { code, bubbles: true }));
  }
  function hold(button) {
    if (!button) return;
    const fingers = fingersOn.get(button) || 0;
    fingersOn.set(button, fingers + 1);
    if (fingers > 0) return;
    button.classList.add("held");
    pressKeys(button, true);
  }
  function release(button) {
    fingersOn.delete(button);
    button.classList.remove("held");
    pressKeys(button, false);
  }
  function letGo(button) {
    if (!button || !fingersOn.has(button)) return;
    const fingers = fingersOn.get(button) - 1;
    if (fingers > 0) fingersOn.set(button, fingers);
    else release(button);
  }
  // The buttons are laid out anew: the fingers on the old ones let go.
  function letGoOfEveryButton() {
    for (const button of [...fingersOn.keys()]) release(button);
    fingerOn.clear();
  }
  const touchKeyAt = (x, y) => document.elementFromPoint(x, y)?.closest(".touch-key") || null;
  for (const pad of document.querySelectorAll(".pad")) {
    pad.addEventListener("pointerdown", (event) => {
      const button = event.target.closest(".touch-key");
      if (!button) return;
      event.preventDefault();
      fingerOn.set(event.pointerId, button);
      hold(button);
    });
    pad.addEventListener("contextmenu", (event) => event.preventDefault());
    // A touch the page takes as its own: the browser, expecting no scroll,
    // goes on running the game's timers while the finger is down.
    pad.addEventListener("touchstart", (event) => event.preventDefault(), { passive: false });
  }
  window.addEventListener("pointermove", (event) => {
    if (!fingerOn.has(event.pointerId)) return;
    const under = touchKeyAt(event.clientX, event.clientY);
    if (under === fingerOn.get(event.pointerId)) return;
    letGo(fingerOn.get(event.pointerId));
    fingerOn.set(event.pointerId, under);
    hold(under);
  });
  for (const type of ["pointerup", "pointercancel"])
    window.addEventListener(type, (event) => {
      letGo(fingerOn.get(event.pointerId));
      fingerOn.delete(event.pointerId);
    });
  // Browsers let a page sound only after a press; a touch counts once the finger lifts.
  for (const type of ["pointerdown", "pointerup"]) window.addEventListener(type, () => vuroHost.startSound());

  // A RIFF WAVE of 8- or 16-bit PCM, or null.
  function decodeWav(bytes) {
    if (!bytes || bytes.length < 12) return null;
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const tag = (at) => String.fromCharCode(...bytes.subarray(at, at + 4));
    if (tag(0) !== "RIFF" || tag(8) !== "WAVE") return null;
    let format = null;
    for (let at = 12; at + 8 <= bytes.length; ) {
      const size = view.getUint32(at + 4, true);
      const body = at + 8;
      if (tag(at) === "fmt " && size >= 16) {
        format = {
          code: view.getUint16(body, true),
          channels: view.getUint16(body + 2, true),
          rate: view.getUint32(body + 4, true),
          bits: view.getUint16(body + 14, true),
        };
      } else if (tag(at) === "data" && format && format.code === 1 && format.channels > 0 &&
                 (format.bits === 8 || format.bits === 16) && format.rate >= 3000 && format.rate <= 384000) {
        const step = format.bits / 8;
        const frames = Math.floor(Math.min(size, bytes.length - body) / (step * format.channels));
        if (frames === 0) return null;
        const buffer = audio.createBuffer(format.channels, frames, format.rate);
        for (let channel = 0; channel < format.channels; ++channel) {
          const out = buffer.getChannelData(channel);
          for (let frame = 0; frame < frames; ++frame) {
            const sampleAt = body + (frame * format.channels + channel) * step;
            out[frame] = step === 2 ? view.getInt16(sampleAt, true) / 32768 : (bytes[sampleAt] - 128) / 128;
          }
        }
        return buffer;
      }
      at = body + size + (size & 1);
    }
    return null;
  }

  // A tone from the oscillator: the beep (1 kHz, 0.1 s) and the alert's ding.
  function tone(frequency, length, volume, dying) {
    if (!audio) return;
    const now = audio.currentTime;
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.frequency.value = frequency;
    gain.gain.setValueAtTime(0, now);
    gain.gain.linearRampToValueAtTime(volume, now + 0.005);
    if (dying) gain.gain.exponentialRampToValueAtTime(0.001, now + length);
    else gain.gain.setValueAtTime(volume, now + length - 0.005);
    gain.gain.linearRampToValueAtTime(0, now + length);
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start(now);
    oscillator.stop(now + length);
  }

  function showEnd(title, text) {
    document.getElementById("end-title").textContent = title;
    document.getElementById("end-text").textContent = text;
    document.getElementById("end").hidden = false;
  }

  document.getElementById("full-screen").addEventListener("click", () => vuroHost.switchFullScreen());
  document.getElementById("play-again").addEventListener("click", () => backToThePage());
  document.addEventListener("fullscreenchange", fit);

  // The session so far, as a replay script the desktop's programs play too.
  function saveSession() {
    if (typeof Module._vuro_save_session !== "function") return;
    Module._vuro_save_session();
    const text = FS.readFile("/saved-session.txt", { encoding: "utf8" });
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
    const moment = new Date().toISOString().replace(/[:.]/g, "-").slice(0, 19);
    link.download = "vurorudeva-session-" + moment + ".txt";
    link.click();
    URL.revokeObjectURL(link.href);
  }
  document.getElementById("save-session").addEventListener("click", (event) => {
    saveSession();
    event.target.blur();  // the keys go on playing the game
  });

  // A recording chosen here is watched in a page of its own, from the start.
  document.getElementById("watch-button").addEventListener("click", () => {
    document.getElementById("watch-file").click();
  });
  document.getElementById("watch-file").addEventListener("change", async (event) => {
    const file = event.target.files[0];
    if (!file) return;
    sessionStorage.setItem("vuroWatch", await file.text());
    location.assign(location.pathname + "?watch=chosen");
  });

  // Playing a friend: the page comes again as ?room=new (a room of its own)
  // or ?room=CODE (the friend's), with the relay the address names, if any.
  const kDefaultRelayPort = 29171;
  const pageOptions = new URLSearchParams(location.search);
  const friendPanel = document.getElementById("friend-panel");
  const joinCode = document.getElementById("join-code");
  function playAFriend(room) {
    const next = new URLSearchParams({ room });
    if (pageOptions.has("relay")) next.set("relay", pageOptions.get("relay"));
    location.assign(location.pathname + "?" + next);
  }
  function backToThePage() {
    const next = new URLSearchParams();
    if (pageOptions.has("relay")) next.set("relay", pageOptions.get("relay"));
    location.assign(location.pathname + (next.toString() ? "?" + next : ""));
  }
  document.getElementById("play-friend").addEventListener("click", (event) => {
    friendPanel.hidden = !friendPanel.hidden;
    if (!friendPanel.hidden) joinCode.focus();
    else event.target.blur();
  });
  document.getElementById("make-room").addEventListener("click", () => playAFriend("new"));
  friendPanel.addEventListener("submit", (event) => {
    event.preventDefault();
    if (joinCode.value.trim()) playAFriend(joinCode.value.trim());
  });
  // A code typed in is the field's, not the game's: the keys stop at the
  // window, before the game's own listener there, and type as usual.
  for (const type of ["keydown", "keyup"])
    window.addEventListener(type, (event) => { if (event.target === joinCode) event.stopImmediatePropagation(); }, true);

  // The relay's WebSocket: the page's own host and port (a relay serving the
  // page with --web), or ?relay=HOST[:PORT]; wss:// for a page over https.
  function relayAddress() {
    const given = pageOptions.get("relay");
    const place = given === null ? location.host : /:\d+$/.test(given) ? given : given + ":" + kDefaultRelayPort;
    try {
      return new URL((location.protocol === "https:" ? "wss://" : "ws://") + place + "/relay").href;
    } catch (notAnAddress) {
      return null;
    }
  }

  // While the game finds the friend: what happens, and a way to give up
  // (the Cancel button or ESC), which the game asks about now and then.
  let gaveUp = false;
  const finding = document.getElementById("finding");
  function giveUp() {
    gaveUp = true;
    document.getElementById("cancel-finding").disabled = true;
  }
  document.getElementById("cancel-finding").addEventListener("click", giveUp);
  document.getElementById("finding-back").addEventListener("click", backToThePage);
  window.addEventListener("keydown", (event) => {
    if (!finding.hidden && event.code === "Escape") giveUp();
  });
  function findingSays(text) {
    document.getElementById("finding-what").textContent = text;
  }
  function startFinding(room) {
    document.getElementById("loading").hidden = true;
    canvas.hidden = true;
    finding.hidden = false;
    findingSays(room === "new" ? "Opening a room at the relay…" : "Joining the room " + room + "…");
  }
  document.getElementById("copy-code").addEventListener("click", () => {
    const code = document.getElementById("room-code");
    getSelection().selectAllChildren(code);
    if (navigator.clipboard) navigator.clipboard.writeText(code.textContent).catch(() => document.execCommand("copy"));
    else document.execCommand("copy");
  });
  // "the relay could not be reached" as the page writes it.
  const sentence = (words) => words.charAt(0).toUpperCase() + words.slice(1) + ".";

  // The recording the page's address names: ?watch=chosen (the file chooser's),
  // or the address of a recording beside the page.
  async function recordingToWatch(source) {
    if (source === "chosen") return sessionStorage.getItem("vuroWatch");
    const answer = await fetch(new URL(source, location.href));
    if (!answer.ok) throw new Error(source + ": " + answer.status + " " + answer.statusText);
    return answer.text();
  }

  // The screens' language, kept in the page's local storage: a choice
  // loads the page again in it. Japanese, the game's own, unless chosen.
  const kLanguageKey = "vurorudeva-language";
  const languageChoice = document.getElementById("language");
  function chosenLanguage() {
    try {
      return localStorage.getItem(kLanguageKey) === "en" ? "en" : "ja";
    } catch (storageRefused) {
      return "ja";
    }
  }
  languageChoice.value = chosenLanguage();
  languageChoice.addEventListener("change", () => {
    try {
      localStorage.setItem(kLanguageKey, languageChoice.value);
    } catch (storageRefused) {
      return;
    }
    location.reload();
  });

  return {
    // Loads the game with the page's options: ?watch=… plays a recording,
    // ?trace writes the replay runner's trace into the page's files.
    async start() {
      const options = pageOptions;
      fit();
      if (options.has("trace")) Module.arguments.push("--trace", "/trace.jsonl");
      Module.arguments.push("--language", chosenLanguage());
      if (options.has("room")) {
        const relay = relayAddress();
        if (!relay) return vuroHost.fatal("To play a friend, name the relay as ?relay=HOST:PORT.");
        Module.arguments.push("--room", options.get("room"), "--relay", relay);
        startFinding(options.get("room"));
      }
      if (options.has("watch")) {
        let text = null;
        try {
          text = await recordingToWatch(options.get("watch"));
        } catch (failure) {
          vuroHost.fatal("This recording cannot be watched: " + failure.message);
          return;
        }
        if (text === null) return vuroHost.fatal("There is no recording to watch.");
        Module.preRun.push(() => FS.writeFile("/watch.txt", text));
        Module.arguments.push("--watch", "/watch.txt");
        document.getElementById("remote").hidden = false;
      }
      const script = document.createElement("script");
      script.src = "vurorudeva.js";
      document.body.appendChild(script);
    },
    showWindow(width, height) {
      canvas.width = width;
      canvas.height = height;
      picture = context.createImageData(width, height);
      document.getElementById("loading").hidden = true;
      fit();
    },
    // The client area's pixels, 0x00BBGGRR each: in memory R, G, B and a
    // byte the canvas takes as its opacity, made opaque here.
    present(pixels, width, height) {
      const data = picture.data;
      data.set(pixels);
      for (let at = 3; at < data.length; at += 4) data[at] = 255;
      context.putImageData(picture, 0, 0);
    },
    // Browsers let a page sound only after the player has done something.
    startSound() {
      if (!audio) audio = new AudioContext();
      if (audio.state === "suspended") audio.resume();
    },
    // The file cuts the one playing; one that cannot be played sounds the alert.
    playWav(path, bytes) {
      if (!audio) return;
      if (!sounds.has(path)) sounds.set(path, decodeWav(bytes));
      if (playing) playing.stop();
      playing = null;
      const buffer = sounds.get(path);
      if (!buffer) {
        tone(880, 0.2, 0.3, true);
        tone(1760, 0.2, 0.15, true);
        return;
      }
      playing = audio.createBufferSource();
      playing.buffer = buffer;
      playing.connect(audio.destination);
      playing.start();
    },
    beep() {
      tone(1000, 0.1, 0.25, false);
    },
    switchFullScreen() {
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      else document.getElementById("play").requestFullscreen().catch(() => {});
    },
    // The game asks whether its player gave up finding the friend.
    gaveUp() {
      return gaveUp;
    },
    roomOpen(code) {
      findingSays("Your room is open.");
      document.getElementById("room-code").textContent = code;
      document.getElementById("room-made").hidden = false;
    },
    joining(code) {
      findingSays("Joining the room " + code + "…");
    },
    // No game: why, or back to the page for a player who gave up.
    noGame(why) {
      if (gaveUp) return backToThePage();
      findingSays(sentence(why));
      document.getElementById("room-made").hidden = true;
      document.getElementById("cancel-finding").hidden = true;
      document.getElementById("finding-back").hidden = false;
    },
    // The game starts: who plays which player, with either key set of the
    // keyboard, and who chooses the opponent.
    playingOnline(host, delayMs) {
      finding.hidden = true;
      canvas.hidden = false;
      const line = document.getElementById("online-line");
      line.textContent = "Playing a friend through the relay: you play " +
        (host ? "Player1 (blue), your friend the right player (red)" : "the right player (red), your friend Player1 (blue)") +
        ". Either key set plays your player; " + (host ? "you choose" : "your friend chooses") +
        " the opponent. " + (delayMs > 0 ? "Keys take effect after " + delayMs + " ms on both sides."
          : "Your keys take effect at once; the game corrects what your friend's keys change when they come.");
      line.hidden = false;
      fit();
    },
    // `online` says how a game with a friend ended.
    ended(why, online) {
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      const titles = { close: "The game was closed.", end: online ? "The game with your friend has ended." : "The recording has ended." };
      showEnd(titles[why] || "まったね～！！  The game has ended.", online ? sentence(online) : "Thank you for playing.");
    },
    fatal(message) {
      document.getElementById("loading").hidden = true;
      showEnd("The game cannot start.", message);
    },
  };
})();
