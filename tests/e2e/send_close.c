/* send-close WINDOW: asks a top-level window to close, as a window manager's close box does
 * (a WM_DELETE_WINDOW client message). */
#include <stdio.h>

#include "client_message.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: send-close WINDOW\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) return 1;
  XEvent event = client_message(display, argv[1], "WM_PROTOCOLS");
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XCloseDisplay(display);
  return 0;
}
