#pragma once
// Runs a window's handler at an event boundary: an exception ends the handler and goes
// no further (the window stays usable).
namespace zvk {

template <class Fn>
void guarded(Fn &&fn)
{
    try {
        fn();
    } catch (...) {
    }
}

} // namespace zvk
