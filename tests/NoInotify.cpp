// Preloaded into a program and its children: inotify is not to be had, as on systems
// without it. GnuPG's agent then no longer notices its home being removed, and only
// the one who started it can stop it.
#include <cerrno>

extern "C" int inotify_init() {
    errno = ENOSYS;
    return -1;
}

extern "C" int inotify_init1(int) {
    errno = ENOSYS;
    return -1;
}
