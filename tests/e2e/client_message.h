/* A client message of 32-bit values to a top-level window, as window managers and pagers
 * exchange them; the caller fills in data.l. */
#ifndef E2E_CLIENT_MESSAGE_H
#define E2E_CLIENT_MESSAGE_H

#include <X11/Xlib.h>
#include <stdlib.h>

/* `window` is the window's id as text (decimal or 0x...). */
static XEvent client_message(Display* display, const char* window, const char* type) {
  XEvent event = {0};
  event.xclient.type = ClientMessage;
  event.xclient.window = (Window)strtoul(window, NULL, 0);
  event.xclient.message_type = XInternAtom(display, type, False);
  event.xclient.format = 32;
  return event;
}

#endif
