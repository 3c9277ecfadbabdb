/*
 * Reads a window's two title properties as raw bytes with type and format, and writes them back in
 * the same form. An absent property is a valid result and is deleted on writing; a failed or
 * incomplete read yields nothing at all.
 */
#include "platform/x11/internal/x11_title_properties.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tarvik::x11title {
namespace {

struct FreeReply {
  void operator()(void* p) const { std::free(p); }
};

std::optional<Property> FromReply(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
  std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(c, cookie, nullptr));
  // Bytes left over mean the value exceeds the kept size. A part of it would cut the title when
  // written back, so the read fails.
  if (!reply || reply->bytes_after > 0) return std::nullopt;
  Property p;
  p.present = reply->type != XCB_ATOM_NONE;
  if (!p.present) return p;
  p.type = reply->type;
  p.format = reply->format;
  const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
  const int length = xcb_get_property_value_length(reply.get());
  if (length > 0) p.bytes.assign(data, static_cast<std::size_t>(length));
  return p;
}

void WriteOne(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom, const Property& p) {
  if (!p.present) {
    xcb_delete_property(c, window, atom);
    return;
  }
  const std::size_t unit = p.format == 32 ? 4 : p.format == 16 ? 2 : 1;
  // A request holds at most the server's maximum length (in 4-byte units) less its own header.
  const std::size_t maxRequestBytes = std::size_t{xcb_get_maximum_request_length(c)} * 4;
  // A multiple of 4, so no 16-bit or 32-bit element is split. With a maximum of 65535 units,
  // 262140 - 64 = 262076 bytes go in one piece.
  const std::size_t piece = std::max<std::size_t>(4, (std::min<std::size_t>(maxRequestBytes - 64, 1u << 18)) / 4 * 4);
  std::size_t at = 0;
  std::uint8_t mode = XCB_PROP_MODE_REPLACE;
  // Runs at least once, so that a present but empty property is written as empty.
  do {
    const std::size_t n = std::min(piece, p.bytes.size() - at);
    xcb_change_property(c, mode, window, atom, p.type, p.format, static_cast<std::uint32_t>(n / unit),
                        p.bytes.data() + at);
    at += n;
    mode = XCB_PROP_MODE_APPEND;
  } while (at < p.bytes.size());
}

}  // namespace

std::optional<TitleProperties> Read(xcb_connection_t* c, xcb_window_t window, xcb_atom_t netWmName) {
  constexpr std::uint32_t longs = kMaxKeptBytes / 4;
  const auto wm = xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, longs);
  const auto net = xcb_get_property(c, 0, window, netWmName, XCB_GET_PROPERTY_TYPE_ANY, 0, longs);
  // Both requests are already sent, so the two replies cost one wait.
  auto wmName = FromReply(c, wm);
  auto netName = FromReply(c, net);
  if (!wmName || !netName) return std::nullopt;
  return TitleProperties{std::move(*wmName), std::move(*netName)};
}

void Write(xcb_connection_t* c, xcb_window_t window, xcb_atom_t netWmName, const TitleProperties& properties) {
  WriteOne(c, window, XCB_ATOM_WM_NAME, properties.wmName);
  WriteOne(c, window, netWmName, properties.netName);
}

}  // namespace tarvik::x11title
