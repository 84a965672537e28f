#pragma once

#include <expected>

#include "zelkor/zelkor_canvas/platform/platform_error.h"
#include "zelkor/zelkor_canvas/platform/zelkor_platform.h"

// The process's event loop over SDL: one window, polled every turn, a redraw at the end of
// every turn (update, then render) that the application wants one, input translated into view
// events. While the application wants no frame the loop sleeps until an event arrives.
namespace zelkor::canvas::platform {

// Runs the event loop until the window is closed, the application asks to exit or the process
// receives SIGINT, SIGTERM or SIGHUP; then tells the application why (`App::on_loop_exit`). While
// the loop runs, the first of those signals ends it in an orderly way (the application may save
// what it holds); a second one ends the process at once, as it would have without the loop. A
// library that ends the process from under the loop (Xlib when the display connection is lost)
// still lets the application hear that its loop ended, as for a closed window. Creates
// the window and the GPU state first; when either cannot be made, the loop does not start and the
// error is returned (the caller ends the process with "Application error: {}" and status 1).
// One loop per process at a time; a second concurrent call is an `EventLoop` error. The caller
// keeps the application and may read its state after the loop ended.
std::expected<void, PlatformError> run_app(App& app, const WindowConfig& config);

}  // namespace zelkor::canvas::platform
