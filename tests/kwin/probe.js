// Test probe inside KWin: prints every window's frame when KWin first shows it and whenever it
// changes, with the time, so a test can see what the user would have seen: a window made fully
// transparent is "unseen" until its opacity is above 0 again ("seen").
var added = workspace.windowAdded || workspace.clientAdded;
function line(kind, w) {
  var g = w.frameGeometry;
  var caption = w.captionNormal !== undefined ? w.captionNormal : w.caption;
  print("tarvik-probe\t" + kind + "\t" + Date.now() + "\t" + caption + "\t" +
        [Math.round(g.x), Math.round(g.y), Math.round(g.width), Math.round(g.height)].join(" "));
}
added.connect(function(w) {
  line("added", w);
  if (w.opacity === 0) line("unseen", w);
  if (w.opacityChanged) w.opacityChanged.connect(function() { line(w.opacity > 0 ? "seen" : "unseen", w); });
  w.frameGeometryChanged.connect(function() { line("frame", w); });
  if (w.windowShown) w.windowShown.connect(function() { line("shown", w); });
});
