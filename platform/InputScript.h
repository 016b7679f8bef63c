#pragma once
// Input on the frame clock, as text: one event a line, "FRAME KIND ARGS", where FRAME is
// the number of frames played before the event (0: the first frame) and '#' starts a
// comment (at the start of a line or after a blank). Coordinates are content units of
// the landscape screen.
//
//   down ID X Y     a finger (or the mouse, id 0) touches the screen
//   move ID X Y     it moves
//   up ID X Y       it is lifted
//   cancel ID       the system takes it away (at its last position)
//   tap X Y COUNT   a tap of COUNT taps in a row, without a touch before it
//   key NAME        the key is pressed and released ("key back": the back key)
//   wheel X Y N     the mouse wheel turns N notches (positive away from the user, not 0)
//                   with the pointer at X Y
//   suspend         the application goes to the background
//   resume          and comes back
//
// The runtime plays a script (App::setInputScript) and reports what the player does
// (App::setInputRecorder) in the same form, so a session can be played again.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct InputEvent {
    enum class Kind { Down, Move, Up, Cancel, Tap, Key, Suspend, Resume, Wheel };
    std::uint64_t frame = 0;
    Kind kind = Kind::Down;
    std::int64_t id = 0;    // down, move, up, cancel
    double x = 0, y = 0;    // down, move, up, tap, wheel
    double notches = 0;     // wheel
    int count = 1;          // tap
    std::string key = {};   // key: the key's name, may hold blanks ("left shift")
    bool operator==(const InputEvent&) const = default;
};

struct InputScript {
    std::vector<InputEvent> events; // in the order they are played (frames never go back)
};

struct InputScriptResult {
    InputScript script;
    bool ok = true;
    int line = 0;         // the first bad line (1-based) when !ok
    std::string error;    // what is wrong with it, one line
};

// Reads a script; stops at the first malformed line.
InputScriptResult parseInputScript(const std::string& text);

// One event as a line of a script (without the newline). Numbers keep every digit they
// need to read back the same.
std::string formatInputEvent(const InputEvent& e);

} // namespace engine
