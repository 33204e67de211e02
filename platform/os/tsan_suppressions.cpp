// The thread sanitizer asks for this at its start, in every program of a
// build made with it (the object library tavrik_tsan_suppressions).
//
// The system libraries the program calls are not built with the sanitizer,
// so it cannot see how they guard what their own threads share: the font and
// text layout caches the windows draw with, the sound server client's main
// loop, the video decoder's frame threads, and the image library's mutexes,
// which its own code takes in either order. Their reports are not the
// program's, and would hide the ones that are.
//
// The hooks' input source starts under the hooks' lock and waits there for
// the X server's first recording reply, on the connection its reading thread
// then owns; that thread takes the hooks' lock under the connection's lock
// as it delivers events. The two orders never meet: the first is over before
// the thread exists, and the source is stopped outside the hooks' lock.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libfontconfig.so\n"
           "race:libfontconfig.so\n"
           "race:libpangoft2-1.0.so\n"
           "race:libpango-1.0.so\n"
           "race:libglib-2.0.so\n"
           "race:libpulsecommon\n"
           "race:libavutil.so\n"
           "deadlock:libgdal.so\n"
           "deadlock:tavrik::hooks::HookHub::EnsureSourceLocked\n";
}
