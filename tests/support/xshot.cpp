// tarvik_xshot <display> <out.png> [X,Y,W,H]: saves what the X display shows, or the rectangle
// given of it, so that a test or a developer can look at the screen.
#include <xcb/xcb.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Asks the X server for the whole root window of the first screen, copies the reply row by row
// into a QImage, cuts out the rectangle if one was given and saves the result as PNG. The
// rectangle is parsed only after the screen has been read. Wrong arguments end with status 2, a
// failed connection, read or write with 1.
int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s <display> <out.png> [X,Y,W,H]\n", argv[0]);
    return 2;
  }
  xcb_connection_t* c = xcb_connect(argv[1], nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "cannot connect to %s\n", argv[1]);
    return 1;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_get_image_reply_t* image =
      xcb_get_image_reply(c,
                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                                        screen->height_in_pixels, ~0U),
                          nullptr);
  if (!image || image->depth != 24) {
    std::fprintf(stderr, "cannot read the screen (depth 24 expected)\n");
    return 1;
  }
  const int width = screen->width_in_pixels;
  const int height = screen->height_in_pixels;
  const auto* data = xcb_get_image_data(image);
  // The row length comes from the reply, so padding at the end of a row is stepped over.
  const int stride = xcb_get_image_data_length(image) / height;
  QImage out(width, height, QImage::Format_RGB32);
  // Four bytes a pixel, as Format_RGB32 holds them: a row of 1920 pixels takes 7680 bytes.
  for (int y = 0; y < height; ++y) std::memcpy(out.scanLine(y), data + y * stride, static_cast<std::size_t>(width) * 4);
  std::free(image);
  xcb_disconnect(c);
  if (argc == 4) {
    int x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(argv[3], "%d,%d,%d,%d", &x, &y, &w, &h) != 4 || w <= 0 || h <= 0) {
      std::fprintf(stderr, "a rectangle is X,Y,W,H\n");
      return 2;
    }
    // What of the rectangle lies outside the screen comes out black.
    out = out.copy(x, y, w, h);
  }
  if (!out.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
