/*
 * Keeps one rectangle, the primary monitor's, and renews it on demand. Start() learns which
 * extensions the server has and makes the first read; Handle() and RootResized() do no more than
 * mark the rectangle stale, so that a burst of notices costs a single read at the next Primary().
 * A read tries its sources in turn until one yields a monitor, and otherwise settles for the root
 * area. Start() has to come first, since the reads use the connection, root window and round-trip
 * callback that it stores.
 */
#include "platform/x11/x11_monitors.h"

#include <xcb/randr.h>
#include <xcb/xinerama.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "platform/x11/monitor_layout.h"

namespace tarvik {
namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;

// A reply, with its error (if any) dropped rather than left among the events.
template <typename Reply, typename Fetch, typename Cookie>
Owned<Reply> Answer(xcb_connection_t* c, Fetch fetch, Cookie cookie) {
  xcb_generic_error_t* error = nullptr;
  Owned<Reply> reply(fetch(c, cookie, &error));
  // Without an error this frees null, which does nothing; with one, the reply is null and the
  // caller has to test for that.
  std::free(error);
  return reply;
}

// Right and bottom lie one past the last pixel: x 1920 with width 2560 gives left 1920 and right
// 4480.
Rect Area(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  return Rect{x, y, x + width, y + height};
}

}  // namespace

void X11Monitors::Start(xcb_connection_t* c, xcb_window_t root, const Rect& rootArea,
                        std::function<void()> countRoundTrip) {
  c_ = c;
  root_ = root;
  rootArea_ = rootArea;
  primary_ = rootArea;
  countRoundTrip_ = std::move(countRoundTrip);
  // Both queries are sent before the first answer is waited for, so they share a wait.
  xcb_prefetch_extension_data(c_, &xcb_randr_id);
  xcb_prefetch_extension_data(c_, &xcb_xinerama_id);
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c_, &xcb_randr_id);
  const xcb_query_extension_reply_t* xinerama = xcb_get_extension_data(c_, &xcb_xinerama_id);
  xinerama_ = xinerama && xinerama->present;
  if (randr && randr->present) {
    countRoundTrip_();
    auto version =
        Answer<xcb_randr_query_version_reply_t>(c_, xcb_randr_query_version_reply, xcb_randr_query_version(c_, 1, 5));
    if (version && version->major_version == 1) {
      randrMinor_ = static_cast<int>(version->minor_version);
      randrFirstEvent_ = randr->first_event;
      if (randrMinor_ >= 2) {
        // Asked for before the first Fetch(), so that a change made while it reads still brings a
        // notice and makes the result stale.
        xcb_randr_select_input(c_, root_,
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
      }
    }
  }
  stale_ = true;
  Fetch();
}

bool X11Monitors::Handle(const xcb_generic_event_t* event) {
  // Without RandR randrFirstEvent_ is still 0, and the comparison below would take types 0 and 1
  // for notices.
  if (randrMinor_ < 0) return false;
  const std::uint8_t type = event->response_type & 0x7F;
  if (type != randrFirstEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY && type != randrFirstEvent_ + XCB_RANDR_NOTIFY)
    return false;
  stale_ = true;
  return true;
}

void X11Monitors::RootResized(const Rect& rootArea) {
  rootArea_ = rootArea;
  stale_ = true;
}

Rect X11Monitors::Primary() {
  // Before Start() and on a failed connection the last rectangle is returned as it is.
  if (stale_ && c_ && !xcb_connection_has_error(c_)) Fetch();
  return primary_;
}

void X11Monitors::Fetch() {
  // Cleared even if the reads below fail: the server is asked again after the next notice, not at
  // each question.
  stale_ = false;
  // Minor version 5 can try all three reads, 2 to 4 skip FetchMonitors(), and 0 or 1 leave
  // Xinerama if the server has it.
  if ((randrMinor_ >= 5 && FetchMonitors()) || (randrMinor_ >= 2 && FetchCrtcs()) || (xinerama_ && FetchXinerama()))
    return;
  primary_ = rootArea_;
}

bool X11Monitors::FetchMonitors() {
  countRoundTrip_();
  auto reply =
      Answer<xcb_randr_get_monitors_reply_t>(c_, xcb_randr_get_monitors_reply, xcb_randr_get_monitors(c_, root_, 1));
  if (!reply) return false;
  std::vector<x11monitors::Monitor> monitors;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it))
    monitors.push_back({Area(it.data->x, it.data->y, it.data->width, it.data->height), it.data->primary != 0});
  if (monitors.empty()) return false;
  primary_ = x11monitors::PrimaryArea(monitors, rootArea_);
  return true;
}

bool X11Monitors::FetchCrtcs() {
  // The CRTCs and the primary output together, then every CRTC's state together.
  countRoundTrip_();
  std::vector<xcb_randr_crtc_t> crtcIds;
  xcb_timestamp_t configTime = XCB_CURRENT_TIME;
  std::uint32_t primaryOutput = 0;
  if (randrMinor_ >= 3) {
    // Both requests go out before either reply is awaited; a missing primary reply leaves
    // primaryOutput at 0 and the CRTCs still count.
    const auto resourcesCookie = xcb_randr_get_screen_resources_current(c_, root_);
    const auto primaryCookie = xcb_randr_get_output_primary(c_, root_);
    auto resources = Answer<xcb_randr_get_screen_resources_current_reply_t>(
        c_, xcb_randr_get_screen_resources_current_reply, resourcesCookie);
    auto primary = Answer<xcb_randr_get_output_primary_reply_t>(c_, xcb_randr_get_output_primary_reply, primaryCookie);
    if (!resources) return false;
    const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
    crtcIds.assign(crtcs, crtcs + xcb_randr_get_screen_resources_current_crtcs_length(resources.get()));
    configTime = resources->config_timestamp;
    if (primary) primaryOutput = primary->output;
  } else {
    // RandR 1.2 has neither the primary output nor the cheaper request for the current resources;
    // this one may make the server probe its outputs.
    auto resources = Answer<xcb_randr_get_screen_resources_reply_t>(c_, xcb_randr_get_screen_resources_reply,
                                                                    xcb_randr_get_screen_resources(c_, root_));
    if (!resources) return false;
    const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_crtcs(resources.get());
    crtcIds.assign(crtcs, crtcs + xcb_randr_get_screen_resources_crtcs_length(resources.get()));
    configTime = resources->config_timestamp;
  }
  if (crtcIds.empty()) return false;
  // All requests are sent first and the replies collected afterwards: three CRTCs cost one wait,
  // not three.
  std::vector<xcb_randr_get_crtc_info_cookie_t> cookies;
  for (xcb_randr_crtc_t id : crtcIds) cookies.push_back(xcb_randr_get_crtc_info(c_, id, configTime));
  countRoundTrip_();
  std::vector<x11monitors::Crtc> crtcs;
  for (const auto& cookie : cookies) {
    auto info = Answer<xcb_randr_get_crtc_info_reply_t>(c_, xcb_randr_get_crtc_info_reply, cookie);
    if (!info) continue;
    const xcb_randr_output_t* outputs = xcb_randr_get_crtc_info_outputs(info.get());
    crtcs.push_back({Area(info->x, info->y, info->width, info->height),
                     info->mode != XCB_NONE,
                     {outputs, outputs + xcb_randr_get_crtc_info_outputs_length(info.get())}});
  }
  const auto monitors = x11monitors::MonitorsFromCrtcs(crtcs, primaryOutput);
  if (monitors.empty()) return false;
  primary_ = x11monitors::PrimaryArea(monitors, rootArea_);
  return true;
}

bool X11Monitors::FetchXinerama() {
  // Xinerama knows no primary: its first screen is the one programs take for it.
  countRoundTrip_();
  const auto activeCookie = xcb_xinerama_is_active(c_);
  const auto screensCookie = xcb_xinerama_query_screens(c_);
  auto active = Answer<xcb_xinerama_is_active_reply_t>(c_, xcb_xinerama_is_active_reply, activeCookie);
  auto screens = Answer<xcb_xinerama_query_screens_reply_t>(c_, xcb_xinerama_query_screens_reply, screensCookie);
  // The extension can be present but inactive, and its screens are then not used.
  if (!active || !active->state || !screens) return false;
  std::vector<x11monitors::Monitor> monitors;
  for (auto it = xcb_xinerama_query_screens_screen_info_iterator(screens.get()); it.rem;
       xcb_xinerama_screen_info_next(&it))
    monitors.push_back({Area(it.data->x_org, it.data->y_org, it.data->width, it.data->height), false});
  if (monitors.empty()) return false;
  primary_ = x11monitors::PrimaryArea(monitors, rootArea_);
  return true;
}

}  // namespace tarvik
