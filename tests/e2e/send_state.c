/* send-state WINDOW add|remove STATE [STATE]: asks the window manager to add or remove
 * _NET_WM_STATE_<STATE> (MAXIMIZED_VERT, FULLSCREEN, ...) on a top-level window, as a taskbar,
 * a pager or a key binding of the manager does. */
#include <stdio.h>
#include <string.h>

#include "client_message.h"

static long state_atom(Display* display, const char* name) {
  char atom[128];
  snprintf(atom, sizeof atom, "_NET_WM_STATE_%s", name);
  return (long)XInternAtom(display, atom, False);
}

int main(int argc, char** argv) {
  if ((argc != 4 && argc != 5) || (strcmp(argv[2], "add") != 0 && strcmp(argv[2], "remove") != 0)) {
    fprintf(stderr, "usage: send-state WINDOW add|remove STATE [STATE]\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) return 1;
  XEvent event = client_message(display, argv[1], "_NET_WM_STATE");
  event.xclient.data.l[0] = strcmp(argv[2], "add") == 0 ? 1 : 0;
  event.xclient.data.l[1] = state_atom(display, argv[3]);
  event.xclient.data.l[2] = argc == 5 ? state_atom(display, argv[4]) : 0;
  event.xclient.data.l[3] = 2; /* the request comes from a pager or the user */
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XCloseDisplay(display);
  return 0;
}
