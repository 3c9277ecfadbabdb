// Runs inside KWin: reports the windows and their changes to Tarvik 32 over the session bus and
// carries out the program's requests. One script for KWin 5.27 and 6: every name that differs
// between them is looked up before it is used.
//
// The program is reached at a bus name of its own; everything it learns comes as arguments of
// its methods, and its requests come back as the reply to "Requests", which it holds until it
// has something to ask. No text from a window ever becomes part of a script.
"use strict";

var SERVICE = "org.example.Tarvik32";
var PATH = "/KWinScript";
var IFACE = "org.example.Tarvik32.KWinScript";
// The protocol between this script and the program; the program refuses a script of another.
var PROTOCOL = 2;

var windowAdded = workspace.windowAdded || workspace.clientAdded;
var windowRemoved = workspace.windowRemoved || workspace.clientRemoved;
var windowActivated = workspace.windowActivated || workspace.clientActivated;

// Maximised state by window id, for KWin versions without a maximizeMode property.
var maximized = {};
var windowsById = {};
// Set once the program has stopped the script (or it is replaced): nothing more is sent.
var stopped = false;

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
  if (stopped) return;
  var callArgs = [SERVICE, PATH, IFACE, method].concat(args);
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

// A window the program may place before its first frame is shown: reported at once.
windowAdded.connect(function(w) {
  follow(w);
  report(w);
});
windowRemoved.connect(function(w) {
  var id = idOf(w);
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
    w.frameGeometry = {x: parseInt(parts[2], 10), y: parseInt(parts[3], 10),
                       width: parseInt(parts[4], 10), height: parseInt(parts[5], 10)};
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
  } else if (parts[0] === "cursor") {
    followCursor(parts[1] === "on");
  } else if (parts[0] === "stop") {
    stopped = true;
    cursorTimer.stop();
  }
}

// Asks the program for its next requests; the program answers when it has some (or after a
// while with none), and the script asks again. A failed call (the program gone) ends the loop.
function ask() {
  if (stopped) return;
  callDBus(SERVICE, PATH, IFACE, "Requests", function(requests) {
    if (!Array.isArray(requests) && typeof requests !== "object") return;
    for (var i = 0; i < requests.length; ++i) carryOut(String(requests[i]));
    ask();
  });
}

call("Hello", [String(PROTOCOL), windowAdded === workspace.windowAdded ? "6" : "5"]);
ask();
