#pragma once
// The pause menu of a level: a dark cover over the scene and a ring of small turning
// planets around a turning sun with the play icon. Ring buttons, in order: home, level
// selection, audio, next level (only when the next target is open) and instructions.
// Buttons act on release, and only while the menu is open (the first closing or leaving
// action clears the flag, so a second press does nothing).

#include "platform/Display.h"
#include "scripts/foundation/SaveRecord.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace clovo {

class PauseMenu {
  public:
    struct Actions {
        bool showNext = false;   // the next target is open
        bool advertsActive = false;
        std::function<void()> play;          // after the menu has closed
        std::function<void()> home, levelSelection, next;
        std::function<void()> instructions;  // after the menu has closed
        std::function<void(AudioSetting)> audioChanged;
    };

    // The ring angles (degrees, clockwise from the right) of n ring buttons, home first.
    static std::vector<double> ringAngles(int n);
    // The layout offset: 8 with adverts on a low screen, else 0.
    static double offset(bool advertsActive);

    // Builds the menu into the layer (from alpha 0) and fades the layer in over 400 ms.
    void show(const engine::GroupPtr& layer, Actions actions);
    // Fades the layer out over 400 ms, then removes the menu and runs `then`.
    void close(std::function<void()> then);

    bool isOpen() const { return menuOpen; }
    bool menuOpen = false;
    engine::GroupPtr layer;
    std::shared_ptr<engine::Group> playButton, audioButton;
    std::vector<std::shared_ptr<engine::Group>> ring; // in table order
    std::shared_ptr<engine::Image> audioNote, audioSpeaker, audioCross;

    // Shows the icons of an audio setting on the audio button.
    void showAudio(AudioSetting a);

    // The button actions as the touches run them (tests and the desktop keys call them).
    void pressPlay();
    void pressAudio();
    void pressHome();
    void pressLevelSelection();
    void pressNext();
    void pressInstructions();
    void swipeLeft();

  private:
    Actions actions_;
    std::shared_ptr<engine::Group> makeRingButton(char planet, bool mirrored, const std::string& color);
    void onRelease(const std::shared_ptr<engine::Group>& g, void (PauseMenu::*press)(), double radius);
};

} // namespace clovo
