// Runs inside KWin: reports the windows and their changes to Tarvik 32 over the session bus and
// carries out the program's requests. One script for KWin 5.27 and 6: every name that differs
// between them is looked up before it is used.
//
// The program is found at its bus name once, to say hello; its answer names the program's own
// connection, and every later call goes to that connection alone, so that nothing reaches a
// process that takes the name after the program has ended. Everything the program learns comes
// as arguments of its methods, and its requests come back as the reply to "Requests", which it
// holds until it has something to ask (at most a few seconds). A script whose program stops
// answering unloads itself. No text from a window ever becomes part of a script.
"use strict";

var SERVICE = "org.example.Tarvik32";
var PATH = "/KWinScript";
var IFACE = "org.example.Tarvik32.KWinScript";
// The protocol between this script and the program; the program refuses a script of another.
var PROTOCOL = 3;
// How long the script waits for the program to answer its hello or a "Requests" call before it
// takes the program for gone; the program answers a held call within 5 s.
var PROGRAM_SILENCE_MS = 8000;
// How long a new window is kept unseen at most while the program decides whether it places it:
// the program says (50 ms), within these bounds.
var HOLD_MS_MOST = 5000;

var windowAdded = workspace.windowAdded || workspace.clientAdded;
var windowRemoved = workspace.windowRemoved || workspace.clientRemoved;
var windowActivated = workspace.windowActivated || workspace.clientActivated;

// Maximised state by window id, for KWin versions without a maximizeMode property.
var maximized = {};
var windowsById = {};
// Set once the program has stopped the script, or has gone: nothing more is sent.
var stopped = false;
// From the program's answer to hello: its unique bus name, the name KWin knows this script by
// and the token its "Requests" calls carry.
var program = null;
var pluginName = "";
var token = "";
// With quick placement the program asks that a new window be kept unseen (opacity 0) until it
// has decided on it ("show"), for holdMs at most. A hold that runs out while the program has not
// answered at all pauses holding until it answers again: a program that does not answer holds
// nothing back. The program decides only on the window in front, so in a burst of new windows
// some are never decided on; their holds running out while the program answers for the others
// is no sign of a program gone quiet.
var holding = false;
var holdMs = 50;
var holdPaused = false;
// How many times the program has answered the "Requests" call.
var answers = 0;
// Window id -> {window, opacity before, timer, the frame the program asked for, decided,
// the program's answers when the hold began}.
var held = {};

function idOf(w) { return String(w.internalId); }

function activeWindow() {
  var w = workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient;
  return w ? w : null;
}

function windowList() {
  if (typeof workspace.windowList === "function") return workspace.windowList();
  if (typeof workspace.clientList === "function") return workspace.clientList();
  return workspace.stackingOrder || [];
}

function isMaximized(w) {
  if (typeof w.maximizeMode === "number") return w.maximizeMode === 3;
  var known = maximized[idOf(w)];
  return known === true;
}

function call(method, args) {
  if (stopped || program === null) return;
  var callArgs = [program, PATH, IFACE, method].concat(args);
  callDBus.apply(null, callArgs);
}

// Everything the program keeps of a window, in one call. Numbers go as integers in strings
// so that their D-Bus type does not depend on how the script engine converts a number.
function report(w) {
  var g = w.frameGeometry;
  var xid = (typeof w.windowId === "number") ? w.windowId : 0;
  // The title as the program set it: KWin adds " <2>" to the caption of a second window of the same title.
  var title = w.captionNormal !== undefined ? w.captionNormal : w.caption;
  call("Window", [idOf(w), String(title || ""), String(w.resourceClass || ""), String(w.resourceName || ""),
                  String(w.pid || 0), String(xid),
                  [w.normalWindow ? 1 : 0, w.minimized ? 1 : 0, isMaximized(w) ? 1 : 0].join(" "),
                  [Math.round(g.x), Math.round(g.y), Math.round(g.width), Math.round(g.height)].join(" ")]);
}

function reportActive() {
  var w = activeWindow();
  call("Active", [w ? idOf(w) : ""]);
}

function primaryRect() {
  var r = null;
  if (workspace.screenOrder && workspace.screenOrder.length > 0) {
    r = workspace.screenOrder[0].geometry;
  } else if (workspace.screens && workspace.screens.length > 0) {
    r = workspace.screens[0].geometry;
  } else {
    r = workspace.clientArea(KWin.ScreenArea, 0, 1);
  }
  return [Math.round(r.x), Math.round(r.y), Math.round(r.width), Math.round(r.height)].join(" ");
}

function reportScreen() { call("Screen", [primaryRect()]); }

var cursorSent = null;
function reportCursor() {
  var p = workspace.cursorPos;
  var text = Math.round(p.x) + " " + Math.round(p.y);
  if (text === cursorSent) return;
  cursorSent = text;
  call("Cursor", [text]);
}

function follow(w) {
  var id = idOf(w);
  if (windowsById[id]) return;
  windowsById[id] = w;
  var again = function() { report(w); };
  ["captionChanged", "frameGeometryChanged", "minimizedChanged", "windowClassChanged",
   "normalWindowChanged"].forEach(function(name) {
    if (w[name] && typeof w[name].connect === "function") w[name].connect(again);
  });
  if (w.clientMaximizedStateChanged) {
    w.clientMaximizedStateChanged.connect(function(c, h, v) {
      if (typeof h === "boolean") maximized[id] = h && v;
      else if (typeof h === "number") maximized[id] = h === 3;
      report(w);
    });
  }
  if (w.maximizedChanged) w.maximizedChanged.connect(again);
}

function hold(w) {
  if (!holding || holdPaused || stopped || program === null || !w.normalWindow || w.minimized) return;
  var id = idOf(w);
  var timer = new QTimer();
  timer.singleShot = true;
  timer.interval = holdMs;
  timer.timeout.connect(function() {
    if (!held[id]) return;
    // No word at all from the program in time (not a frame that is slow to come, nor a window
    // the program has not had in front): holding pauses.
    if (!held[id].decided && answers === held[id].answersBefore) holdPaused = true;
    release(id, true);
  });
  held[id] = {window: w, opacity: w.opacity, timer: timer, asked: null, decided: false, answersBefore: answers};
  w.frameGeometryChanged.connect(function() { releaseWhenPlaced(id); });
  w.opacity = 0;
  timer.start();
}

// A held window the program has decided on is shown once its frame is the one the program asked
// for (a Wayland client takes a moment to draw itself at a new size).
function releaseWhenPlaced(id) {
  var h = held[id];
  if (!h || !h.decided) return;
  var g = h.window.frameGeometry, a = h.asked;
  if (a === null || (Math.round(g.x) === a.x && Math.round(g.y) === a.y && Math.round(g.width) === a.width &&
                     Math.round(g.height) === a.height)) {
    release(id, true);
  }
}

// Ends the hold of a window; it is shown again unless it is going (`show` false).
function release(id, show) {
  var h = held[id];
  if (!h) return;
  delete held[id];
  h.timer.stop();
  if (show) h.window.opacity = h.opacity;
}

function releaseAll() {
  Object.keys(held).forEach(function(id) { release(id, true); });
}

// A window the program may place before its first frame is shown: reported at once, and held
// unseen while the program decides.
windowAdded.connect(function(w) {
  follow(w);
  hold(w);
  report(w);
});
windowRemoved.connect(function(w) {
  var id = idOf(w);
  release(id, false);
  delete windowsById[id];
  delete maximized[id];
  call("Removed", [id]);
});
windowActivated.connect(function() { reportActive(); });
if (workspace.clientMaximizeSet) {
  workspace.clientMaximizeSet.connect(function(c, h, v) {
    maximized[idOf(c)] = h && v;
    report(c);
  });
}
["screensChanged", "screenOrderChanged", "numberScreensChanged", "screenResized", "virtualScreenGeometryChanged"]
    .forEach(function(name) {
      if (workspace[name] && typeof workspace[name].connect === "function") workspace[name].connect(reportScreen);
    });

// While the program follows the pointer, it is reported when it has moved, at most ten times a
// second; otherwise no timer runs.
var cursorTimer = new QTimer();
cursorTimer.interval = 100;
cursorTimer.timeout.connect(reportCursor);

function followCursor(on) {
  if (!on) {
    cursorTimer.stop();
    return;
  }
  // The program forgets the pointer when it stops following: the first report goes in any case.
  cursorSent = null;
  reportCursor();
  if (!cursorTimer.active) cursorTimer.start();
}

function findWindow(id) { return windowsById[id] || null; }

function restore(w) {
  if (w.minimized) w.minimized = false;
  if (isMaximized(w)) w.setMaximize(false, false);
  report(w);
}

function carryOut(request) {
  var parts = request.split("\t");
  var w = findWindow(parts[1]);
  if (parts[0] === "move" && w && parts.length === 6) {
    var frame = {x: parseInt(parts[2], 10), y: parseInt(parts[3], 10),
                 width: parseInt(parts[4], 10), height: parseInt(parts[5], 10)};
    if (held[parts[1]]) held[parts[1]].asked = frame;
    w.frameGeometry = frame;
  } else if (parts[0] === "minimize" && w) {
    w.minimized = true;
  } else if (parts[0] === "restore" && w) {
    restore(w);
  } else if (parts[0] === "activate" && w) {
    if (w.minimized) w.minimized = false;
    if (workspace.activeWindow !== undefined) workspace.activeWindow = w;
    else workspace.activeClient = w;
  } else if (parts[0] === "report") {
    windowList().forEach(function(each) { follow(each); report(each); });
    reportActive();
    reportScreen();
    reportCursor();
    // Every window there is has been told: the program lets go of the others.
    call("Reported", []);
  } else if (parts[0] === "show") {
    if (held[parts[1]]) {
      held[parts[1]].decided = true;
      releaseWhenPlaced(parts[1]);
    }
  } else if (parts[0] === "hold") {
    holding = parts[1] === "on";
    var ms = parseInt(parts[2], 10);
    if (ms > 0) holdMs = Math.min(ms, HOLD_MS_MOST);
    if (!holding) releaseAll();
  } else if (parts[0] === "cursor") {
    followCursor(parts[1] === "on");
  } else if (parts[0] === "stop") {
    stop(false);
  }
}

// Nothing more is sent or done; when the program has gone without a word, the script also
// takes itself out of KWin.
function stop(unload) {
  if (stopped) return;
  stopped = true;
  releaseAll();
  cursorTimer.stop();
  silence.stop();
  if (unload && pluginName !== "") {
    callDBus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript", pluginName);
  }
}

// KWin calls back only on an answer: a program that ended (or hangs) is noticed by its silence.
var silence = new QTimer();
silence.singleShot = true;
silence.interval = PROGRAM_SILENCE_MS;
silence.timeout.connect(function() { stop(true); });

// Asks the program for its next requests; the program answers when it has some (or after a
// while with none), and the script asks again. A failed call (the program gone) ends the loop.
function ask() {
  if (stopped) return;
  silence.start();
  callDBus(program, PATH, IFACE, "Requests", token, function(requests) {
    silence.stop();
    // The program answers: it decides on new windows again.
    ++answers;
    holdPaused = false;
    if (!Array.isArray(requests) && typeof requests !== "object") return;
    for (var i = 0; i < requests.length; ++i) carryOut(String(requests[i]));
    ask();
  });
}

silence.start();
callDBus(SERVICE, PATH, IFACE, "Hello", String(PROTOCOL), windowAdded === workspace.windowAdded ? "6" : "5",
         function(name, plugin, key) {
  silence.stop();
  if (stopped || program !== null) return;
  pluginName = String(plugin || "");
  token = String(key || "");
  // Only a unique bus name (":1.42") is taken: no later owner of a name can stand behind it.
  if (typeof name !== "string" || name.charAt(0) !== ":") {
    stop(true);
    return;
  }
  program = name;
  ask();
});
