/*
 * Builds the identity handed to the engine, by value and without shared state.
 */
#include "app/Identity.h"

namespace clovo {

engine::GameIdentity gameIdentity() {
    engine::GameIdentity id;
    id.title = "Clovo Drifto";
    id.saveFolder = "ClovoDrifto";
    id.contentWidth = 480;
    id.contentHeight = 320;
    return id;
}

} // namespace clovo
