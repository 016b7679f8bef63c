// Input scripts: reading them (and the one message for a bad line), writing events back
// in the same form, playing them on the frame clock, and recording what the player does
// through the device so that it plays again the same.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/App.h"
#include "platform/Events.h"
#include "platform/Input.h"
#include "platform/InputScript.h"
#include "platform/TestHarness.h"

using namespace engine;
using Kind = InputEvent::Kind;

TEST(InputScriptText, ReadsEveryKindWithCommentsAndBlankLines) {
    auto r = parseInputScript("# a session\n"
                              "0 down 1 10.5 20\n"
                              "\n"
                              "  3 move 1 -2 3e2   # a comment after the event\n"
                              "3 up 1 4 5\r\n"
                              "7 cancel 2\n"
                              "9 tap 240 160 2\n"
                              "9 key back\n"
                              "10 key left shift\n"
                              "12 suspend\n"
                              "20 resume\n"
                              "21 key #\n");
    ASSERT_FALSE(r.ok); // "key #": the name is a comment, so the key has none
    EXPECT_EQ(r.line, 12);
    // Leading spaces, a trailing comment and a "\r\n" line end stay in this good text, so each
    // must be read past without changing the event.
    r = parseInputScript("0 down 1 10.5 20\n  3 move 1 -2 3e2 # moved\n3 up 1 4 5\r\n7 cancel 2\n9 tap 240 160 2\n"
                         "9 key back\n10 key left shift\n12 suspend\n20 resume\n21 wheel 100 50.5 -2\n");
    ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
    // "3e2" reads as 300, and the key name runs to the end of its line, so "left shift" keeps its
    // space. Events sharing a frame stay in the order written.
    const std::vector<InputEvent> want = {
        {.frame = 0, .kind = Kind::Down, .id = 1, .x = 10.5, .y = 20},
        {.frame = 3, .kind = Kind::Move, .id = 1, .x = -2, .y = 300},
        {.frame = 3, .kind = Kind::Up, .id = 1, .x = 4, .y = 5},
        {.frame = 7, .kind = Kind::Cancel, .id = 2},
        {.frame = 9, .kind = Kind::Tap, .x = 240, .y = 160, .count = 2},
        {.frame = 9, .kind = Kind::Key, .key = "back"},
        {.frame = 10, .kind = Kind::Key, .key = "left shift"},
        {.frame = 12, .kind = Kind::Suspend},
        {.frame = 20, .kind = Kind::Resume},
        {.frame = 21, .kind = Kind::Wheel, .x = 100, .y = 50.5, .notches = -2},
    };
    EXPECT_EQ(r.script.events, want);
}

TEST(InputScriptText, ABadLineIsNamedWithWhatIsWrong) {
    struct Case {
        const char* text;
        int line;
        // Just a fragment the message must contain, often the form the line should have had, so
        // the rest of the wording can change without breaking the case.
        const char* mentions;
    } cases[] = {
        {"x down 1 2 3", 1, "frame"},
        {"-1 down 1 2 3", 1, "frame"},
        {"0 down 1 2 3\n\n# fine\n5 jump 1 2", 4, "jump"},
        {"5", 1, "kind"},
        {"0 down 1 2", 1, "down ID X Y"},
        {"0 down 1 2 3 4", 1, "down ID X Y"},
        {"0 move -1 2 3", 1, "move"},
        {"0 up 1 two 3", 1, "up"},
        {"0 down 1 nan 3", 1, "down"},
        {"0 cancel", 1, "cancel ID"},
        {"0 tap 1 2 0", 1, "COUNT"},
        {"0 tap 1 2", 1, "tap X Y COUNT"},
        {"0 key", 1, "NAME"},
        {"0 suspend now", 1, "suspend"},
        {"5 key back\n4 key back", 2, "after frame 5"},
        {"0 wheel 1 2", 1, "wheel X Y N"},
        {"0 wheel 1 2 0", 1, "N not 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = parseInputScript(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, c.line);
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
        // One bad line empties the whole script: "5 key back" is good by itself, yet it is dropped
        // when "4 key back" after it goes back in time.
        EXPECT_TRUE(r.script.events.empty());
    }
}

// The coordinates are ones that rounded output would change: 0.1 + 0.2 is 0.30000000000000004, and
// 479.99999999999994 is the double just below 480, which six digits would turn into 480.
TEST(InputScriptText, EventsWrittenOutReadBackTheSame) {
    const std::vector<InputEvent> events = {
        {.frame = 0, .kind = Kind::Down, .id = 0, .x = 0.1 + 0.2, .y = 1.0 / 3},
        {.frame = 1, .kind = Kind::Move, .id = 3, .x = 123456.789, .y = -0.000001},
        {.frame = 2, .kind = Kind::Up, .id = 3, .x = 479.99999999999994, .y = 320},
        {.frame = 2, .kind = Kind::Cancel, .id = 7},
        {.frame = 4, .kind = Kind::Tap, .x = 240.25, .y = 10, .count = 3},
        {.frame = 5, .kind = Kind::Key, .key = "page up"},
        {.frame = 6, .kind = Kind::Suspend},
        {.frame = 600, .kind = Kind::Resume},
        {.frame = 601, .kind = Kind::Wheel, .x = 0.1, .y = 319.5, .notches = 1.5},
    };
    std::string text;
    // formatInputEvent writes no line end, so whoever joins events into a script has to add it.
    for (auto& e : events) text += formatInputEvent(e) + "\n";
    auto r = parseInputScript(text);
    ASSERT_TRUE(r.ok) << r.error << "\n" << text;
    EXPECT_EQ(r.script.events, events) << text;
}

namespace {

// What a run hears, each with the frame it came in.
struct Heard {
    std::vector<std::string> lines;
    // These keep the listeners alive. They are declared after `lines` and so destroyed first,
    // which ends the listeners before the vector they write to goes. The listeners hold `this`, so
    // a Heard must stay where it was built.
    std::vector<Subscription> subs;
    Heard() {
        // Reads the frame count when called, not when the listener is added. The listeners copy it
        // because it is a local of the constructor.
        auto frame = [] { return std::to_string(App::get().frameCount()) + " "; };
        subs.push_back(Runtime::addEventListener("touch", [this, frame](Event& e) {
            // Coordinates are cut to whole units to compare as plain text: 50.5 is logged as 50.
            lines.push_back(frame() + "touch " + std::to_string(e.id) + " " + std::string(toString(e.phase)) + " " +
                            std::to_string(int(e.x)) + "," + std::to_string(int(e.y)));
            return true;
        }));
        subs.push_back(Runtime::addEventListener("tap", [this, frame](Event& e) {
            lines.push_back(frame() + "tap " + std::to_string(e.numTaps));
            return true;
        }));
        subs.push_back(Runtime::addEventListener("key", [this, frame](Event& e) {
            lines.push_back(frame() + "key " + e.keyName + " " + std::string(toString(e.keyPhase)));
            return true;
        }));
        subs.push_back(Runtime::addEventListener("mouseWheel", [this, frame](Event& e) {
            lines.push_back(frame() + "wheel " + std::to_string(int(e.x)) + "," + std::to_string(int(e.y)) + " " +
                            std::to_string(int(e.wheel)));
            return true;
        }));
        // One "system" listener hears both suspend and resume; e.type tells which one it is.
        subs.push_back(Runtime::addEventListener("system", [this, frame](Event& e) {
            lines.push_back(frame() + e.type);
            return false;
        }));
        // Marks where the frame handlers ran, so the log shows whether input came before or after
        // them in the same frame.
        subs.push_back(Runtime::addEventListener("enterFrame", [this, frame](Event&) {
            lines.push_back(frame() + "frame");
            return false;
        }));
    }
};

} // namespace

TEST(InputScriptPlay, EachEventComesInItsFrameBeforeTheFrameHandlers) {
    TestHarness h;
    ASSERT_TRUE(h.ok());
    // Touches 4 and 5 are both down in frame 2; with multitouch off the second would be ignored.
    Input::get().setMultitouch(true);
    auto r = parseInputScript("1 down 4 10 20\n"
                              "2 move 4 30 20\n"
                              "2 down 5 100 100\n"
                              "3 cancel 5\n"
                              "3 up 4 30 21\n"
                              "4 tap 50 60 2\n"
                              "4 key back\n"
                              "5 suspend\n"
                              "7 resume\n");
    ASSERT_TRUE(r.ok) << r.error;
    h.frames(1); // the script starts with the frames still to come
    App::get().setInputScript(r.script);
    Heard heard;
    // Frame 0 has already run, so these are frames 1 to 8. Frames 5 and 6 are counted although no
    // frame handler runs in them.
    h.frames(8);
    // "cancel 5" gives no position, so the touch is cancelled at its last one, 100,100. A tap of
    // count 2 is heard as one event, and one key line as a press and a release.
    EXPECT_EQ(heard.lines, (std::vector<std::string>{
                               "1 touch 4 began 10,20", "1 frame",
                               "2 touch 4 moved 30,20", "2 touch 5 began 100,100", "2 frame",
                               "3 touch 5 cancelled 100,100", "3 touch 4 ended 30,21", "3 frame",
                               "4 tap 2", "4 key back down", "4 key back up", "4 frame",
                               "5 applicationSuspend", // no frames run while suspended
                               "7 applicationResume", "7 frame", "8 frame",
                           }));
}

TEST(InputScriptPlay, TheDevicesInputIsRecordedAndPlaysAgainTheSame) {
    // Both outlive the block below, whose end closes the first harness before the second starts
    // counting frames from 0 again.
    std::vector<InputEvent> recorded;
    std::vector<std::string> live;
    {
        TestHarness h;
        ASSERT_TRUE(h.ok());
        App::get().setInputRecorder([&](const InputEvent& e) { recorded.push_back(e); });
        Heard heard;
        // SDL copies the event into its queue, so `esc` can be changed and pushed again later.
        auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
        SDL_Event down{};
        down.type = SDL_MOUSEBUTTONDOWN;
        down.button.button = SDL_BUTTON_LEFT;
        down.button.x = 101, down.button.y = 61; // device pixels: content (50.5, 30.5)
        // SDL_Event is a union: the copy is retyped and the motion fields are then written over
        // the button's.
        SDL_Event move = down;
        move.type = SDL_MOUSEMOTION;
        move.motion.state = SDL_BUTTON_LMASK;
        move.motion.x = 105, move.motion.y = 63;
        SDL_Event up = down;
        up.type = SDL_MOUSEBUTTONUP;
        up.button.x = 105, up.button.y = 63;
        SDL_Event esc{};
        esc.type = SDL_KEYDOWN;
        esc.key.keysym.sym = SDLK_ESCAPE;
        // Frames 0 and 1 pass without input, so the press comes in frame 2.
        h.frames(2);
        push(down);
        h.frames(1);
        push(move);
        push(up);
        push(esc);
        // Runs frames 3 to 5. The move, release and key press all come in frame 3, and the key's
        // release waits for frame 6.
        h.frames(3);
        esc.type = SDL_KEYUP;
        push(esc);
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.y = -1; // toward the user: zoom out
        push(wheel);
        h.frames(1);
        // A played event is part of the run too.
        App::get().setInputScript(parseInputScript("8 tap 200 100 1\n").script);
        // Frames 7 to 9: the tap lands in frame 8 and the run is ten frames long.
        h.frames(3);
        live = heard.lines;
        App::get().setInputRecorder(nullptr);
    }
    std::string text;
    for (auto& e : recorded) text += formatInputEvent(e) + "\n";
    // Must stop the test when it fails, because substr below throws if the position is npos.
    ASSERT_NE(text.find("6 wheel "), std::string::npos) << text;
    // The wheel's position is not fixed by this test, so its line is cut out, line end included,
    // and put back into the expected text; just its notches are checked.
    const std::string wheelLine = text.substr(text.find("6 wheel "), text.find('\n', text.find("6 wheel ")) - text.find("6 wheel ") + 1);
    EXPECT_TRUE(wheelLine.ends_with(" -1\n")) << wheelLine;
    // A key is recorded once, at its release: the press in frame 3 leaves no line.
    EXPECT_EQ(text, "2 down 0 50.5 30.5\n3 move 0 52.5 31.5\n3 up 0 52.5 31.5\n6 key back\n" + wheelLine + "8 tap 200 100 1\n");

    TestHarness h;
    ASSERT_TRUE(h.ok());
    auto again = parseInputScript(text);
    ASSERT_TRUE(again.ok) << again.error;
    App::get().setInputScript(again.script);
    Heard heard;
    // Ten frames again, 0 to 9, to match the recorded run.
    h.frames(10);
    // The key is pressed where it was released; everything else comes as it came.
    std::vector<std::string> want = live;
    std::erase(want, "3 key back down");
    for (auto it = want.begin(); it != want.end(); ++it)
        if (*it == "6 key back up") {
            // insert invalidates `it`, so the loop has to end right after it.
            want.insert(it, "6 key back down");
            break;
        }
    EXPECT_EQ(heard.lines, want);
    // The recording has no tap line for this click: playing its down and up makes the tap again.
    EXPECT_NE(std::find(live.begin(), live.end(), "3 tap 1"), live.end()) << "the click was a tap";
}
