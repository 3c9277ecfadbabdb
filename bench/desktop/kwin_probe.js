// Runs inside KWin for the benchmark: prints a line for each window when KWin adds it, shows it,
// changes its frame or caption and lets it go, with KWin's time in milliseconds, so that the
// benchmark sees what the user would have seen and when. A new normal window is made the active
// one as it is added, as a desktop with a user at it does for the window the user just opened
// (a session without input devices gives the focus to nobody); one that starts minimised is left
// so (activating it would restore it). A window made fully transparent is "unseen" until its
// opacity is above 0 again ("seen").
var added = workspace.windowAdded || workspace.clientAdded;
var removed = workspace.windowRemoved || workspace.clientRemoved;

function line(kind, w) {
  var g = w.frameGeometry;
  var caption = w.captionNormal !== undefined ? w.captionNormal : w.caption;
  print("tarvik-bench\t" + kind + "\t" + Date.now() + "\t" + w.internalId + "\t" + caption + "\t" +
        [Math.round(g.x), Math.round(g.y), Math.round(g.width), Math.round(g.height)].join(" "));
}

added.connect(function(w) {
  // A Wayland window is added once it has its first frame to show; an X11 window (it has an X
  // id) is added as it is mapped, before it is shown, and says when by its windowShown signal.
  line(w.windowId ? "added-unshown" : "added", w);
  if (w.opacity === 0) line("unseen", w);
  if (w.opacityChanged) w.opacityChanged.connect(function() { line(w.opacity > 0 ? "seen" : "unseen", w); });
  w.frameGeometryChanged.connect(function() { line("frame", w); });
  w.captionChanged.connect(function() { line("caption", w); });
  if (w.windowShown) w.windowShown.connect(function() { line("shown", w); });
  if (w.normalWindow && !w.minimized) {
    if (workspace.activeWindow !== undefined) workspace.activeWindow = w;
    else workspace.activeClient = w;
  }
});
removed.connect(function(w) { line("removed", w); });
